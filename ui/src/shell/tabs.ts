// Pure operations on the ordered tab list.

export interface TabListState<T extends { readonly id: string }> {
  readonly tabs: readonly T[];
  readonly activeId: string | null;
}

export function updateTab<T extends { readonly id: string }>(tabs: readonly T[], id: string, patch: Partial<T>): readonly T[] {
  const index = tabs.findIndex((t) => t.id === id);
  if (index < 0) return tabs;
  const next = [...tabs];
  next[index] = { ...tabs[index], ...patch };
  return next;
}

/** Removes a tab; an active tab passes the focus to the tab now at its index, else to the new last. */
export function removeTab<T extends { readonly id: string }>(state: TabListState<T>, id: string): TabListState<T> {
  const index = state.tabs.findIndex((t) => t.id === id);
  if (index < 0) return state;
  const tabs = state.tabs.filter((t) => t.id !== id);
  if (state.activeId !== id) return { tabs, activeId: state.activeId };
  const next = tabs[index] ?? tabs.at(-1) ?? null;
  return { tabs, activeId: next?.id ?? null };
}

/** The tab `dir` steps away from the active one, wrapping; null with fewer than two tabs. */
export function cycleTarget<T extends { readonly id: string }>(state: TabListState<T>, dir: 1 | -1): string | null {
  const count = state.tabs.length;
  if (count < 2) return null;
  const index = state.tabs.findIndex((t) => t.id === state.activeId);
  const from = index < 0 ? 0 : index;
  return state.tabs[(from + dir + count) % count].id;
}
