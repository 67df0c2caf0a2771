// What a tab's page view publishes (ViewerState) and the operations it offers (ViewerController).
import { Store } from "../state/store";

export type ZoomMode = "auto" | "fit-width" | "fit-page" | "custom";

export interface ViewerState {
  /** Current page, 1-based; 0 until a page view has reported. */
  readonly page: number;
  readonly pageCount: number;
  /** Zoom in effect, 1 = 100 %. */
  readonly zoom: number;
  readonly zoomMode: ZoomMode;
}

export const initialViewerState: ViewerState = { page: 0, pageCount: 0, zoom: 1, zoomMode: "auto" };

/** The control operations of a mounted page view. */
export interface ViewerController {
  zoomIn(): void;
  zoomOut(): void;
  setZoomMode(mode: ZoomMode): void;
  setZoom(scale: number): void;
  goToPage(n: number): void;
  stepPage(delta: -1 | 1): void;
  focus(): void;
}

/**
 * The slot for the operations of a session's mounted page view. An unmounting view clears it only
 * when it still holds that view's own operations, so a newer view that mounted first keeps its place.
 */
export class ViewerControllerSlot {
  private readonly store = new Store<{ current: ViewerController | null }>({ current: null });

  get(): ViewerController | null {
    return this.store.get().current;
  }

  set(controller: ViewerController): void {
    this.store.set({ current: controller });
  }

  clear(controller: ViewerController): void {
    if (this.store.get().current === controller) this.store.set({ current: null });
  }

  subscribe(listener: (current: ViewerController | null) => void): () => void {
    return this.store.subscribe((state) => listener(state.current));
  }
}
