// A document opened with `korviaTextOnly: true` is only ever read for its text (see
// text-only-fonts-worker); the option reaches the worker with the other evaluator options.
export default {
  name: "text-only-fonts-main",
  file: "pdf.mjs",
  insertions: [
    {
      at: "  const fontExtraProperties = src.fontExtraProperties === true;\n§",
      text: "  const korviaTextOnly = src.korviaTextOnly === true;\n",
    },
    {
      at: "      fontExtraProperties,\n§      useSystemFonts,",
      text: "      korviaTextOnly,\n",
    },
  ],
};
