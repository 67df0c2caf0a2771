// Records exchanged with the host, with the keys exactly as it writes them.

export interface FileDescription {
  readonly path: string;
  readonly name: string;
  readonly size: number;
  readonly key: string;
}

export interface RecentFile {
  readonly path: string;
  readonly name: string;
  readonly openedAt: number;
}

export interface Position {
  readonly page: number;
  readonly offset: number;
  readonly zoomMode: string;
  readonly scale: number;
  readonly updatedAt: number;
}

/** A position as sent to `position_set`; the host stamps `updatedAt` itself. */
export type PositionInput = Omit<Position, "updatedAt"> & { readonly updatedAt?: number };

export interface SavedSignature {
  readonly id: string;
  readonly name: string;
  readonly createdAt: number;
  /** The drawn, typed or picture content; its shape belongs to the signature tools. */
  readonly art: unknown;
}

export interface PlatformInfo {
  readonly os: string;
  readonly backdrop: boolean;
}

export interface AppInfo {
  readonly version: string;
  readonly os: string;
}

export interface FilesDroppedPayload {
  readonly paths: readonly string[];
  readonly x: number;
  readonly y: number;
}
