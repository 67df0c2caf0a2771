// A gap between two glyphs of a horizontal line is no word space while it stays under 0.4 of the
// mean pen advance (glyph width plus the letter spacing after it) of the glyphs just before it:
// widely letter-spaced lines then read as words, while a word gap (a space plus the letter spacing
// around it) stays above that. The rule never asks more than 0.8 of the font's own space (0.15 em
// when the font has none), so plain text keeps its word gaps even between wide capitals or where
// justification narrowed them, and a space glyph the file draws (as wide as the font's space)
// stays a word space beside however wide glyphs. Advances are kept in ems of their font size, so
// a change of size does not carry over.
export default {
  name: "neighbour-advance",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    const showSpacedTextBuffer = [];\n§",
      text: "    const korviaPen = new KorviaPenAdvances();\n",
    },
    {
      at: "          textChunk.width += scaledDim;\n§",
      text: "          if (scaledDim) {\n            korviaPen.glyph(scaledDim / (textState.fontSize * textState.textHScale));\n          }\n",
    },
    {
      at: "§      if (advanceX <= textOrientation * textContentItem.trackingSpaceMin) {\n",
      text:
        "      const korviaJoined = textOrientation > 0 && advanceX > textContentItem.trackingSpaceMin &&\n" +
        "        korviaPen.joins(advanceX / (textState.fontSize * textState.textHScale), textContentItem.korviaSpaceEm);\n",
    },
    {
      at: "      if (advanceX <= textOrientation * textContentItem.trackingSpaceMin§) {\n",
      text: " || korviaJoined",
    },
    {
      at: "        } else {\n          textContentItem.width += advanceX;\n§        }\n      } else if (!addFakeSpaces(advanceX",
      text: "          korviaPen.gap(advanceX / (textState.fontSize * textState.textHScale));\n",
    },
    {
      at: "§class PartialEvaluator {",
      text: `const KORVIA_PEN_WINDOW = 8;
const KORVIA_GAP_FRACTION = 0.4;
const KORVIA_GAP_SPACE_CAP = 0.8;
const KORVIA_GAP_CAP_EM = 0.15;
class KorviaPenAdvances {
  #ems = new Float64Array(KORVIA_PEN_WINDOW);
  #count = 0;
  #next = 0;
  glyph(em) {
    this.#ems[this.#next] = em;
    this.#next = (this.#next + 1) % KORVIA_PEN_WINDOW;
    this.#count = Math.min(this.#count + 1, KORVIA_PEN_WINDOW);
  }
  gap(em) {
    if (this.#count > 0) {
      this.#ems[(this.#next + KORVIA_PEN_WINDOW - 1) % KORVIA_PEN_WINDOW] += em;
    }
  }
  joins(gapEm, spaceEm) {
    if (this.#count === 0 || !(gapEm > 0)) {
      return false;
    }
    let sum = 0;
    for (let i = 0; i < this.#count; i++) {
      sum += this.#ems[i];
    }
    const cap = spaceEm > 0 ? KORVIA_GAP_SPACE_CAP * spaceEm : KORVIA_GAP_CAP_EM;
    return gapEm < Math.min(KORVIA_GAP_FRACTION * sum / this.#count, cap);
  }
}
`,
    },
  ],
};
