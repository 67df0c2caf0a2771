// What the document area needs from markup: the bar's commands, the page layers, the annotations
// the page pictures leave out, and the window-wide pointer behaviour of the tools.
import { useCallback, useEffect, useMemo, useSyncExternalStore, type ReactNode } from "react";
import type { EditableDocument } from "../document/editableDocument";
import type { HideMarkupState } from "../session/switches";
import type { Store } from "../state/store";
import { useStore } from "../state/useStore";
import { useMessages } from "../state/views/MessagesContext";
import type { PageLayerContext } from "../viewer/PageTile";
import { addMarkup, deleteSelected, nudgeSelected, select, selectionOf, type ShowToast } from "./editor";
import { MarkupLayer } from "./MarkupLayer";
import { resolveSelection } from "./pageMarkup";
import type { TextDrawing } from "./textDrawing";
import { markSelectedText } from "./textSelection";
import { isTextMarkupTool, toggledBar, type MarkupTool, type MarkupToolStore } from "./toolState";

/** Targets whose presses keep the markup selection. */
const KEEPS_SELECTION = ".markup-hit, .markup-handle, .markup-bar, .markup-editor, [role='menu'], [role='dialog']";

export interface MarkupCommands {
  readonly chooseTool: (tool: MarkupTool) => void;
  readonly toggleBar: () => void;
  /** Each answers whether it did something. */
  readonly deleteSelected: () => boolean;
  readonly escape: () => boolean;
  readonly nudge: (dx: number, dy: number) => boolean;
}

export function markupCommands(
  doc: EditableDocument,
  tools: MarkupToolStore,
  hideMarkup: Store<HideMarkupState>,
  showToast: ShowToast,
): MarkupCommands {
  const showMarkup = () => hideMarkup.set({ hidden: false });
  const applyTextMarkup = (tool: MarkupTool) => {
    if (!isTextMarkupTool(tool)) return;
    void markSelectedText(doc, tool, tools.get(), (additions) => addMarkup(doc, additions, showToast));
  };
  return {
    chooseTool: (tool) => {
      // Any other tool ends the placement of a signature.
      tools.set(tool === "signature" ? { tool } : { tool, signatureArt: null });
      if (tool !== "select") showMarkup();
      applyTextMarkup(tool);
    },
    toggleBar: () => tools.set(toggledBar(tools.get())),
    deleteSelected: () => {
      if (!selectionOf(doc)) return false;
      void deleteSelected(doc, showToast);
      return true;
    },
    escape: () => {
      const active = document.activeElement;
      if (active?.closest(".markup-editor")) return false;
      const state = tools.get();
      if (state.tool === "signature" && state.signatureArt) {
        tools.set({ tool: "select", signatureArt: null });
        return true;
      }
      if (selectionOf(doc)) {
        select(doc, null);
        return true;
      }
      if (state.open && state.tool !== "select") {
        tools.set({ tool: "select" });
        return true;
      }
      return false;
    },
    nudge: (dx, dy) => nudgeSelected(doc, dx, dy, showToast),
  };
}

export interface MarkupView {
  readonly hiddenAnnotations: ReadonlyMap<string, ReadonlySet<string>>;
  readonly renderPageLayers: (page: PageLayerContext) => ReactNode;
}

/** The page view's markup props for one document, and the window listeners the tools need. */
export function useMarkupView(doc: EditableDocument, tools: MarkupToolStore, hideMarkup: boolean, text?: TextDrawing): MarkupView {
  const { showToast } = useMessages();
  const selection = useStore(doc.markupSelection).current;
  const pages = useSyncExternalStore(doc.subscribe, () => doc.pages);

  // While a file annotation is selected, its item is drawn by the markup layer instead of the page.
  const resolved = resolveSelection(pages, selection);
  const hiddenPage = resolved?.file && resolved.item ? resolved.entry.id : null;
  const hiddenRef = hiddenPage ? resolved?.file?.ref : undefined;
  const hiddenAnnotations = useMemo(() => {
    const map = new Map<string, ReadonlySet<string>>();
    if (hiddenPage && hiddenRef) map.set(hiddenPage, new Set([hiddenRef]));
    return map;
  }, [hiddenPage, hiddenRef]);

  const renderPageLayers = useCallback(
    (page: PageLayerContext) => (
      <MarkupLayer
        doc={doc}
        tools={tools}
        entry={page.entry as Parameters<typeof MarkupLayer>[0]["entry"]}
        width={page.width}
        height={page.height}
        cssScale={page.cssScale}
        hideMarkup={hideMarkup}
        text={text}
      />
    ),
    [doc, tools, hideMarkup, text],
  );

  useEffect(() => {
    const onDown = (event: PointerEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      if (target?.closest(KEEPS_SELECTION)) return;
      if (selectionOf(doc)) select(doc, null);
    };
    const onUp = (event: PointerEvent) => {
      const state = tools.get();
      const target = event.target instanceof Element ? event.target : null;
      if (!state.open || !isTextMarkupTool(state.tool) || !target?.closest(".page-tile")) return;
      const tool = state.tool;
      // After the release has finished, so the selection is final.
      setTimeout(() => void markSelectedText(doc, tool, tools.get(), (additions) => addMarkup(doc, additions, showToast)), 0);
    };
    window.addEventListener("pointerdown", onDown, { capture: true });
    window.addEventListener("pointerup", onUp);
    return () => {
      window.removeEventListener("pointerdown", onDown, { capture: true });
      window.removeEventListener("pointerup", onUp);
    };
  }, [doc, tools, showToast]);

  return { hiddenAnnotations, renderPageLayers };
}
