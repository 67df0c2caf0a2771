// Signature art as it travels to and from the host: picture bytes as base64, all else as is.
import type { SignatureArt } from "../markup/types";
import type { SavedSignature as HostSavedSignature } from "../host/types";
import { isSignatureFont } from "../text/fonts";

export interface SavedSignature {
  readonly id: string;
  readonly name: string;
  readonly createdAt: number;
  readonly art: SignatureArt;
}

export type WireArt = Exclude<SignatureArt, { type: "image" }> | { readonly type: "image"; readonly png: string; readonly w: number; readonly h: number };

const CHUNK = 0x8000;

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return btoa(binary);
}

export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

export function artToWire(art: SignatureArt): WireArt {
  return art.type === "image" ? { ...art, png: bytesToBase64(art.png) } : art;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null;
const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const isColour = (v: unknown): v is string => typeof v === "string" && /^#[0-9a-f]{6}$/.test(v);

/** The art of a wire value, or null when it is not one this program can draw. */
export function artFromWire(value: unknown): SignatureArt | null {
  if (!isObject(value)) return null;
  switch (value.type) {
    case "image":
      if (typeof value.png !== "string" || !isNumber(value.w) || !isNumber(value.h)) return null;
      try {
        return { type: "image", png: base64ToBytes(value.png), w: value.w, h: value.h };
      } catch {
        return null;
      }
    case "text":
      if (typeof value.text !== "string" || !isSignatureFont(value.font) || !isColour(value.color)) return null;
      return { type: "text", text: value.text, font: value.font, color: value.color };
    case "ink": {
      const strokes = value.strokes;
      if (!Array.isArray(strokes) || !isNumber(value.strokeWidth) || !isNumber(value.w) || !isNumber(value.h) || !isColour(value.color)) return null;
      const points = strokes.map((s: unknown) => (Array.isArray(s) ? s.filter((p) => isObject(p) && isNumber(p.x) && isNumber(p.y)) : []));
      return {
        type: "ink",
        strokes: points.map((s) => s.map((p) => ({ x: p.x as number, y: p.y as number }))),
        strokeWidth: value.strokeWidth,
        w: value.w,
        h: value.h,
        color: value.color,
      };
    }
    default:
      return null;
  }
}

/** The store's list with every art turned back into bytes; entries whose art cannot be read are left out. */
export function savedFromWire(list: readonly HostSavedSignature[]): SavedSignature[] {
  const out: SavedSignature[] = [];
  for (const entry of list) {
    const art = artFromWire(entry.art);
    if (art) out.push({ id: entry.id, name: entry.name, createdAt: entry.createdAt, art });
  }
  return out;
}
