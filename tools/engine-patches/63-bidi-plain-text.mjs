// A string without a character the bidirectional step classes right-to-left or Arabic (Hebrew,
// Arabic, Syriac, Thaana, N'Ko and the Arabic presentation forms) comes back as it is, left to
// right, without classifying each of its characters first: the answer the full step gives it,
// found with one pattern test. Nearly every text item of most documents is such a string.
export default {
  name: "bidi-plain-text",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "  if (strLength === 0 || vertical) {\n    return createBidiText(str, isLTR, vertical);\n  }\n§  chars.length = strLength;\n",
      text: "  if (!KORVIA_BIDI_CHAR.test(str)) {\n    return createBidiText(str, isLTR);\n  }\n",
    },
    {
      at: "§const chars = [];\nconst types = [];\n",
      text: "const KORVIA_BIDI_CHAR = /[\\u0590-\\u08ac\\ufb50-\\ufdff\\ufe70-\\ufeff]/;\n",
    },
  ],
};
