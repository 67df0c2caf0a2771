// Lets a range transport fail one range: the reader waiting for it rejects instead of ending empty.
export default {
  name: "range-failure-main",
  file: "pdf.mjs",
  insertions: [
    {
      at: "§    pdfDataRangeTransport.addRangeListener((begin, chunk) => {",
      text: `    pdfDataRangeTransport.korviaFailRange = (begin, reason) => {
      this._rangeReaders.keys().find(r => r._begin === begin)?.korviaFail(reason);
    };
`,
    },
    {
      at: "  constructor(stream, begin, end) {\n    super(stream, begin, end);\n    this._begin = begin;\n  }\n§",
      text: `  korviaError = null;
  korviaFail(reason) {
    if (this._done) {
      return;
    }
    this.korviaError = reason;
    this._done = true;
    for (const capability of this._requests) {
      capability.reject(reason);
    }
    this._requests.length = 0;
    this.onDone?.();
  }
`,
    },
    {
      at: "  async read() {\n§    if (this._queuedChunk) {",
      text: "    if (this.korviaError) {\n      throw this.korviaError;\n    }\n",
    },
  ],
};
