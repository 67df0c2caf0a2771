// "KorviaPageTexts" answers the text of several pages in one message, for reading a whole
// document's text: one round trip for many pages, the text gathered in one go instead of streamed
// in small chunks, and each item reduced to what the page text is built from (no per-glyph boxes,
// font names or directions), or, when asked, the page text built from them in the worker. A page
// that fails answers its error in its slot; the others go on.
// Between pages the batch lets the worker's other messages through every few milliseconds. Batches
// of one document run one after another, in the order they came: a batch sent while another runs
// waits for it instead of sharing the worker with it page by page, so the pages asked for first
// come back first.
export default {
  name: "page-texts-worker",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: '§    handler.on("GetTextContent", function (data, sink) {',
      text: `    let korviaTextTurn = Promise.resolve();
    handler.on("KorviaPageTexts", function (data) {
      const batch = korviaTextTurn.then(() => korviaPageTexts(data));
      korviaTextTurn = batch.catch(() => {});
      return batch;
    });
    async function korviaPageTexts(data) {
      const pages = [];
      let slice = performance.now();
      for (const pageIndex of data.pageIndices) {
        if (performance.now() - slice > KORVIA_TEXT_SLICE_MS) {
          await korviaYield();
          slice = performance.now();
        }
        const task = new WorkerTask("KorviaPageTexts: page " + pageIndex);
        startWorkerTask(task);
        try {
          const page = await pdfManager.getPage(pageIndex);
          const items = [];
          await page.extractTextContent({
            handler,
            task,
            includeMarkedContent: true,
            disableNormalization: false,
            sink: {
              korviaNoBoxes: true,
              desiredSize: Infinity,
              ready: null,
              enqueue(chunk) {
                for (const item of chunk.items) {
                  items.push(korviaSearchItem(item));
                }
              }
            }
          });
          // With "built", the text is built here by the hook our worker entry installs, and
          // only the text crosses to the page.
          const build = data.built ? globalThis.korviaBuildPageText : undefined;
          pages.push(typeof build === "function" ? { text: build(items) } : { items });
        } catch (reason) {
          pages.push({ error: reason?.message ?? String(reason) });
        } finally {
          finishWorkerTask(task);
        }
      }
      return pages;
    }
`,
    },
    {
      at: "§class WorkerMessageHandler {",
      text: `// A batch gives way to other requests (drawing, a text layer) this often, so they never wait for
// a whole batch; a message to ourselves, since nested timers are slowed down.
const KORVIA_TEXT_SLICE_MS = 8;
function korviaYield() {
  return new Promise(resolve => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
function korviaSearchItem(item) {
  if (item.type !== undefined) {
    return { type: item.type, actualText: item.actualText };
  }
  return {
    str: item.str,
    width: item.width,
    height: item.height,
    transform: item.transform,
    hasEOL: item.hasEOL,
    spaceWidth: item.spaceWidth
  };
}
`,
    },
  ],
};
