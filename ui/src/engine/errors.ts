// Errors raised by DocumentEngine; each carries its class name as `name`.

export class PasswordRequiredError extends Error {
  override name = "PasswordRequiredError";
  readonly incorrect: boolean;
  constructor(incorrect: boolean) {
    super(incorrect ? "Incorrect password." : "This document is password protected.");
    this.incorrect = incorrect;
  }
}

export class InvalidDocumentError extends Error {
  override name = "InvalidDocumentError";
  /** Without a cause message: the engine found the file invalid or damaged. */
  constructor(causeMessage?: string) {
    super(
      causeMessage === undefined
        ? "This file is not a valid PDF, or it is damaged."
        : `The document could not be opened: ${causeMessage}`,
    );
  }
}

export class RenderCancelledError extends Error {
  override name = "RenderCancelledError";
  constructor() {
    super("Rendering cancelled.");
  }
}

export const NO_DOCUMENT = "No document is open.";
