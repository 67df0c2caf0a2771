// Line annotations report /L in file order besides the normalised lineCoordinates, so the direction
// of the line is known.
export default {
  name: "line-endpoints",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    this.data.lineCoordinates = Util.normalizeRect(lineCoordinates);\n§",
      text: `    const korviaL = dict.getArray("L");
    this.data.lineEndpoints = isNumberArray(korviaL, 4) ? Array.from(korviaL) : null;
`,
    },
  ],
};
