// A text state saved with "q" is copied field by field instead of being made the prototype of the
// next one. Every saved state then turned into a prototype, each new state got a shape of its own,
// and the reads of the text state for every glyph (font size, matrices, spacing) met a different
// shape on nearly every page. The copy holds the same values the inherited reads gave: a saved
// state is never changed while a later one is in use.
export default {
  name: "text-state-copy",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    this.textMatrix = this.textLineMatrix.slice();\n  }\n  clone() {\n§    const clone = Object.create(this);\n",
      text: `    const copy = Object.create(TextState.prototype);
    for (const key in this) {
      copy[key] = this[key];
    }
    copy.textMatrix = this.textMatrix.slice();
    copy.textLineMatrix = this.textLineMatrix.slice();
    copy.fontMatrix = this.fontMatrix.slice();
    return copy;
`,
    },
  ],
};
