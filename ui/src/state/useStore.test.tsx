// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, expect, test } from "vitest";
import { Store } from "./store";
import { useStoreValue } from "./useStore";

interface State {
  readonly open: boolean;
  readonly progress: number;
}

const FALLBACK: State = { open: false, progress: 0 };
const isOpen = (state: State) => state.open;

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let unmount: (() => void) | null = null;
afterEach(() => {
  unmount?.();
  unmount = null;
});

/** Mounts a component that reads `open` through useStoreValue and records every value it drew. */
function mount(store: Store<State> | null): string[] {
  const drawn: string[] = [];
  function Reader({ source }: { source: Store<State> | null }) {
    drawn.push(String(useStoreValue(source, FALLBACK, isOpen)));
    return null;
  }
  const root = createRoot(document.createElement("div"));
  act(() => root.render(<Reader source={store} />));
  unmount = () => act(() => root.unmount());
  return drawn;
}

test("a component draws again when its value changes, not when only other fields do", () => {
  const store = new Store<State>({ open: false, progress: 0 });
  const drawn = mount(store);
  act(() => store.set({ progress: 0.5 }));
  act(() => store.set({ open: true }));
  act(() => store.set({ progress: 0.75 }));
  act(() => store.set({ progress: 1 }));
  act(() => store.set({ open: false }));
  expect(drawn).toEqual(["false", "true", "false"]);
});

test("without a store the value comes from the fallback", () => {
  expect(mount(null)).toEqual(["false"]);
});
