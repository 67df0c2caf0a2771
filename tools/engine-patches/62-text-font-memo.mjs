// While the text of one content stream is read, a font name it selected before is set again at
// once from the font loaded for it, instead of going through the font loader's promise: every
// font change ("Tf") otherwise paused the reading for a round of promise jobs, and documents that
// change font for nearly every string paid that hundreds of times per page. The name keeps
// meaning the same font within a stream, whose resources do not change.
export default {
  name: "text-font-memo",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "§    async function handleSetFont(fontName, fontRef) {\n      const translated = await self.loadFont(fontName, fontRef, resources, task);\n",
      text: "    const korviaFontsByName = new Map();\n",
    },
    {
      at: "    async function handleSetFont(fontName, fontRef) {\n      const translated = await self.loadFont(fontName, fontRef, resources, task);\n§",
      text: "      if (!fontRef && typeof fontName === \"string\") {\n        korviaFontsByName.set(fontName, translated);\n      }\n",
    },
    {
      at: "            textState.fontSize = fontSizeArg;\n§            next(handleSetFont(fontNameArg, null));\n",
      text: `            const korviaKnown = korviaFontsByName.get(fontNameArg);
            if (korviaKnown) {
              textState.loadedName = korviaKnown.loadedName;
              textState.font = korviaKnown.font;
              textState.fontMatrix = korviaKnown.font.fontMatrix || FONT_IDENTITY_MATRIX;
              break;
            }
`,
    },
  ],
};
