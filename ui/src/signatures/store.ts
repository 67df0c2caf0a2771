// The saved-signature store kept by the host, with art converted on both sides of the wire.
import {
  signaturesAdd,
  signaturesDelete,
  signaturesDeleteAll,
  signaturesList,
  signaturesRename,
  signaturesReorder,
} from "../host/commands";
import type { SignatureArt } from "../markup/types";
import { artToWire, savedFromWire, type SavedSignature } from "./wire";

export const MAX_SAVED_SIGNATURES = 5;

export interface SignatureStore {
  list(): Promise<SavedSignature[]>;
  add(name: string, art: SignatureArt): Promise<SavedSignature[]>;
  rename(id: string, name: string): Promise<SavedSignature[]>;
  reorder(ids: readonly string[]): Promise<SavedSignature[]>;
  remove(id: string): Promise<SavedSignature[]>;
  removeAll(): Promise<void>;
}

export const hostSignatureStore: SignatureStore = {
  list: async () => savedFromWire(await signaturesList()),
  add: async (name, art) => savedFromWire(await signaturesAdd(name, artToWire(art))),
  rename: async (id, name) => savedFromWire(await signaturesRename(id, name)),
  reorder: async (ids) => savedFromWire(await signaturesReorder(ids)),
  remove: async (id) => savedFromWire(await signaturesDelete(id)),
  removeAll: () => signaturesDeleteAll(),
};

/** The id list with `id` moved one place up (-1) or down (+1); unchanged at either end. */
export function movedIds(list: readonly SavedSignature[], id: string, by: -1 | 1): string[] {
  const ids = list.map((s) => s.id);
  const from = ids.indexOf(id);
  const to = from + by;
  if (from < 0 || to < 0 || to >= ids.length) return ids;
  [ids[from], ids[to]] = [ids[to], ids[from]];
  return ids;
}
