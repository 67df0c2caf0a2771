// The main-thread side of direct range reads (see direct-range-worker): tells the worker the range
// transport can answer a range in one message, and answers each "KorviaReadRange" with the range's
// buffer, transferred, or the read's error. A range within the first data, which reaches the
// worker on its own way, is answered empty, as the stream path answers it.
export default {
  name: "direct-range-main",
  file: "pdf.mjs",
  insertions: [
    {
      at: "  const docParams = {\n    docId,\n§",
      text: '    korviaDirectRanges: typeof rangeTransport?.korviaReadRange === "function",\n',
    },
    {
      at: '§    messageHandler.on("GetRangeReader", (data, sink) => {',
      text: `    messageHandler.on("KorviaReadRange", ({ id, begin, end }) => {
      const stream = this.#networkStream;
      const transport = stream?._source?.pdfDataRangeTransport;
      const answer = (data, transfers) => {
        if (!this.destroyed) {
          messageHandler.send("KorviaRangeData", data, transfers);
        }
      };
      if (end <= stream._progressiveDataLength) {
        answer({ id, chunk: new Uint8Array(0) });
        return;
      }
      Promise.resolve()
        .then(() => transport.korviaReadRange(begin, end))
        .then(
          chunk => answer({ id, chunk }, [chunk.buffer]),
          reason => answer({ id, error: String(reason?.message ?? reason) })
        );
    });
`,
    },
  ],
};
