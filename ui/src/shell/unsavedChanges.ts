// The question asked before a tab with unsaved changes closes, and what its answer means.
import type { ChoiceRequest } from "../state/messages";

export function unsavedQuestion(title: string, canSave: boolean): ChoiceRequest {
  const choices = [
    { id: "discard", label: "Don\u2019t save" },
    { id: "cancel", label: "Cancel" },
    ...(canSave ? [{ id: "save", label: "Save", primary: true }] : []),
  ];
  return {
    title: `Save changes to \u201C${title}\u201D?`,
    message: "Your page changes will be lost if you don\u2019t save them.",
    choices,
    dismissId: "cancel",
  };
}

export interface UnsavedDeps {
  askChoice(request: ChoiceRequest): Promise<string>;
  /** Saves the tab; without it the question offers no "Save". */
  readonly save?: () => Promise<boolean>;
  /** Whether the tab still has unsaved changes (after a save). */
  stillDirty(): boolean;
}

/** Asks about a tab's unsaved changes; answers whether the tab may close. */
export async function mayCloseUnsaved(title: string, deps: UnsavedDeps): Promise<boolean> {
  const answer = await deps.askChoice(unsavedQuestion(title, deps.save !== undefined));
  if (answer === "discard") return true;
  if (answer !== "save" || !deps.save) return false;
  if (!(await deps.save())) return false;
  return !deps.stillDirty();
}
