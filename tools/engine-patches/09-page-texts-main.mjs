// The document asks the worker for the text of several pages at once (see page-texts-worker).
export default {
  name: "page-texts-main",
  file: "pdf.mjs",
  insertions: [
    {
      at: "  getPageIndex(ref) {\n    return this._transport.getPageIndex(ref);\n  }\n§",
      text: `  korviaPageTexts(pageIndices, built = false) {
    return this._transport.messageHandler.sendWithPromise("KorviaPageTexts", { pageIndices, built });
  }
`,
    },
  ],
};
