import { useCallback, useSyncExternalStore } from "react";
import type { Store } from "./store";

/** Reads a store in a component and draws again whenever it changes. */
export function useStore<T extends object>(store: Store<T>): T {
  const subscribe = useCallback((onChange: () => void) => store.subscribe(onChange), [store]);
  return useSyncExternalStore(subscribe, () => store.get(), () => store.get());
}
