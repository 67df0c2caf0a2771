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

/**
 * One value read from a store that may be absent (then from `fallback`): the component draws again
 * only when that value changes, not on every change of the store. `select` must give the same
 * value for equal states (a field, a number, a string), not a new object each time.
 */
export function useStoreValue<T extends object, V>(store: Store<T> | null, fallback: T, select: (state: T) => V): V {
  const subscribe = useCallback(
    (onChange: () => void) => (store ? store.subscribe(onChange) : () => {}),
    [store],
  );
  const read = () => select(store ? store.get() : fallback);
  return useSyncExternalStore(subscribe, read, read);
}
