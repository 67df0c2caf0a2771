// Hooks that follow a document: its page list, its outline and its page selection.
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import type { OutlineNode } from "../engine/types";
import type { EditableDocument } from "../document/editableDocument";
import type { PageRef } from "../document/pageRef";
import type { PageSelection } from "../document/selection";

/** The document's history snapshot; a new value after every change. */
export function useDocumentSnapshot(doc: EditableDocument): unknown {
  const subscribe = useCallback((onChange: () => void) => doc.subscribe(onChange), [doc]);
  return useSyncExternalStore(subscribe, () => doc.getSnapshot());
}

export function usePages(doc: EditableDocument): readonly PageRef[] {
  useDocumentSnapshot(doc);
  return doc.pages;
}

export function usePageSelection(doc: EditableDocument): PageSelection {
  const store = doc.selection;
  const subscribe = useCallback((onChange: () => void) => store.subscribe(onChange), [store]);
  return useSyncExternalStore(subscribe, () => store.get());
}

/**
 * The outline with page numbers of the present page list, read again after every change of the
 * document. A failure counts as no outline; an answer overtaken by a later change is dropped.
 */
export function useOutline(doc: EditableDocument): readonly OutlineNode[] {
  const snapshot = useDocumentSnapshot(doc);
  const [outline, setOutline] = useState<readonly OutlineNode[]>([]);
  useEffect(() => {
    let live = true;
    doc.getOutline().then(
      (nodes) => {
        if (live) setOutline(nodes);
      },
      () => {
        if (live) setOutline([]);
      },
    );
    return () => {
      live = false;
    };
  }, [doc, snapshot]);
  return outline;
}

/** Raised once the document's final page sizes are known, so layouts depending on them redo. */
export function usePageSizesVersion(doc: EditableDocument): number {
  // Inserted files bring sizes of their own, so every change of the document asks again.
  const snapshot = useDocumentSnapshot(doc);
  const [version, setVersion] = useState(0);
  useEffect(() => {
    let live = true;
    doc.whenPageSizesKnown().then(
      () => {
        if (live) setVersion((v) => v + 1);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [doc, snapshot]);
  return version;
}
