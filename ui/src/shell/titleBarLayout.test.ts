import { expect, test } from "vitest";
import { titleBarLayout } from "./titleBarLayout";

test.each([
  [1280, true, true, { pageOps: true, pageButtonsInMenu: false, pageFieldInMenu: false }],
  [960, true, true, { pageOps: true, pageButtonsInMenu: false, pageFieldInMenu: false }],
  [959, true, true, { pageOps: false, pageButtonsInMenu: false, pageFieldInMenu: false }],
  [1280, true, false, { pageOps: false, pageButtonsInMenu: false, pageFieldInMenu: false }],
  [1280, false, true, { pageOps: false, pageButtonsInMenu: false, pageFieldInMenu: false }],
  [820, true, true, { pageOps: false, pageButtonsInMenu: false, pageFieldInMenu: false }],
  [819, true, true, { pageOps: false, pageButtonsInMenu: true, pageFieldInMenu: false }],
  [700, true, false, { pageOps: false, pageButtonsInMenu: true, pageFieldInMenu: false }],
  [680, true, false, { pageOps: false, pageButtonsInMenu: true, pageFieldInMenu: false }],
  [679, true, false, { pageOps: false, pageButtonsInMenu: true, pageFieldInMenu: true }],
])("width %i, ready %s, thumbnails %s", (width, ready, thumbnails, layout) => {
  expect(titleBarLayout({ width, ready, thumbnails })).toEqual(layout);
});
