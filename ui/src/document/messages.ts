// The user-facing texts of the document model. File names stand in curly quotation marks.

export const NEEDS_ONE_PAGE = "A document needs at least one page.";
export const OPEN_SOURCE_FIRST = "Open the source engine, then wrap it.";

export const encryptedMainMessage = (name: string): string =>
  `“${name}” is encrypted. Its pages can be viewed but not changed.`;

export const passwordProtectedInsertMessage = (name: string): string =>
  `“${name}” is password-protected and cannot be inserted.`;

export const encryptedInsertMessage = (name: string): string =>
  `“${name}” is encrypted and cannot be inserted.`;

export const insertFailedMessage = (name: string, reason: string): string =>
  `“${name}” could not be inserted: ${reason}`;

export class NoPageError extends RangeError {
  constructor(n: number) {
    super(`No page ${n}`);
  }
}

export class UnknownSourceError extends Error {
  constructor(id: string) {
    super(`Unknown source ${id}`);
  }
}
