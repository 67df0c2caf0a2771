// The worker's stream took each arriving range through `new Uint8Array(chunk)`, which for a
// Uint8Array is a copy into a fresh array: every range was copied twice, and the fresh array's pages
// faulted in first. A Uint8Array now goes straight into the stream's bytes.
export default {
  name: "range-without-copy",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    this.bytes.set(§new Uint8Array(chunk), begin);",
      text: "chunk instanceof Uint8Array ? chunk : ",
    },
  ],
};
