// The file's last range (where the cross-reference table and trailer sit) is read together with the
// first when a document opens; it travels to the worker with the open request (see
// tail-first-worker) instead of being asked for in a round trip of its own.
export default {
  name: "tail-first-main",
  file: "pdf.mjs",
  insertions: [
    {
      at: "  const docParams = {\n    docId,\n§",
      text: "    korviaTail: rangeTransport?.korviaTail ?? null,\n",
    },
  ],
};
