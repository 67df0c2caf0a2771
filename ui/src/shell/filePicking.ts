// Asking the user for PDF files to insert: the host's open dialog, or a file input without the
// host. Files that cannot be read are reported and left out.
import { browserFileSource, hostFileSource, type HostFileOptions, type HostFiles } from "../engine/fileSource";
import type { FileSource } from "../engine/types";
import { closeFileHandle, openDialog, openFileHandle, readFileRange, statFile } from "../host/commands";
import { pageReadInto } from "../engine/handleReads";
import { insertFailedMessage } from "../document/messages";
import { baseName } from "./relativeTime";

/** The host's file commands, as a host file source reads through them. */
export const hostFiles: HostFiles = {
  statFile,
  readFileRange,
  openFileHandle,
  closeFileHandle,
  readInto: pageReadInto(),
};

export function openHostFile(path: string, options: HostFileOptions = {}): Promise<FileSource> {
  return hostFileSource(path, hostFiles, options);
}

/** Files that cannot be opened are reported with `showToast` and left out. */
export async function pickPdfFiles(host: boolean, showToast: (text: string) => void): Promise<FileSource[]> {
  return host ? pickWithHost(showToast) : pickWithInput(showToast);
}

async function pickWithHost(showToast: (text: string) => void): Promise<FileSource[]> {
  const paths = await openDialog();
  const files: FileSource[] = [];
  for (const path of paths) {
    try {
      files.push(await openHostFile(path));
    } catch (error) {
      showToast(insertFailedMessage(baseName(path), messageOf(error)));
    }
  }
  return files;
}

function pickWithInput(showToast: (text: string) => void): Promise<FileSource[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = "application/pdf,.pdf";
    input.multiple = true;
    input.addEventListener("change", () => {
      const chosen = [...(input.files ?? [])];
      void Promise.allSettled(chosen.map((file) => browserFileSource(file))).then((results) => {
        const files: FileSource[] = [];
        results.forEach((result, i) => {
          if (result.status === "fulfilled") files.push(result.value);
          else showToast(insertFailedMessage(chosen[i].name, messageOf(result.reason)));
        });
        resolve(files);
      });
    });
    input.addEventListener("cancel", () => resolve([]));
    input.click();
  });
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
