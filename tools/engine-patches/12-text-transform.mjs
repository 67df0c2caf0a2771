// Text extraction asks for the current text transform several times per glyph; outside the one
// Type3 case that rescales it, the product of the CTM, the text matrix and the text state is
// computed directly, without the intermediate matrices the general path allocates.
export default {
  name: "text-transform",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    function getCurrentTextTransform() {\n      const font = textState.font;\n§",
      text: "      if (!font.isType3Font) {\n        return korviaTextTransform(textState);\n      }\n",
    },
    {
      at: "§class PartialEvaluator {",
      text: `function korviaTextTransform({ ctm, textMatrix: tm, fontSize, textHScale, textRise }) {
  const a = tm[0] * (fontSize * textHScale);
  const b = tm[1] * (fontSize * textHScale);
  const c = tm[2] * fontSize;
  const d = tm[3] * fontSize;
  const e = tm[2] * textRise + tm[4];
  const f = tm[3] * textRise + tm[5];
  return [
    ctm[0] * a + ctm[2] * b,
    ctm[1] * a + ctm[3] * b,
    ctm[0] * c + ctm[2] * d,
    ctm[1] * c + ctm[3] * d,
    ctm[0] * e + ctm[2] * f + ctm[4],
    ctm[1] * e + ctm[3] * f + ctm[5]
  ];
}
`,
    },
  ],
};
