// Default names for new signatures: by kind of art, numbered past the names already saved.
import type { SignatureArt } from "../markup/types";

const BASE_NAMES: Readonly<Record<SignatureArt["type"], string>> = { ink: "Drawn", text: "Typed", image: "Image" };

export function defaultSignatureName(type: SignatureArt["type"], savedNames: readonly string[]): string {
  const base = BASE_NAMES[type];
  const taken = new Set(savedNames);
  if (!taken.has(base)) return base;
  for (let n = 2; ; n++) if (!taken.has(`${base} ${n}`)) return `${base} ${n}`;
}
