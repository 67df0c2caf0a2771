// One glyph mapped to several right-to-left letters (lam-alef) is pushed in reverse, so that the
// bidirectional reordering of the whole run puts its letters back in logical order.
export default {
  name: "arabic-ligature-order",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "          textChunk.str.push(glyphUnicode);\n§",
      text: "          korviaLigatureOrder(textChunk.str);\n",
    },
    {
      at: "§const chars = [];\nconst types = [];\n",
      text: `const KORVIA_RTL_CHAR = /^[\\u0590-\\u08ff\\ufb1d-\\ufdff\\ufe70-\\ufeff]$/;
function korviaLigatureOrder(parts) {
  const last = parts.at(-1);
  if (last.length > 1 && Array.prototype.every.call(last, c => KORVIA_RTL_CHAR.test(c))) {
    parts[parts.length - 1] = Array.from(last).reverse().join("");
  }
}
`,
    },
  ],
};
