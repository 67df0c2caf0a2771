// What the page view needs of a document: a slice of EditableDocument, so tests can hand the view
// a small stand-in and the view stays independent of the rest of the document model.
import type { EditableDocument, PageRef } from "../document";

export type ViewerDocument = Pick<
  EditableDocument,
  | "pages"
  | "subscribe"
  | "sizeOf"
  | "keyOf"
  | "whenPageSizesKnown"
  | "renderRef"
  | "renderTextLayer"
  | "getTextContent"
>;

export type { PageRef };
