// In the engine's worker: the hook its page-texts handler calls to build a page's text where the
// items are extracted, so that only the text crosses to the page. Carrying the items over would
// cost the page's thread their copy, the objects and the building, on top of its other work.
import { toWire, type WirePageText } from "./pageTextWire";
import { extractText } from "./textExtraction";
import type { RawItem } from "./textItems";

(globalThis as { korviaBuildPageText?: (items: RawItem[]) => WirePageText }).korviaBuildPageText = (items) =>
  toWire(extractText(items).pageText);
