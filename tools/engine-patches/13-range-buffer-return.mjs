// The worker hands each range's buffer back once its bytes are in the document's stream, so the
// range transport fills the same buffers again instead of allocating one per range (fresh large
// arrays cost far more than the reads themselves in this web process).
export default {
  name: "range-buffer-return",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "      this.onReceiveData({\n        chunk: data,\n        begin\n      });\n§    });\n  }\n  requestAllChunks(",
      text: "      korviaReturnRangeBuffer(this.msgHandler, data);\n",
    },
    {
      at: "§class ChunkedStreamManager {",
      text: `function korviaReturnRangeBuffer(msgHandler, data) {
  const buffer = data.buffer;
  if (data.byteOffset !== 0 || data.byteLength !== buffer.byteLength) {
    return;
  }
  try {
    msgHandler.send("KorviaRangeBuffer", { buffer }, [buffer]);
  } catch {}
}
`,
    },
  ],
};
