// Files dragged onto the window: the "Drop to open" overlay, browser drops and the host's
// `files-dropped` event.
import { listen, type Unlisten } from "../host/bridge";
import type { FilesDroppedPayload } from "../host/types";
import type { FileSource } from "../engine/types";
import { showToast } from "../state/messages";
import { dropGapAt, endFileDrag, trackFileDrag } from "../sidebar/dropTarget";
import { errorMessage } from "./errors";
import { shellHooks } from "./hooks";
import { isPdfFile, type Shell } from "./shell";
import { shellUiStore } from "./shellState";

export interface DropSources {
  hostSource(path: string): Promise<FileSource>;
  fileSource(file: File): Promise<FileSource>;
}

function carriesFiles(event: DragEvent): boolean {
  return event.dataTransfer?.types.includes("Files") ?? false;
}

async function insertAt(target: { doc: unknown; gap: number }, load: () => Promise<FileSource[]>): Promise<void> {
  const insert = shellHooks.get().insertFilesAt;
  if (!insert) return;
  try {
    await insert(target.doc, await load(), target.gap);
  } catch (err) {
    showToast(errorMessage(err));
  }
}

async function loadAll<T>(items: readonly T[], read: (item: T) => Promise<FileSource>): Promise<FileSource[]> {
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
    shellUiStore.set({ dropOverlay: false });
    endFileDrag();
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
    const overList = trackFileDrag(event.clientX, event.clientY);
    shellUiStore.set({ dropOverlay: !overList });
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
    const gap = dropGapAt(point.x, point.y);
    if (gap) void insertAt(gap, () => loadAll(files, sources.fileSource));
    else shell.openFiles(files);
  };

  target.addEventListener("dragenter", onEnter);
  target.addEventListener("dragover", onOver);
  target.addEventListener("dragleave", onLeave);
  target.addEventListener("drop", onDrop);
  const stopListening = listen<FilesDroppedPayload>("files-dropped", (payload) => {
    hide();
    const ratio = target.devicePixelRatio || 1;
    const gap = dropGapAt(payload.x / ratio, payload.y / ratio);
    if (gap) void insertAt(gap, () => loadAll(payload.paths, sources.hostSource));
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
