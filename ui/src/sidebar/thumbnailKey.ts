// Thumbnails render at widths quantised to 128 device pixels, so small width changes reuse pictures.
export const RENDER_WIDTH_QUANTUM = 128;

export function renderingWidth(displayWidth: number, devicePixelRatio: number): number {
  const device = displayWidth * (devicePixelRatio > 0 ? devicePixelRatio : 1);
  const quanta = Math.max(1, Math.ceil(device / RENDER_WIDTH_QUANTUM));
  return quanta * RENDER_WIDTH_QUANTUM;
}

/** The look key, ":bare" while markup is hidden, "@" and the rendering width. */
export function thumbnailKey(lookKey: string, markupHidden: boolean, width: number): string {
  return `${lookKey}${markupHidden ? ":bare" : ""}@${width}`;
}
