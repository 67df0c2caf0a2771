// Failures of a build; each carries the message shown to the user.

export class EncryptedForEditError extends Error {
  constructor() {
    super("This document is encrypted. Its pages cannot be changed.");
    this.name = "EncryptedForEditError";
  }
}

export class WriterError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "WriterError";
  }
}

export const MISSING_SOURCE = "An inserted document is no longer available.";
export const UNSUPPORTED_PAGE_TREE = "Unsupported page tree.";
export const SUBSET_FAILED = "Font subsetting failed";
