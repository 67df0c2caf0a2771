// Pure page-list changes. Each returns the very same list when nothing changes, so that no empty
// step enters the history.
import { normaliseRotation, type PageList, type PageRef } from "./pageRef";

export type IdSet = ReadonlySet<string>;

export function rotateEntries(list: PageList, ids: IdSet, delta: number): PageList {
  if (ids.size === 0 || delta % 360 === 0) return list;
  let changed = false;
  const next = list.map((entry) => {
    if (!ids.has(entry.id)) return entry;
    const rotation = normaliseRotation(entry.rotation + delta);
    if (rotation === entry.rotation) return entry;
    changed = true;
    return { ...entry, rotation };
  });
  return changed ? next : list;
}

export function deleteEntries(list: PageList, ids: IdSet): PageList {
  const next = list.filter((entry) => !ids.has(entry.id));
  return next.length === list.length ? list : next;
}

/** Puts `entries` at the gap index, clamped to 0..length. */
export function insertEntries(list: PageList, entries: readonly PageRef[], gap: number): PageList {
  if (entries.length === 0) return list;
  const at = clampGap(gap, list.length);
  return [...list.slice(0, at), ...entries, ...list.slice(at)];
}

/** Moves the entries in `ids` (in list order) to the gap, counted in the list before the move. */
export function moveEntries(list: PageList, ids: IdSet, gap: number): PageList {
  const at = clampGap(gap, list.length);
  const before: PageRef[] = [];
  const moved: PageRef[] = [];
  const after: PageRef[] = [];
  list.forEach((entry, i) => {
    if (ids.has(entry.id)) moved.push(entry);
    else if (i < at) before.push(entry);
    else after.push(entry);
  });
  if (moved.length === 0) return list;
  const next = [...before, ...moved, ...after];
  return next.every((entry, i) => entry === list[i]) ? list : next;
}

/** Replaces one entry by id; unchanged when the id is absent or `change` returns the same entry. */
export function updateEntry(
  list: PageList,
  id: string,
  change: (entry: PageRef) => PageRef,
): PageList {
  const i = list.findIndex((entry) => entry.id === id);
  if (i < 0) return list;
  const entry = list[i];
  const next = change(entry);
  if (next === entry) return list;
  return [...list.slice(0, i), next, ...list.slice(i + 1)];
}

function clampGap(gap: number, length: number): number {
  if (!Number.isFinite(gap)) return gap > 0 ? length : 0;
  return Math.min(Math.max(Math.trunc(gap), 0), length);
}
