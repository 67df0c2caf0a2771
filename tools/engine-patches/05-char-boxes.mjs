// Horizontal text items carry `charBoxes`: for each character of the final string, where its glyph
// starts and ends as fractions of the item's width. While an item is built we keep each glyph's
// string (korviaParts), its start and end (korviaBoxes) and those of the glyph just added
// (korviaGlyph), positions being the item's width so far. The bidi step records the order it gives
// the characters. Whenever these do not line up, the item gets no charBoxes. A reader that drops
// the boxes (the page texts of a whole document) marks its sink korviaNoBoxes, and none are kept.
export default {
  name: "char-boxes",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "      textContentItem.hasEOL = false;\n      textContentItem.initialized = true;\n§",
      text: "      korviaStartItem(textContentItem, sink);\n",
    },
    {
      at: "          textState.translateTextMatrix(scaledDim, 0);\n§          textChunk.width += scaledDim;\n",
      text: "          const korviaStart = korviaPosition(textChunk);\n",
    },
    {
      at: "          textChunk.width += scaledDim;\n§        } else {\n",
      text: "          if (textChunk.korviaParts) {\n            textChunk.korviaGlyph = [korviaStart, korviaPosition(textChunk)];\n          }\n",
    },
    {
      at: "          textState.translateTextMatrix(0, scaledDim);\n§          scaledDim = Math.abs(scaledDim);\n",
      text: "          textChunk.korviaGlyph = null;\n",
    },
    {
      at: "        if (!intersector) {\n          textChunk.str.push(glyphUnicode);\n        }\n§",
      text: "        korviaRecordGlyph(textChunk);\n",
    },
    {
      at: "          resetLastChars();\n          textContentItem.str.push(\" \");\n§",
      text: "          korviaRecordSpace(textContentItem);\n",
    },
    {
      at: "      const bidiResult = bidi(text, -1, textChunk.vertical);\n§",
      text: "      const korviaCharBoxes = korviaCharBoxesOf(textChunk, text, bidiResult.str);\n",
    },
    {
      at: "        fontName: textChunk.fontName,\n§        hasEOL: textChunk.hasEOL\n",
      text: "        charBoxes: korviaCharBoxes,\n",
    },
    {
      at: "              const sinkWrapper = {\n                enqueueInvoked: false,\n§",
      text: "                korviaNoBoxes: sink?.korviaNoBoxes === true,\n",
    },
    {
      at: "function bidi(str, startLevel = -1, vertical = false) {\n§",
      text: "  korviaBidiOrder = null;\n",
    },
    {
      at: "    chars[i] = str.charAt(i);\n§",
      text: "    korviaOrderScratch[i] = i;\n",
    },
    {
      at: "function reverseValues(arr, start, end) {\n§",
      text: "  if (arr === chars) {\n    reverseValues(korviaOrderScratch, start, end);\n  }\n",
    },
    {
      at: "  §return createBidiText(chars.join(\"\"), isLTR);\n}",
      text: "korviaBidiOrder = korviaOrderScratch.slice(0, strLength).filter((_, k) => chars[k] !== \"\");\n  ",
    },
    {
      at: "§const chars = [];\nconst types = [];\n",
      text: `let korviaBidiOrder = null;
const korviaOrderScratch = [];
function korviaStartItem(item, sink) {
  const keep = sink?.korviaNoBoxes !== true;
  item.korviaParts = keep ? [] : null;
  item.korviaBoxes = keep ? [] : null;
  item.korviaGlyph = null;
}
function korviaPosition(item) {
  return item.totalWidth + item.width * item.textAdvanceScale;
}
function korviaRecordSpace(item) {
  const at = korviaPosition(item);
  item.korviaParts?.push(" ");
  item.korviaBoxes?.push([at, at]);
}
function korviaRecordGlyph(item) {
  const { korviaParts: parts, korviaBoxes: boxes, korviaGlyph: glyph } = item;
  if (!parts) {
    return;
  }
  if (!glyph) {
    item.korviaParts = item.korviaBoxes = null;
    return;
  }
  while (parts.length < item.str.length - 1) {
    parts.push(" ");
    boxes.push([glyph[0], glyph[0]]);
  }
  parts.push(item.str.at(-1));
  boxes.push(glyph);
}
function korviaCharBoxesOf(item, text, finalStr) {
  const { korviaParts: parts, korviaBoxes: boxes, totalWidth: total } = item;
  if (item.vertical || !parts || parts.length !== item.str.length || !(Math.abs(total) > 0)) {
    return undefined;
  }
  const logical = [];
  for (let k = 0; k < parts.length; k++) {
    for (let u = 0; u < item.str[k].length; u++) {
      logical.push(boxes[k]);
    }
  }
  if (logical.length !== text.length) {
    return undefined;
  }
  const order = korviaBidiOrder ?? logical.map((_, k) => k);
  if (order.length !== finalStr.length) {
    return undefined;
  }
  const out = [];
  for (const k of order) {
    out.push(logical[k][0] / total, logical[k][1] / total);
  }
  return out;
}
`,
    },
  ],
};
