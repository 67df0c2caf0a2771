// The in-place text box editor: a text field exactly over the box, refitted as the user types,
// committing once (Escape, Ctrl+Enter, leaving the field, or the editor going away).
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { FreeTextItem } from "../markup/types";
import { textBoxEditorGeometry, type ScreenPoint } from "./editorPlacement";
import { fitTextBox } from "./fitting";
import { boxFrame } from "../markup/boxFrame";
import { LINE_HEIGHT_FACTOR } from "./layout";
import { TEXT_BOX_FONTS } from "./fonts";
import { useFonts } from "./useFonts";
import "./editors.css";

export const TEXT_BOX_FONT_FAMILY = "'Noto Sans', 'Noto Sans Arabic', 'Noto Sans Coptic', sans-serif";

interface Props {
  /** The box as it is while editing (new boxes included); its rect follows the text. */
  readonly item: FreeTextItem;
  /** The screen centre of the box in the layer the editor is placed in. */
  readonly centre: ScreenPoint;
  /** Page scale × zoom: screen pixels per point. */
  readonly scale: number;
  readonly viewRotation: number;
  /** The box refitted to the text typed so far. */
  readonly onChange: (item: FreeTextItem) => void;
  /** Called exactly once with the final text. */
  readonly onCommit: (text: string) => void;
}

export function TextBoxEditor({ item, centre, scale, viewRotation, onChange, onCommit }: Props) {
  const field = useRef<HTMLTextAreaElement>(null);
  const [text, setText] = useState(item.text);
  const latest = useRef({ text, onCommit, committed: false, mounted: false });
  latest.current.text = text;
  latest.current.onCommit = onCommit;

  const commit = () => {
    if (latest.current.committed) return;
    latest.current.committed = true;
    latest.current.onCommit(latest.current.text);
  };

  useLayoutEffect(() => {
    const el = field.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(el.value.length, el.value.length);
  }, []);
  // Text typed before the fonts arrived could not be measured: refit once they are there.
  const registry = useFonts(TEXT_BOX_FONTS);
  useEffect(() => {
    if (!registry) return;
    const typed = { ...item, text: latest.current.text };
    const fitted = fitTextBox(typed, registry);
    if (fitted !== typed) onChange(fitted);
  }, [registry]); // eslint-disable-line react-hooks/exhaustive-deps
  // Removal (its page scrolling away, say) commits too; a remount in the same task is no removal.
  useEffect(() => {
    latest.current.mounted = true;
    return () => {
      latest.current.mounted = false;
      queueMicrotask(() => latest.current.mounted || commit());
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const geometry = textBoxEditorGeometry(boxFrame(item.rect, item.rotation), centre, scale, viewRotation, item.rotation, item.fontSize);
  return (
    <textarea
      ref={field}
      className="text-box-editor markup-editor"
      aria-label="Text box"
      spellCheck
      value={text}
      style={{
        left: geometry.left,
        top: geometry.top,
        width: geometry.width,
        height: geometry.height,
        transform: `rotate(${geometry.rotate}deg)`,
        padding: geometry.padding,
        fontSize: geometry.fontSize,
        lineHeight: LINE_HEIGHT_FACTOR,
        fontFamily: TEXT_BOX_FONT_FAMILY,
        color: item.color,
        opacity: item.opacity,
      }}
      onChange={(event) => {
        const next = event.target.value;
        setText(next);
        onChange(fitTextBox({ ...item, text: next }));
      }}
      onKeyDown={(event) => {
        if (event.key === "Escape" || (event.key === "Enter" && event.ctrlKey)) {
          event.preventDefault();
          event.stopPropagation();
          commit();
        }
      }}
      onBlur={commit}
    />
  );
}
