import { useCallback, useSyncExternalStore } from "react";
import type { Store } from "./store";

/** Reads a store in a component and draws again whenever it changes. */
export function useStore<T extends object>(store: Store<T>): T {
  const subscribe = useCallback((onChange: () => void) => store.subscribe(onChange), [store]);
  return useSyncExternalStore(subscribe, () => store.get(), () => store.get());
}

/** Like useStore for a store that may be absent; answers `fallback` while it is. */
export function useOptionalStore<T extends object>(store: Store<T> | null, fallback: T): T {
  const subscribe = useCallback(
    (onChange: () => void) => (store ? store.subscribe(onChange) : () => {}),
    [store],
  );
  const read = () => (store ? store.get() : fallback);
  return useSyncExternalStore(subscribe, read, read);
}
