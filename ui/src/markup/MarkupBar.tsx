// The markup bar above the page view: tools, colours, line widths, font size, lock and delete.
import { useSyncExternalStore, type CSSProperties, type ReactNode } from "react";
import type { EditableDocument } from "../document/editableDocument";
import { useStore } from "../state/useStore";
import { useMessages } from "../state/views/MessagesContext";
import { deleteSelected, recolour, setFontSize, setLock, setStrokeWidth } from "./editor";
import { DeleteIcon, TOOL_ICONS } from "./icons";
import { resolveSelection } from "./pageMarkup";
import {
  fontSizeChoices,
  HIGHLIGHT_COLORS,
  LINE_WIDTHS,
  OTHER_COLORS,
  type MarkupTool,
  type MarkupToolStore,
} from "./toolState";

const TOOLS: readonly { tool: MarkupTool; label: string }[] = [
  { tool: "select", label: "Select markup" },
  { tool: "highlight", label: "Highlight" },
  { tool: "underline", label: "Underline" },
  { tool: "strikeout", label: "Strike out" },
  { tool: "square", label: "Rectangle" },
  { tool: "circle", label: "Ellipse" },
  { tool: "line", label: "Line" },
  { tool: "arrow", label: "Arrow" },
  { tool: "ink", label: "Draw" },
  { tool: "text", label: "Text box" },
  { tool: "note", label: "Note" },
];

interface ChoiceGroupProps<T extends string | number> {
  readonly label: string;
  readonly choices: readonly T[];
  readonly checked: T;
  readonly className: string;
  readonly disabled?: boolean;
  readonly describe: (value: T) => { label: string; title?: string; style?: CSSProperties; content?: ReactNode };
  readonly onChoose: (value: T) => void;
}

/** A row of radio buttons; pressing one keeps the focus (and the page's text selection) where it is. */
function ChoiceGroup<T extends string | number>({ label, choices, checked, className, disabled, describe, onChoose }: ChoiceGroupProps<T>) {
  return (
    <div className="markup-group" role="radiogroup" aria-label={label}>
      {choices.map((value) => {
        const look = describe(value);
        return (
          <button
            key={value}
            type="button"
            role="radio"
            className={className}
            aria-label={look.label}
            title={look.title}
            aria-checked={value === checked}
            disabled={disabled}
            style={look.style}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onChoose(value)}
          >
            {look.content}
          </button>
        );
      })}
    </div>
  );
}

export interface MarkupBarProps {
  readonly doc: EditableDocument;
  readonly tools: MarkupToolStore;
  /** Chooses a tool with everything that goes with it (hide markup off, text markup applied). */
  readonly chooseTool: (tool: MarkupTool) => void;
  /** Opens the Signatures dialog; the button is disabled without it. */
  readonly openSignatures?: () => void;
}

export function MarkupBar({ doc, tools, chooseTool, openSignatures }: MarkupBarProps) {
  const { showToast } = useMessages();
  const state = useStore(tools);
  const selection = useStore(doc.markupSelection).current;
  const pages = useSyncExternalStore(doc.subscribe, () => doc.pages);
  const item = resolveSelection(pages, selection)?.item ?? null;

  const highlightPalette = item ? item.kind === "highlight" : state.tool === "highlight";
  const palette = highlightPalette ? HIGHLIGHT_COLORS : OTHER_COLORS;
  const checkedColor = item?.color ?? (highlightPalette ? state.highlightColor : state.color);
  const itemWidth = item && "strokeWidth" in item ? item.strokeWidth : undefined;
  const widthDisabled = item ? itemWidth === undefined : state.tool === "text" || state.tool === "note";
  const checkedWidth = itemWidth ?? state.strokeWidth;
  const showSize = item ? item.kind === "freetext" : state.tool === "text";
  const size = item?.kind === "freetext" ? item.fontSize : state.fontSize;

  return (
    <div className="markup-bar" role="toolbar" aria-label="Markup">
      <div className="markup-group">
        {TOOLS.map(({ tool, label }) => (
          <button
            key={tool}
            type="button"
            className="tool-button"
            aria-label={label}
            title={label}
            aria-pressed={state.tool === tool}
            // Text-markup tools must not take the focus, or the page's text selection would go.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => chooseTool(tool)}
          >
            {TOOL_ICONS[tool]}
          </button>
        ))}
        <button type="button" className="tool-button" aria-label="Signature" title="Signature" disabled={!openSignatures} onClick={openSignatures}>
          {TOOL_ICONS.signature}
        </button>
      </div>
      <ChoiceGroup
        label="Colour"
        choices={palette}
        checked={checkedColor}
        className="swatch"
        describe={(color) => ({ label: `Colour ${color}`, style: { background: color } })}
        onChoose={(color) => {
          tools.set(highlightPalette ? { highlightColor: color } : { color });
          if (item) void recolour(doc, color, showToast);
        }}
      />
      <ChoiceGroup
        label="Line width"
        choices={LINE_WIDTHS}
        checked={checkedWidth}
        className="tool-button width-choice"
        disabled={widthDisabled}
        describe={(width) => ({
          label: `Line width ${width} pt`,
          title: `${width} pt`,
          content: (
            <svg width={16} height={16} aria-hidden="true">
              <line x1={2} y1={8} x2={14} y2={8} stroke="currentColor" strokeWidth={Math.min(width, 8)} />
            </svg>
          ),
        })}
        onChoose={(width) => {
          tools.set({ strokeWidth: width });
          if (item) void setStrokeWidth(doc, width, showToast);
        }}
      />
      {showSize && (
        <label className="markup-group">
          Size
          <select
            aria-label="Font size"
            value={size}
            onChange={(event) => {
              const next = Number(event.target.value);
              tools.set({ fontSize: next });
              if (item) void setFontSize(doc, next, showToast);
            }}
          >
            {fontSizeChoices(size).map((value) => (
              <option key={value} value={value}>{`${value} pt`}</option>
            ))}
          </select>
        </label>
      )}
      {item?.kind === "signature" && (
        <label className="markup-group" title="When saved, draw the signature into the page itself, so it can't be moved or removed as a comment">
          <input type="checkbox" checked={item.lock} onChange={(event) => void setLock(doc, event.target.checked, showToast)} />
          Lock signature on save
        </label>
      )}
      <button
        type="button"
        className="tool-button"
        aria-label="Delete markup"
        title="Delete markup (Del)"
        disabled={selection === null}
        onClick={() => void deleteSelected(doc, showToast)}
      >
        <DeleteIcon />
      </button>
    </div>
  );
}
