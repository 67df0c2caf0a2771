// Square and Circle annotations report /IC as RGB 0..255 (null when empty or missing) and /CA as
// opacity (1 when absent, 0 kept). Ink and Highlight already report opacity.
export default {
  name: "interior-color-opacity",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    this.data.annotationType = AnnotationType.SQUARE;\n§",
      text: "    korviaShapeData(this.data, dict);\n",
    },
    {
      at: "    this.data.annotationType = AnnotationType.CIRCLE;\n§",
      text: "    korviaShapeData(this.data, dict);\n",
    },
    {
      at: "§function getRgbColor(color, defaultColor = new Uint8ClampedArray(3)) {",
      text: `function korviaShapeData(data, dict) {
  const interior = getRgbColor(dict.getArray("IC"), null);
  data.interiorColor = interior ? Array.from(interior) : null;
  const opacity = dict.get("CA");
  data.opacity = typeof opacity === "number" ? opacity : 1;
}
`,
    },
  ],
};
