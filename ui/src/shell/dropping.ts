// Files dragged onto the window: the "Drop to open" overlay, browser drops and the host's
// `files-dropped` event.
import type { FileSource } from "../engine/types";
import { onFilesDropped, type Unlisten } from "../host/commands";
import type { DocumentSession } from "../session/documentSession";
import { sessionPageCommands } from "./actions";
import { errorMessage } from "./errors";
import { isPdfFile, type Shell } from "./shell";

export interface DropSources {
  hostSource(path: string): Promise<FileSource>;
  fileSource(file: File): Promise<FileSource>;
}

function carriesFiles(event: DragEvent): boolean {
  return event.dataTransfer?.types.includes("Files") ?? false;
}

interface DropPlace {
  readonly session: DocumentSession;
  readonly gap: number;
}

/** The active session's thumbnail gap under a CSS-pixel point, or null; removes the bar. */
function dropPlaceAt(shell: Shell, x: number, y: number): DropPlace | null {
  const session = shell.activeSession;
  const gap = session?.dropTarget.dropGapAt(x, y) ?? null;
  return session && gap !== null ? { session, gap } : null;
}

async function insertAt(shell: Shell, place: DropPlace, load: () => Promise<FileSource[]>): Promise<void> {
  try {
    await sessionPageCommands(shell, place.session).insertPagesFromFiles(await load(), place.gap);
  } catch (err) {
    shell.messages.showToast(errorMessage(err));
  }
}

async function loadAll<T>(
  items: readonly T[],
  read: (item: T) => Promise<FileSource>,
  showToast: (text: string) => void,
): Promise<FileSource[]> {
  const sources: FileSource[] = [];
  for (const item of items) {
    try {
      sources.push(await read(item));
    } catch (err) {
      showToast(errorMessage(err));
    }
  }
  return sources;
}

/** Watches the window's drag events; with the host, dropped paths arrive through `files-dropped`. */
export function installDropping(shell: Shell, sources: DropSources, target: Window = window): Unlisten {
  let depth = 0;
  const hide = () => {
    depth = 0;
    shell.overlays.set({ dropOverlay: false });
    shell.activeSession?.dropTarget.endFileDrag();
  };

  const onEnter = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    depth += 1;
  };
  const onOver = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
    const overList = shell.activeSession?.dropTarget.trackFileDrag(event.clientX, event.clientY) ?? false;
    shell.overlays.set({ dropOverlay: !overList });
  };
  const onLeave = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    depth = Math.max(0, depth - 1);
    if (depth === 0) hide();
  };
  const onDrop = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const point = { x: event.clientX, y: event.clientY };
    hide();
    if (shell.host) return;
    const files = [...(event.dataTransfer?.files ?? [])].filter(isPdfFile);
    if (files.length === 0) return;
    const place = dropPlaceAt(shell, point.x, point.y);
    if (place) void insertAt(shell, place, () => loadAll(files, sources.fileSource, shell.messages.showToast));
    else shell.openFiles(files);
  };

  target.addEventListener("dragenter", onEnter);
  target.addEventListener("dragover", onOver);
  target.addEventListener("dragleave", onLeave);
  target.addEventListener("drop", onDrop);
  const stopListening = onFilesDropped((payload) => {
    hide();
    const ratio = target.devicePixelRatio || 1;
    const place = dropPlaceAt(shell, payload.x / ratio, payload.y / ratio);
    if (place) void insertAt(shell, place, () => loadAll(payload.paths, sources.hostSource, shell.messages.showToast));
    else shell.openPaths(payload.paths);
  });
  return () => {
    target.removeEventListener("dragenter", onEnter);
    target.removeEventListener("dragover", onOver);
    target.removeEventListener("dragleave", onLeave);
    target.removeEventListener("drop", onDrop);
    stopListening();
  };
}
