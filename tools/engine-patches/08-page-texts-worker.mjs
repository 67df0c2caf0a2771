// "KorviaPageTexts" answers the text of several pages in one message, for reading a whole
// document's text: one round trip for many pages, the text gathered in one go instead of streamed
// in small chunks, and each item reduced to what the page text is built from (no per-glyph boxes,
// font names or directions). A page that fails answers its error in its slot; the others go on.
export default {
  name: "page-texts-worker",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: '§    handler.on("GetTextContent", function (data, sink) {',
      text: `    handler.on("KorviaPageTexts", async function (data) {
      const pages = [];
      for (const pageIndex of data.pageIndices) {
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
              desiredSize: Infinity,
              ready: null,
              enqueue(chunk) {
                for (const item of chunk.items) {
                  items.push(korviaSearchItem(item));
                }
              }
            }
          });
          pages.push({ items });
        } catch (reason) {
          pages.push({ error: reason?.message ?? String(reason) });
        } finally {
          finishWorkerTask(task);
        }
      }
      return pages;
    });
`,
    },
    {
      at: "§class WorkerMessageHandler {",
      text: `function korviaSearchItem(item) {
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
