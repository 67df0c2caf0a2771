// Text extraction maps each shown string to its glyphs without the font's cache of whole strings.
// That cache, keyed by the string, serves drawing, where a page's strings come back when it is
// drawn again; reading a document's text meets nearly every string once, so each one cost a
// lookup that missed and an entry kept for the document's life, and the growing table cost more
// than mapping the characters (whose glyphs stay cached one by one).
export default {
  name: "text-glyphs-uncached",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "      const glyphs = §font.charsToGlyphs(chars);\n      const scale = textState.fontMatrix[0] * textState.fontSize;\n",
      text: "font.korviaGlyphsOf?.(chars) ?? ",
    },
    {
      at: "    return this._charsCache[chars] = glyphs;\n  }\n§",
      text: `  korviaGlyphsOf(chars) {
    const glyphs = [];
    if (this.cMap) {
      const c = Object.create(null);
      let i = 0;
      while (i < chars.length) {
        this.cMap.readCharCode(chars, i, c);
        const { charcode, length } = c;
        i += length;
        glyphs.push(this._charToGlyph(charcode, length === 1 && chars.charCodeAt(i - 1) === 0x20));
      }
    } else {
      for (let i = 0; i < chars.length; i++) {
        const charcode = chars.charCodeAt(i);
        glyphs.push(this._charToGlyph(charcode, charcode === 0x20));
      }
    }
    return glyphs;
  }
`,
    },
  ],
};
