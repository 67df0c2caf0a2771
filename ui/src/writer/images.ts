// Signature pictures, each embedded once per build with its alpha channel as a soft mask.
import { PDFContext, PDFRef, PngEmbedder } from "pdf-lib";

export class ImageStamps {
  private readonly refs = new Map<string, { png: Uint8Array; ref: PDFRef }[]>();

  constructor(private readonly context: PDFContext) {}

  /** Embeds every distinct picture not embedded yet. */
  async embed(pngs: readonly Uint8Array[]): Promise<void> {
    for (const png of pngs) {
      if (this.find(png)) continue;
      const ref = this.context.nextRef();
      await (await PngEmbedder.for(png)).embedIntoContext(this.context, ref);
      const key = keyOf(png);
      this.refs.set(key, [...(this.refs.get(key) ?? []), { png, ref }]);
    }
  }

  /** The image XObject of an embedded PNG. */
  of(png: Uint8Array): PDFRef {
    const ref = this.find(png);
    if (!ref) throw new Error("Signature picture was not embedded");
    return ref;
  }

  private find(png: Uint8Array): PDFRef | undefined {
    return this.refs.get(keyOf(png))?.find((e) => sameBytes(e.png, png))?.ref;
  }
}

/** Buckets PNGs by length and hash; equal bytes decide. */
function keyOf(png: Uint8Array): string {
  let h = 2166136261;
  for (let i = 0; i < png.length; i++) h = Math.imul(h ^ png[i], 16777619) >>> 0;
  return `${png.length}:${h}`;
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
