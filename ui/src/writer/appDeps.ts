// The writer's dependencies in the running program.
import subsetWasmUrl from "harfbuzzjs/dist/harfbuzz-subset.wasm?url";
import type { MarkupGeometry, WriterDeps, WriterText } from "./deps";
import { createSubsetter } from "./subset";

// One subsetter for the program's life: its module is loaded at first use and kept.
const subset = createSubsetter(async () => {
  const response = await fetch(subsetWasmUrl);
  if (!response.ok) throw new Error(`The font subsetter could not be loaded (${response.status}).`);
  return response.arrayBuffer();
});

export function appWriterDeps(markup: MarkupGeometry, text?: WriterText): WriterDeps {
  return { markup, subset, ...(text ? { text } : {}) };
}
