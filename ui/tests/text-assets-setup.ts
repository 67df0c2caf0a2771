// Unit tests shape with the real shipped fonts: copy them into the UI's text assets first, as the
// build does.
import { copyTextAssets } from "../../tools/copy-text-assets.mjs";

export function setup(): void {
  copyTextAssets();
}
