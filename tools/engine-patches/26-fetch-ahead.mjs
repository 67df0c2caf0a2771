// Once the pages it needs are in, the worker fetches the rest of the file in the background. It
// asked for one 256 KiB chunk at a time and waited for each before asking for the next, so a large
// file took one round trip between the threads, one read and one buffer hand-over per chunk. It
// now asks for the run of missing chunks that starts there, up to 4 MiB (the most one read of the
// host's file handle takes), as one range.
export default {
  name: "fetch-ahead",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "        nextEmptyChunk = stream.nextEmptyChunk(endChunk);\n      }\n§      if (Number.isInteger(nextEmptyChunk)) {\n        this._requestChunks([nextEmptyChunk]);",
      text: `      if (Number.isInteger(nextEmptyChunk)) {
        this._requestChunks(korviaMissingRun(stream, nextEmptyChunk));
        nextEmptyChunk = null;
      }
`,
    },
    {
      at: "§class ChunkedStreamManager {",
      text: `const KORVIA_FETCH_AHEAD_BYTES = 4194304;
function korviaMissingRun(stream, first) {
  const most = Math.max(1, Math.floor(KORVIA_FETCH_AHEAD_BYTES / stream.chunkSize));
  const run = [first];
  for (let chunk = first + 1; chunk < stream.numChunks && run.length < most && !stream.hasChunk(chunk); chunk++) {
    run.push(chunk);
  }
  return run;
}
`,
    },
  ],
};
