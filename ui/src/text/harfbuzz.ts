// The shaping module: HarfBuzz built for the web. Importing it compiles its WebAssembly, so it is
// imported only when text is first needed.
export type HarfBuzz = typeof import("harfbuzzjs");

export function importHarfBuzz(): Promise<HarfBuzz> {
  return import("harfbuzzjs");
}
