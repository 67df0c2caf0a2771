// Keys that identify what a page looks like. `keyOf` ignores markup (the page view keys its base
// tiles by it); `lookKeyOf` adds a revision per distinct markup value, so thumbnails cached under
// it go stale on any markup change.
import type { PageMarkup } from "../markup/types";
import type { PageRef } from "./pageRef";

export function keyOf(entry: PageRef): string {
  return `${entry.id}:${entry.rotation}`;
}

export function hasMarkup(entry: PageRef): entry is PageRef & { markup: PageMarkup } {
  const markup = entry.markup;
  return markup !== undefined && (markup.items.length > 0 || markup.removed.length > 0);
}

/** Numbers markup values by identity, from 1, in the order first seen. One per document. */
export class LookKeys {
  private readonly revisions = new WeakMap<PageMarkup, number>();
  private counter = 0;

  lookKeyOf(entry: PageRef): string {
    if (!hasMarkup(entry)) return keyOf(entry);
    let revision = this.revisions.get(entry.markup);
    if (revision === undefined) {
      this.counter += 1;
      revision = this.counter;
      this.revisions.set(entry.markup, revision);
    }
    return `${keyOf(entry)}:m${revision}`;
  }
}
