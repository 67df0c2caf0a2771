// Marked content begun with an inline property list reports its /ActualText, so text drawn with
// glyphs that have no Unicode mapping can still be extracted. Named property lists are not looked up.
export default {
  name: "actual-text",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "                id: Number.isInteger(mcid) ? `${self.idFactory.getPageObjId()}_mc${mcid}` : null,\n§",
      text: "                actualText: korviaActualText(args[1]),\n",
    },
    {
      at: "§const chars = [];\nconst types = [];\n",
      text: `function korviaActualText(props) {
  if (!(props instanceof Dict)) {
    return undefined;
  }
  try {
    const value = props.get("ActualText");
    return typeof value === "string" ? stringToPDFString(value) : undefined;
  } catch {
    return undefined;
  }
}
`,
    },
  ],
};
