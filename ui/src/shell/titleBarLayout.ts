export interface TitleBarLayout {
  readonly pageOps: boolean;
  readonly pageButtonsInMenu: boolean;
  readonly pageFieldInMenu: boolean;
}

export interface TitleBarInputs {
  readonly width: number;
  readonly ready: boolean;
  /** The sidebar is open and shows the thumbnails. */
  readonly thumbnails: boolean;
}

/** Which title-bar controls fit the bar's own width. */
export function titleBarLayout({ width, ready, thumbnails }: TitleBarInputs): TitleBarLayout {
  return {
    pageOps: ready && thumbnails && width >= 960,
    pageButtonsInMenu: width < 820,
    pageFieldInMenu: width < 680,
  };
}
