// In a document only read for its text, a Type1 or CFF font program is parsed for what the text
// needs (its built-in encoding, font matrix and the names its glyphs map to Unicode by) but not
// turned into an OpenType file for the browser: the charstring conversion, the CFF compilation and
// the OpenType tables only serve drawing, and such a document never draws. TrueType programs are
// left as they were: their repair reads the tables that map glyphs to text.
export default {
  name: "text-only-fonts-worker",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "§    [type, subtype] = getFontFileType(file, properties);",
      text: "    properties.korviaTextOnly = evaluatorOptions.korviaTextOnly === true;\n",
    },
    {
      at: "    this.cff.duplicateFirstGlyph();\n§    const compiler = new CFFCompiler(this.cff);",
      text: `    if (properties.korviaTextOnly) {
      this.seacs = this.cff.seacs;
      this._createBuiltInEncoding();
      return;
    }
`,
    },
    {
      at: "§    const charstrings = data.charstrings;\n    const type2Charstrings",
      text: `    if (properties.korviaTextOnly) {
      this.charstrings = data.charstrings;
      this.seacs = [];
      return;
    }
`,
    },
    {
      at: "new Type1Font(name, file, properties);\n          adjustWidths(properties);\n§          data = this.convert(name, cff, properties);",
      text: `          if (properties.korviaTextOnly) {
            properties.fixedPitch = false;
            if (properties.builtInEncoding) {
              adjustType1ToUnicode(properties, properties.builtInEncoding);
            }
            break;
          }
`,
    },
  ],
};
