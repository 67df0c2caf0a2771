// The bounded undo history of a page list. Lists are compared by identity: a change that returns
// the same list adds no step, and the document is dirty exactly when the present list is not the
// one it was opened with.
import type { PageList } from "./pageRef";

export const HISTORY_LIMIT = 200;

export interface EditHistory {
  /** Earlier lists, oldest first, at most HISTORY_LIMIT. */
  readonly past: readonly PageList[];
  readonly present: PageList;
  /** Undone lists, next first. */
  readonly future: readonly PageList[];
  /** The list the document was opened with. */
  readonly saved: PageList;
}

export function createHistory(initial: PageList): EditHistory {
  return { past: [], present: initial, future: [], saved: initial };
}

export function applyEdit(history: EditHistory, change: (list: PageList) => PageList): EditHistory {
  const next = change(history.present);
  if (next === history.present) return history;
  const past = [...history.past, history.present];
  if (past.length > HISTORY_LIMIT) past.splice(0, past.length - HISTORY_LIMIT);
  return { ...history, past, present: next, future: [] };
}

export function undoHistory(history: EditHistory): EditHistory {
  if (history.past.length === 0) return history;
  return {
    ...history,
    past: history.past.slice(0, -1),
    present: history.past[history.past.length - 1],
    future: [history.present, ...history.future],
  };
}

export function redoHistory(history: EditHistory): EditHistory {
  if (history.future.length === 0) return history;
  return {
    ...history,
    past: [...history.past, history.present],
    present: history.future[0],
    future: history.future.slice(1),
  };
}

export const isDirty = (history: EditHistory): boolean => history.present !== history.saved;
export const canUndo = (history: EditHistory): boolean => history.past.length > 0;
export const canRedo = (history: EditHistory): boolean => history.future.length > 0;
