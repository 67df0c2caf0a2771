// Whether a gap between two glyphs is a word space is judged against the font's own space width
// (with the text's character spacing added, since every glyph is followed by it), not only a
// fixed fraction of the font size: glyphs set a little apart, as shaping and letter spacing place
// them, stay in one word. A gap under half a space is no space. Fonts without a space glyph (subsets
// often leave it out) or with an implausible width keep the engine's own limits. Items report that
// space width for judging gaps between them; while an item is built it also keeps the width in ems
// (korviaSpaceEm, 0 when unknown).
export default {
  name: "space-width",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "      textContentItem.spaceInFlowMax = fontSize * SPACE_IN_FLOW_MAX_FACTOR;\n§",
      text: "      korviaSpaceLimits(textContentItem, textState);\n",
    },
    {
      at: "        fontName: textChunk.fontName,\n§        hasEOL: textChunk.hasEOL\n",
      text: "        spaceWidth: textChunk.korviaSpace,\n",
    },
    {
      at: "§class PartialEvaluator {",
      text: `function korviaSpaceGlyphWidth(font) {
  const code = font.toUnicode?.charCodeOf(" ") ?? -1;
  if (!(code >= 0)) {
    return 0;
  }
  let widthCode = code;
  if (font.cMap?.contains(code)) {
    widthCode = font.cMap.lookup(code);
    if (typeof widthCode === "string") {
      widthCode = convertCidString(code, widthCode);
    }
  }
  const width = font.widths?.[widthCode];
  return typeof width === "number" ? width : 0;
}
function korviaSpaceLimits(item, textState) {
  const { font, fontMatrix, fontSize, textHScale, charSpacing } = textState;
  item.korviaSpace = undefined;
  item.korviaSpaceEm = 0;
  const em = font ? korviaSpaceGlyphWidth(font) * (fontMatrix?.[0] ?? 0) : 0;
  if (font?.vertical || !(em > 0.05 && em < 1) || !(fontSize > 0)) {
    return;
  }
  item.korviaSpaceEm = em;
  const space = em * fontSize * textHScale;
  const least = Math.max(item.trackingSpaceMin, charSpacing * textHScale + 0.5 * space);
  item.trackingSpaceMin = item.spaceInFlowMin = least;
  item.spaceInFlowMax = Math.max(item.spaceInFlowMax, least);
  item.korviaSpace = space * item.textAdvanceScale;
}
`,
    },
  ],
};
