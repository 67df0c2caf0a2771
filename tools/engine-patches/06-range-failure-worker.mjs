// A failed range read rejects every request waiting on its chunks and forgets them, so the dependent
// operation fails and a later request for the same bytes reads them again instead of waiting forever.
export default {
  name: "range-failure-worker",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "        this.sendRequest(begin, end).catch(§capability.reject);",
      text: "korviaRangeFailed(this, groupedChunk, ",
    },
    {
      at: "        this.sendRequest(begin, end).catch(capability.reject§);",
      text: ")",
    },
    {
      at: "§class ChunkedStreamManager {",
      text: `function korviaRangeFailed(manager, group, reject) {
  return reason => {
    for (let chunk = group.beginChunk; chunk < group.endChunk; chunk++) {
      for (const requestId of manager._requestsByChunk.get(chunk) ?? []) {
        manager._promisesByRequest.get(requestId)?.reject(reason);
        manager._promisesByRequest.delete(requestId);
        manager._chunksNeededByRequest.delete(requestId);
      }
      manager._requestsByChunk.delete(chunk);
    }
    reject(reason);
  };
}
`,
    },
  ],
};
