// Typed wrappers over the host's commands and events: the one place outside the host adapter that
// reaches the bridge. Without the host, the commands that have a browser substitute answer from
// it; the others fail with the bridge's "needs the desktop app" error.
import { hasHost, invoke, invokeBytes, invokeWithBody, listen, type Unlisten } from "./bridge";
import * as browser from "./browser";
import type {
  AppInfo,
  FileDescription,
  FilesDroppedPayload,
  PlatformInfo,
  Position,
  PositionInput,
  RecentFile,
  SavedSignature,
} from "./types";

export type { Unlisten };

/** True when the UI runs inside the desktop host. */
export function runsInHost(): boolean {
  return hasHost();
}

/** `open-files`: paths handed to the running program (a second launch, the file manager). */
export function onOpenFiles(handler: (paths: readonly string[]) => void): Unlisten {
  return listen<unknown>("open-files", (paths) =>
    handler(Array.isArray(paths) ? paths.filter((p): p is string => typeof p === "string") : []),
  );
}

/** `files-dropped`: files dropped on the window, at a point in physical pixels. */
export function onFilesDropped(handler: (payload: FilesDroppedPayload) => void): Unlisten {
  return listen<FilesDroppedPayload>("files-dropped", handler);
}

async function substitute<T>(answer: () => T): Promise<T> {
  return answer();
}

export function platformInfo(): Promise<PlatformInfo> {
  return hasHost() ? invoke<PlatformInfo>("platform_info") : substitute(browser.platformInfo);
}

export function appInfo(): Promise<AppInfo> {
  return hasHost() ? invoke<AppInfo>("app_info") : substitute(browser.appInfo);
}

export function statFile(path: string): Promise<FileDescription> {
  return invoke<FileDescription>("stat_file", { path });
}

export function readFileRange(path: string, offset: number, length: number): Promise<Uint8Array> {
  return invokeBytes("read_file_range", { path, offset, length });
}

/** Hands the file's descriptor to the page's web process extension; null when it cannot take it. */
export async function openFileHandle(path: string): Promise<number | null> {
  const answer = await invoke<{ handle: number | null }>("open_file_handle", { path });
  return answer.handle;
}

export async function closeFileHandle(handle: number): Promise<void> {
  await invoke<null>("close_file_handle", { handle });
}

export function takePendingFiles(): Promise<string[]> {
  return hasHost() ? invoke<string[]>("take_pending_files") : substitute(() => []);
}

export function openDialog(): Promise<string[]> {
  return invoke<string[]>("open_dialog");
}

export function saveDialog(defaultName: string, defaultDir: string | null): Promise<string | null> {
  return invoke<string | null>("save_dialog", { defaultName, defaultDir });
}

export async function saveFile(path: string, bytes: Uint8Array): Promise<void> {
  await invokeWithBody<null>("save_file", bytes, { path: encodeURIComponent(path) });
}

/** A save buffer of `length` bytes in the page (see save/bufferedWrite); null when it cannot take one. */
export async function openSaveBuffer(length: number): Promise<number | null> {
  const answer = await invoke<{ handle: number | null }>("open_save_buffer", { length });
  return answer.handle;
}

/** save_file for the bytes the page wrote into the save buffer `handle`. */
export async function saveFileFromBuffer(path: string, handle: number): Promise<void> {
  await invokeWithBody<null>("save_file", new Uint8Array(0), { path: encodeURIComponent(path), handle: String(handle) });
}

export function recentList(): Promise<RecentFile[]> {
  return hasHost() ? invoke<RecentFile[]>("recent_list") : substitute(browser.recentList);
}

export function recentAdd(path: string, name: string): Promise<RecentFile[]> {
  return hasHost() ? invoke<RecentFile[]>("recent_add", { path, name }) : substitute(() => browser.recentAdd(path, name));
}

export function recentRemove(path: string): Promise<RecentFile[]> {
  return hasHost() ? invoke<RecentFile[]>("recent_remove", { path }) : substitute(() => browser.recentRemove(path));
}

export async function recentClear(): Promise<void> {
  if (hasHost()) await invoke<null>("recent_clear");
  else browser.recentClear();
}

export function positionGet(key: string): Promise<Position | null> {
  return hasHost() ? invoke<Position | null>("position_get", { key }) : substitute(() => browser.positionGet(key));
}

export async function positionSet(key: string, position: PositionInput): Promise<void> {
  if (hasHost()) await invoke<null>("position_set", { key, position });
  else browser.positionSet(key, position);
}

export function signaturesList(): Promise<SavedSignature[]> {
  return invoke<SavedSignature[]>("signatures_list");
}

export function signaturesAdd(name: string, art: unknown): Promise<SavedSignature[]> {
  return invoke<SavedSignature[]>("signatures_add", { name, art });
}

export function signaturesRename(id: string, name: string): Promise<SavedSignature[]> {
  return invoke<SavedSignature[]>("signatures_rename", { id, name });
}

export function signaturesReorder(ids: readonly string[]): Promise<SavedSignature[]> {
  return invoke<SavedSignature[]>("signatures_reorder", { ids });
}

export function signaturesDelete(id: string): Promise<SavedSignature[]> {
  return invoke<SavedSignature[]>("signatures_delete", { id });
}

export async function signaturesDeleteAll(): Promise<void> {
  await invoke<null>("signatures_delete_all");
}

export async function sendFeedback(): Promise<void> {
  if (hasHost()) await invoke<null>("send_feedback");
  else browser.sendFeedback();
}

export async function openThirdPartyNotices(): Promise<void> {
  if (hasHost()) await invoke<null>("open_third_party_notices");
  else browser.openThirdPartyNotices();
}

export async function maximizeVertically(): Promise<void> {
  if (hasHost()) await invoke<null>("maximize_vertically");
}

export type UpdateCheckAnswer =
  | { readonly status: "disabled" }
  | { readonly status: "upToDate" }
  | { readonly status: "ready"; readonly version: string };

/** `update_check`; without the host updates are never available, so the answer is "disabled". */
export function updateCheck(): Promise<UpdateCheckAnswer> {
  return hasHost() ? invoke<UpdateCheckAnswer>("update_check") : Promise.resolve({ status: "disabled" });
}

/**
 * `update_install`: replaces the program and restarts it with `paths` open again (the host keeps
 * only files the user opened); answers only when that failed.
 */
export async function updateInstall(paths: readonly string[]): Promise<void> {
  await invoke("update_install", { paths });
}

/** What the native print dialog is opened with. */
export interface PrintDialogRequest {
  readonly pageCount: number;
  readonly currentPage: number;
  readonly landscape: boolean;
  readonly marginIn: number;
  readonly docName: string;
  readonly password: string | null;
}

export interface PrintProgressPayload {
  readonly done: number;
  readonly total: number;
}

/** Without the host there is no native printing. */
export function nativePrintAvailable(): Promise<boolean> {
  return hasHost() ? invoke<boolean>("native_print_available") : Promise.resolve(false);
}

export function nativePrintDialog(request: PrintDialogRequest): Promise<number | null> {
  return invoke<number | null>("native_print_dialog", { request });
}

export function nativePrintRun(bytes: Uint8Array): Promise<"done" | "cancelled"> {
  return invokeWithBody<"done" | "cancelled">("native_print_run", bytes);
}

export async function nativePrintCancel(): Promise<void> {
  await invoke<null>("native_print_cancel");
}

/** The paper chosen in the system print dialog, in inches, as it lies (wider than tall in landscape). */
export interface PrintPaper {
  readonly widthIn: number;
  readonly heightIn: number;
}

/**
 * The system print dialog for what the page laid out for print. With the host, the dialog chooses
 * the printer and paper, `fitToPaper` lays the sheets out for that paper, and the host prints them;
 * the page receives "afterprint" once printing is over or the dialog was closed. Without the host,
 * the browser's own print, which measures the layout against its paper itself.
 */
export async function printSystemDialog(fitToPaper: (paper: PrintPaper) => void): Promise<void> {
  if (!hasHost()) {
    window.print();
    return;
  }
  const paper = await invoke<PrintPaper | null>("print_system_dialog");
  if (paper === null) return;
  fitToPaper(paper);
  await invoke<null>("print_system_run");
}

export function onPrintProgress(handler: (payload: PrintProgressPayload) => void): Unlisten {
  return listen<PrintProgressPayload>("print-progress", handler);
}
