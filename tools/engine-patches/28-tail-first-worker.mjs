// A last range sent with the open request (see tail-first-main) is stored before the first range
// arrives, so the engine's start-up fetch of the last chunk finds it loaded and asks for the next
// missing chunk instead.
export default {
  name: "tail-first-worker",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    async function getPdfManager({\n      data,\n§",
      text: "      korviaTail,\n",
    },
    {
      at: "        newPdfManager = new NetworkPdfManager(pdfManagerArgs);\n§        for (const chunk of cachedChunks) {",
      text: `        if (korviaTail) {
          newPdfManager.streamManager.onReceiveData({
            begin: korviaTail.begin,
            chunk: korviaTail.bytes
          });
        }
`,
    },
  ],
};
