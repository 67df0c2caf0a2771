// The page-number field of the title bar (or of the "More" menu when the bar is narrow).
import { useEffect, useRef, useState, type ChangeEvent, type KeyboardEvent } from "react";
import { Tooltip } from "radix-ui";
import type { DocumentSession } from "../session/documentSession";
import { useStore } from "../state/useStore";
import { filterPageInput, pageInputWidth, parsePageInput } from "./pageNumberInput";

export interface PageNumberFieldProps {
  /** The session whose page view the field shows and steers. */
  readonly session: DocumentSession;
  /** Registers the field's input while it is mounted, so Ctrl+G can focus it; answers the undo. */
  readonly registerInput?: (input: HTMLInputElement) => () => void;
  /** Shown inside the "More" menu: takes the focus at once. */
  readonly inMenu?: boolean;
  /** Called after Enter (the menu closes itself with it). */
  readonly onEnter?: () => void;
}

export function PageNumberField({ session, registerInput, inMenu = false, onEnter }: PageNumberFieldProps) {
  const { page, pageCount } = useStore(session.viewerState);
  const [draft, setDraft] = useState<string | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const justFocused = useRef(false);

  useEffect(() => {
    const input = inputRef.current;
    if (!input) return;
    const unregister = registerInput?.(input);
    if (inMenu) input.focus();
    return unregister;
  }, [inMenu, pageCount === 0, registerInput]);

  // Selecting after React has put the page number in.
  useEffect(() => {
    if (draft !== null && document.activeElement === inputRef.current) inputRef.current?.select();
  }, [draft === null]);

  if (pageCount === 0) return null;

  const finish = (): void => {
    setDraft(null);
    session.viewer.get()?.focus();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>): void => {
    if (event.key === "Enter") {
      event.preventDefault();
      const n = parsePageInput(draft ?? String(page));
      if (n !== null) session.viewer.get()?.goToPage(n);
      finish();
      onEnter?.();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      finish();
    }
  };

  return (
    <span className="page-number-field">
      <Tooltip.Root>
        <Tooltip.Trigger asChild>
          <input
            ref={inputRef}
            type="text"
            inputMode="numeric"
            aria-label="Page number"
            style={{ width: pageInputWidth(pageCount) }}
            value={draft ?? String(page)}
            onFocus={() => {
              justFocused.current = true;
              setDraft(String(page));
            }}
            onMouseUp={(event) => {
              // The click that focused the field must not undo the selection of its text.
              if (justFocused.current) event.preventDefault();
              justFocused.current = false;
            }}
            onBlur={() => setDraft(null)}
            onChange={(event: ChangeEvent<HTMLInputElement>) => setDraft(filterPageInput(event.target.value, pageCount))}
            onKeyDown={onKeyDown}
          />
        </Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Content className="tooltip" sideOffset={6}>
            Go to page (Ctrl+G)
          </Tooltip.Content>
        </Tooltip.Portal>
      </Tooltip.Root>
      <span className="page-number-total">of {pageCount}</span>
    </span>
  );
}
