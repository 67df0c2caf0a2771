// The main-thread side of the worker's range buffer return: each buffer goes to the document's own
// range transport, which may fill it again for a later range.
export default {
  name: "range-buffer-reuse",
  file: "pdf.mjs",
  insertions: [
    {
      at: '§    messageHandler.on("GetRangeReader", (data, sink) => {',
      text: `    messageHandler.on("KorviaRangeBuffer", ({ buffer }) => {
      this.#networkStream?._source?.pdfDataRangeTransport?.korviaReuseBuffer?.(buffer);
    });
`,
    },
  ],
};
