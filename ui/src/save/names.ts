// Default file names and the folder for the save dialog, from the main file's path or name.

export interface SaveNames {
  /** Everything before the last separator; null without one. */
  readonly folder: string | null;
  readonly base: string;
  /** The base name without a final ".pdf" in any letter case. */
  readonly stem: string;
}

export function saveNames(pathOrName: string): SaveNames {
  const cut = Math.max(pathOrName.lastIndexOf("/"), pathOrName.lastIndexOf("\\"));
  const base = cut < 0 ? pathOrName : pathOrName.slice(cut + 1);
  return { folder: cut < 0 ? null : pathOrName.slice(0, cut), base, stem: base.replace(/\.pdf$/i, "") };
}

export const exportName = (names: SaveNames): string => `${names.stem} (pages).pdf`;
export const copyName = (names: SaveNames): string => `${names.stem} (edited).pdf`;
