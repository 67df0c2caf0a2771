// A font dictionary written directly into a page's resources (not an indirect object) has no
// reference to cache it by, so every page loaded the same font again: its program parsed and
// converted, and on the main thread another font face and another copy of its data, kept until
// the document's clean-up. Such a font is now cached under its content: the entries written out
// (names, numbers, strings, references, nested arrays and dictionaries), so identical
// dictionaries share one loaded font and a dictionary that differs in anything gets its own.
// Type3 fonts draw with their own resources and are left as they were; so is a dictionary too
// large to write out.
export default {
  name: "direct-font-cache",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "§    if (font.cacheKey && this.fontCache.has(font.cacheKey)) {\n",
      text: `    const korviaKey = fontRef instanceof Ref || cssFontInfo ? null : korviaFontContentKey(font);
    if (korviaKey && this.fontCache.has(korviaKey)) {
      return this.fontCache.get(korviaKey);
    }
`,
    },
    {
      at: "      font.cacheKey = `cacheKey_${fontID}`;\n      this.fontCache.put(font.cacheKey, promise);\n§",
      text: `      if (korviaKey) {
        this.fontCache.put(korviaKey, promise);
      }
`,
    },
    {
      at: "§class PartialEvaluator {",
      text: `const KORVIA_FONT_KEY_LIMIT = 8192;
function korviaFontContentKey(font) {
  if (!(font instanceof Dict) || isName(font.getRaw("Subtype"), "Type3")) {
    return null;
  }
  const parts = [];
  let length = 0;
  const put = part => {
    parts.push(part);
    length += part.length + 1;
  };
  const write = (value, depth) => {
    if (length > KORVIA_FONT_KEY_LIMIT || depth > 4) {
      return false;
    }
    if (value instanceof Name) {
      put("/" + value.name);
    } else if (value instanceof Ref) {
      put(value.num + " " + value.gen + " R");
    } else if (typeof value === "number" || typeof value === "boolean" || value === null) {
      put(String(value));
    } else if (typeof value === "string") {
      put(JSON.stringify(value));
    } else if (Array.isArray(value)) {
      put("[");
      for (const item of value) {
        if (!write(item, depth + 1)) {
          return false;
        }
      }
      put("]");
    } else if (value instanceof Dict) {
      put("<<");
      for (const key of value.getKeys().sort()) {
        put("/" + key);
        if (!write(value.getRaw(key), depth + 1)) {
          return false;
        }
      }
      put(">>");
    } else {
      return false;
    }
    return true;
  };
  return write(font, 0) ? "korviaFont " + parts.join(" ") : null;
}
`,
    },
  ],
};
