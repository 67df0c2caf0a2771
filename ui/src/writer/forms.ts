// Appearances written as form XObjects, drawn in page user space.
import { PDFContext, PDFRef } from "pdf-lib";
import type { AppearanceStream } from "./appearance";
import { name, number, numberArray } from "./objects";

export interface FormResources {
  /** Font id → Type0 font reference. */
  readonly fonts?: ReadonlyMap<string, PDFRef>;
  /** The image drawn as /Im0. */
  readonly image?: PDFRef;
}

export function writeForm(context: PDFContext, ap: AppearanceStream, res: FormResources = {}): PDFRef {
  const resources = context.obj({});
  if (res.image) resources.set(name("XObject"), context.obj({ Im0: res.image }));
  if (res.fonts && res.fonts.size > 0) {
    const fonts = context.obj({});
    for (const [id, ref] of res.fonts) fonts.set(name(id), ref);
    resources.set(name("Font"), fonts);
  }
  if (ap.states.length > 0) {
    const states = context.obj({});
    ap.states.forEach((state, k) => {
      const gs = context.obj({ Type: "ExtGState" });
      gs.set(name("CA"), number(state.opacity));
      gs.set(name("ca"), number(state.opacity));
      if (state.multiply) gs.set(name("BM"), name("Multiply"));
      states.set(name(`GS${k}`), gs);
    });
    resources.set(name("ExtGState"), states);
  }
  const { x, y, w, h } = ap.bbox;
  const dict = context.obj({ Type: "XObject", Subtype: "Form", FormType: 1 });
  dict.set(name("BBox"), numberArray(context, [x, y, x + w, y + h]));
  if (resources.keys().length > 0) dict.set(name("Resources"), resources);
  const stream = context.flateStream(ap.content, {});
  for (const [key, value] of dict.entries()) stream.dict.set(key, value);
  return context.register(stream);
}

/** Whether an appearance can be drawn as plain content without resources. */
export function needsForm(ap: AppearanceStream): boolean {
  return ap.states.length > 0 || ap.image !== undefined || (ap.glyphs?.size ?? 0) > 0;
}

