// Text extraction asks for the current text transform several times per glyph; outside the one
// Type3 case that rescales it, the product of the CTM, the text matrix and the text state is
// computed directly, without the intermediate matrices the general path allocates. The position
// check made for every glyph only reads the transform, so it gets it in one array kept for it; the
// transform after each glyph, kept for the next glyph's check, is written into another one, which
// is copied where it leaves as a white-space item's transform.
export default {
  name: "text-transform",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    function getCurrentTextTransform() {\n      const font = textState.font;\n§",
      text: "      if (!font.isType3Font) {\n        return korviaTextTransform(textState);\n      }\n",
    },
    {
      at: "    const showSpacedTextBuffer = [];\n§",
      text: "    const korviaCheckTransform = [0, 0, 0, 0, 0, 0];\n    const korviaLastTransform = [0, 0, 0, 0, 0, 0];\n",
    },
    {
      at: "      fontName = textContentItem.fontName\n    }) {\n§      intersector?.addExtraChar(\" \");\n",
      text: "      if (transform === korviaLastTransform) {\n        transform = transform.slice();\n      }\n",
    },
    {
      at: "        if (scaledDim) {\n          textChunk.prevTransform = §getCurrentTextTransform();\n",
      text: "(textState.font.isType3Font ? null : korviaTextTransform(textState, korviaLastTransform)) ?? ",
    },
    {
      at: "    function compareWithLastPosition(glyphWidth) {\n      const currentTransform = §getCurrentTextTransform();\n",
      text: "(textState.font.isType3Font ? null : korviaTextTransform(textState, korviaCheckTransform)) ?? ",
    },
    {
      at: "§class PartialEvaluator {",
      text: `function korviaTextTransform({ ctm, textMatrix: tm, fontSize, textHScale, textRise }, out = [0, 0, 0, 0, 0, 0]) {
  const a = tm[0] * (fontSize * textHScale);
  const b = tm[1] * (fontSize * textHScale);
  const c = tm[2] * fontSize;
  const d = tm[3] * fontSize;
  const e = tm[2] * textRise + tm[4];
  const f = tm[3] * textRise + tm[5];
  out[0] = ctm[0] * a + ctm[2] * b;
  out[1] = ctm[1] * a + ctm[3] * b;
  out[2] = ctm[0] * c + ctm[2] * d;
  out[3] = ctm[1] * c + ctm[3] * d;
  out[4] = ctm[0] * e + ctm[2] * f + ctm[4];
  out[5] = ctm[1] * e + ctm[3] * f + ctm[5];
  return out;
}
`,
    },
  ],
};
