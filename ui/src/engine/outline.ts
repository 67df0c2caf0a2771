// The file's outline as OutlineNodes, each resolved to a 1-based page number or null.
import type { OutlineNode } from "./types";

export interface EngineOutlineEntry {
  readonly title: string;
  readonly dest: string | readonly unknown[] | null;
  readonly items: readonly EngineOutlineEntry[];
}

export interface DestinationResolver {
  /** The explicit destination behind a name, or null. */
  destination(name: string): Promise<readonly unknown[] | null>;
  /** The 0-based index of the page a page reference points to. */
  pageIndex(ref: unknown): Promise<number>;
}

async function pageOf(dest: EngineOutlineEntry["dest"], resolver: DestinationResolver): Promise<number | null> {
  try {
    const explicit = typeof dest === "string" ? await resolver.destination(dest) : dest;
    if (!Array.isArray(explicit) || explicit.length === 0) return null;
    const target: unknown = explicit[0];
    const index = typeof target === "number" ? target : await resolver.pageIndex(target);
    return Number.isInteger(index) && index >= 0 ? index + 1 : null;
  } catch {
    return null;
  }
}

export async function outlineFrom(
  entries: readonly EngineOutlineEntry[],
  resolver: DestinationResolver,
): Promise<OutlineNode[]> {
  return Promise.all(
    entries.map(async (entry) => ({
      title: entry.title,
      page: await pageOf(entry.dest, resolver),
      children: await outlineFrom(entry.items ?? [], resolver),
    })),
  );
}
