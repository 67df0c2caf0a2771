// hb-subset over the harfbuzz subsetting module: glyph ids retained, no hinting, layout tables dropped.
import { SUBSET_FAILED, WriterError } from "./errors";
import type { Subsetter } from "./deps";

interface SubsetExports {
  readonly memory: WebAssembly.Memory;
  malloc(size: number): number;
  free(ptr: number): void;
  hb_blob_create(data: number, length: number, mode: number, userData: number, destroy: number): number;
  hb_blob_destroy(blob: number): void;
  hb_blob_get_data(blob: number, length: number): number;
  hb_blob_get_length(blob: number): number;
  hb_face_create(blob: number, index: number): number;
  hb_face_destroy(face: number): void;
  hb_face_reference_blob(face: number): number;
  hb_set_add(set: number, value: number): void;
  hb_subset_input_create_or_fail(): number;
  hb_subset_input_destroy(input: number): void;
  hb_subset_input_glyph_set(input: number): number;
  hb_subset_input_set(input: number, which: number): number;
  hb_subset_input_set_flags(input: number, flags: number): void;
  hb_subset_or_fail(face: number, input: number): number;
}

const MEMORY_MODE_READONLY = 1;
const SETS_DROP_TABLE_TAG = 3;
const FLAGS_NO_HINTING_RETAIN_GIDS = 3;
const DROPPED_TABLES = ["GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "name", "cmap", "kern", "morx"];

const tag = (t: string) => ((t.charCodeAt(0) << 24) | (t.charCodeAt(1) << 16) | (t.charCodeAt(2) << 8) | t.charCodeAt(3)) >>> 0;

/**
 * A subsetter over the module `load` supplies. The module is instantiated at first use and kept;
 * after a failed load the next call tries again.
 */
export function createSubsetter(load: () => Promise<Uint8Array>): Subsetter {
  let instance: Promise<SubsetExports> | null = null;
  const module = () => {
    instance ??= load()
      .then((bytes) => WebAssembly.instantiate(new Uint8Array(bytes), {}))
      .then(({ instance: i }) => {
        const exports = i.exports as unknown as SubsetExports & { _initialize?: () => void };
        exports._initialize?.();
        return exports;
      });
    instance.catch(() => {
      instance = null;
    });
    return instance;
  };
  return async (font, gids) => {
    let hb: SubsetExports;
    try {
      hb = await module();
    } catch {
      throw new WriterError(SUBSET_FAILED);
    }
    return subsetWith(hb, font, gids);
  };
}

function subsetWith(hb: SubsetExports, font: Uint8Array, gids: readonly number[]): Uint8Array {
  const data = hb.malloc(font.length);
  if (!data) throw new WriterError(SUBSET_FAILED);
  new Uint8Array(hb.memory.buffer, data, font.length).set(font);
  const blob = hb.hb_blob_create(data, font.length, MEMORY_MODE_READONLY, 0, 0);
  const face = hb.hb_face_create(blob, 0);
  const input = hb.hb_subset_input_create_or_fail();
  try {
    if (!input) throw new WriterError(SUBSET_FAILED);
    const glyphs = hb.hb_subset_input_glyph_set(input);
    for (const gid of gids) hb.hb_set_add(glyphs, gid);
    const drop = hb.hb_subset_input_set(input, SETS_DROP_TABLE_TAG);
    for (const t of DROPPED_TABLES) hb.hb_set_add(drop, tag(t));
    hb.hb_subset_input_set_flags(input, FLAGS_NO_HINTING_RETAIN_GIDS);
    const subset = hb.hb_subset_or_fail(face, input);
    if (!subset) throw new WriterError(SUBSET_FAILED);
    const out = hb.hb_face_reference_blob(subset);
    const length = hb.hb_blob_get_length(out);
    const ptr = hb.hb_blob_get_data(out, 0);
    const bytes = length > 0 ? new Uint8Array(hb.memory.buffer, ptr, length).slice() : null;
    hb.hb_blob_destroy(out);
    hb.hb_face_destroy(subset);
    if (!bytes) throw new WriterError(SUBSET_FAILED);
    return bytes;
  } finally {
    if (input) hb.hb_subset_input_destroy(input);
    hb.hb_face_destroy(face);
    hb.hb_blob_destroy(blob);
    hb.free(data);
  }
}
