// Each range the worker needs went through a stream between the threads: an open, pulls, the
// chunk, a close and their answers, a dozen messages each waiting for the other thread's turn. When
// the main thread's range transport can answer a range at once (direct-range-main), the worker asks
// with one message and the range comes back in one, its buffer transferred.
export default {
  name: "direct-range-worker",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    async function getPdfManager({\n      data,\n§",
      text: "      korviaDirectRanges,\n",
    },
    {
      at: "        newPdfManager = new NetworkPdfManager(pdfManagerArgs);\n§        for (const chunk of cachedChunks) {",
      text: `        if (korviaDirectRanges) {
          korviaUseDirectRanges(newPdfManager.streamManager);
        }
`,
    },
    {
      at: "  sendRequest(begin, end) {\n§    const rangeReader = this.pdfStream.getRangeReader(begin, end);",
      text: `    if (this.korviaReadRange) {
      return this.korviaReadRange(begin, end).then(data => {
        if (this.aborted) {
          return;
        }
        this.onReceiveData({
          chunk: data,
          begin
        });
        korviaReturnRangeBuffer(this.msgHandler, data);
      });
    }
`,
    },
    {
      at: "§class ChunkedStreamManager {",
      text: `function korviaUseDirectRanges(manager) {
  const waiting = new Map();
  let nextId = 0;
  manager.msgHandler.on("KorviaRangeData", ({ id, chunk, error }) => {
    const request = waiting.get(id);
    if (!request) {
      return;
    }
    waiting.delete(id);
    if (error === undefined) {
      request.resolve(chunk);
    } else {
      request.reject(new Error(error));
    }
  });
  manager.korviaReadRange = (begin, end) => {
    const request = Promise.withResolvers();
    const id = nextId++;
    waiting.set(id, request);
    manager.msgHandler.send("KorviaReadRange", { id, begin, end });
    return request.promise;
  };
}
`,
    },
  ],
};
