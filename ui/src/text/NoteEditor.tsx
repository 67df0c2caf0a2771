// The note card: the selected note's text, stored when the field is left or the card goes away.
import { useEffect, useRef, useState } from "react";
import { NOTE_CARD_HEIGHT, NOTE_CARD_WIDTH } from "./editorPlacement";
import { TEXT_BOX_FONT_FAMILY } from "./TextBoxEditor";
import "./editors.css";

interface Props {
  readonly text: string;
  /** Card position in page pixels (see noteCardPosition). */
  readonly left: number;
  readonly top: number;
  /** Stores a changed text as one edit step. */
  readonly onStore: (text: string) => void;
  /** Escape: the text is stored first, then the selection is cleared. */
  readonly onEscape: () => void;
  /** Take the keyboard focus once; `onFocused` then ends the request. */
  readonly focus?: boolean;
  readonly onFocused?: () => void;
}

export function NoteEditor({ text, left, top, onStore, onEscape, focus, onFocused }: Props) {
  const [value, setValue] = useState(text);
  const field = useRef<HTMLTextAreaElement>(null);
  const latest = useRef({ value, text, onStore, mounted: false });
  latest.current.value = value;
  latest.current.onStore = onStore;
  const store = () => {
    const { value: now, text: before, onStore: save } = latest.current;
    if (now !== before) {
      latest.current.text = now;
      save(now);
    }
  };
  // The card going away stores too; a remount in the same task is no removal.
  useEffect(() => {
    latest.current.mounted = true;
    return () => {
      latest.current.mounted = false;
      queueMicrotask(() => latest.current.mounted || store());
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (!focus) return;
    field.current?.focus();
    onFocused?.();
  }, [focus, onFocused]);

  return (
    <div
      className="note-card markup-editor"
      style={{ left, top, width: NOTE_CARD_WIDTH, height: NOTE_CARD_HEIGHT }}
      onPointerDown={(event) => event.stopPropagation()}
    >
      <textarea
        ref={field}
        aria-label="Note"
        placeholder="Note"
        dir="auto"
        value={value}
        style={{ fontFamily: TEXT_BOX_FONT_FAMILY }}
        onChange={(event) => setValue(event.target.value)}
        onBlur={store}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.preventDefault();
          event.stopPropagation();
          store();
          onEscape();
        }}
      />
    </div>
  );
}
