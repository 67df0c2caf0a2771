// A page of 400 × 300 points at scale 1.5 with one text box and one note: the text box editor
// over the box, the committed box drawn from glyph outlines, and the note card.
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../src/styles/base.css";
import type { FreeTextItem } from "../../../src/markup/types";
import { configureTextAssets, fetchedTextAssets, glyphOutlines, TEXT_BOX_FONTS } from "../../../src/text";
import { boxFrame } from "../../../src/markup/boxFrame";
import { applyMatrix } from "../../../src/markup/matrix";
import { noteCardPosition } from "../../../src/text/editorPlacement";
import { NoteEditor } from "../../../src/text/NoteEditor";
import { TextBoxEditor } from "../../../src/text/TextBoxEditor";
import { useFonts } from "../../../src/text/useFonts";

configureTextAssets(fetchedTextAssets(new URL("/", location.href)));

const SCALE = 1.5;
const PAGE_H = 300;
const log: unknown[] = [];
const start: FreeTextItem = { id: "m1", kind: "freetext", color: "#1d3f9a", opacity: 1, rect: { x: 40, y: 200, w: 200, h: 22.9 }, text: "", fontSize: 14 };

function Page() {
  const [item, setItem] = useState(start);
  const [editing, setEditing] = useState(true);
  const [note, setNote] = useState("first");
  const [noteOpen, setNoteOpen] = useState(true);
  const registry = useFonts(TEXT_BOX_FONTS);
  const frame = boxFrame(item.rect, item.rotation);
  const c = applyMatrix(frame.toUser, { x: frame.W / 2, y: frame.H / 2 });
  const path = registry && !editing ? glyphOutlines({ rect: item.rect, rotation: 0, text: item.text, size: item.fontSize, fonts: TEXT_BOX_FONTS }, registry) : "";
  return (
    <div id="page" style={{ position: "relative", width: 400 * SCALE, height: PAGE_H * SCALE, background: "#fff" }}>
      <svg width={400 * SCALE} height={PAGE_H * SCALE} style={{ position: "absolute", inset: 0 }}>
        <g transform={`matrix(${SCALE} 0 0 ${-SCALE} 0 ${PAGE_H * SCALE})`}>
          <path id="drawn" d={path ?? ""} fill={item.color} />
        </g>
      </svg>
      {editing && (
        <TextBoxEditor
          item={item}
          centre={{ x: c.x * SCALE, y: (PAGE_H - c.y) * SCALE }}
          scale={SCALE}
          viewRotation={0}
          onChange={(next) => {
            log.push({ height: next.rect.h });
            setItem(next);
          }}
          onCommit={(text) => {
            log.push({ commit: text });
            setEditing(false);
          }}
        />
      )}
      {noteOpen && (
        <NoteEditor
          text={note}
          {...noteCardPosition({ left: 500, top: 20, right: 530 }, { width: 400 * SCALE, height: PAGE_H * SCALE })}
          onStore={(text) => {
            log.push({ note: text });
            setNote(text);
          }}
          onEscape={() => setNoteOpen(false)}
        />
      )}
    </div>
  );
}

Object.assign(window, { editorLog: log });
createRoot(document.getElementById("root") as HTMLElement).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
