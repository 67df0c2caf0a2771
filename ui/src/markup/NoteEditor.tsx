// The text of the selected note, edited beside its icon; the change is one step when the field
// loses the focus.
import { useEffect, useRef, useState } from "react";
import { applyMatrix } from "./matrix";
import { NOTE_SIZE } from "./geometry";
import type { Matrix, NoteItem } from "./types";

export interface NoteEditorProps {
  readonly note: NoteItem;
  /** User space to the page's CSS pixels. */
  readonly css: Matrix;
  /** Take the keyboard focus once; `onFocused` then ends the request. */
  readonly focus: boolean;
  readonly onFocused?: () => void;
  readonly onCommit: (text: string) => void;
}

export function NoteEditor({ note, css, focus, onFocused, onCommit }: NoteEditorProps) {
  const [text, setText] = useState(note.text);
  const field = useRef<HTMLTextAreaElement>(null);
  const latest = useRef({ text, saved: note.text, onCommit });
  latest.current = { text, saved: note.text, onCommit };
  useEffect(() => setText(note.text), [note.text]);
  // A press elsewhere can end the selection, and with it this field, before it sees its blur.
  useEffect(
    () => () => {
      const { text: typed, saved, onCommit: commit } = latest.current;
      if (typed !== saved) commit(typed);
    },
    [],
  );
  useEffect(() => {
    if (!focus) return;
    field.current?.focus();
    onFocused?.();
  }, [focus, onFocused]);
  const corner = applyMatrix(css, { x: note.at.x + NOTE_SIZE, y: note.at.y });
  return (
    <textarea
      ref={field}
      className="markup-editor markup-note-editor"
      aria-label="Note"
      style={{ left: corner.x + 4, top: corner.y }}
      value={text}
      onChange={(event) => setText(event.target.value)}
      onBlur={() => {
        if (text !== note.text) onCommit(text);
      }}
    />
  );
}
