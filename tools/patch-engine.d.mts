export interface Insertion {
  at: string;
  text: string;
}
export interface EnginePatch {
  name: string;
  file: string;
  insertions: Insertion[];
}
export class PatchError extends Error {}
export function applyPatches(source: string, patches: EnginePatch[]): string;
