// The saved signatures: use, move, rename and delete.
import { useState } from "react";
import { SignaturePreview } from "./SignaturePreview";
import type { SavedSignature } from "./wire";

export const MAX_NAME_LENGTH = 60;

interface Props {
  readonly list: readonly SavedSignature[];
  readonly onUse: (signature: SavedSignature) => void;
  readonly onMove: (id: string, by: -1 | 1) => void;
  readonly onRename: (id: string, name: string) => void;
  readonly onDelete: (id: string) => void;
  /** Tells the dialog a name is being edited, so Escape restores it instead of closing. */
  readonly onRenaming: (renaming: boolean) => void;
}

function NameField({ signature, onDone }: { signature: SavedSignature; onDone: (name: string | null) => void }) {
  const [value, setValue] = useState(signature.name);
  const [done, setDone] = useState(false);
  const finish = (send: boolean) => {
    if (done) return;
    setDone(true);
    const name = value.trim();
    onDone(send && name !== "" && name !== signature.name ? name : null);
  };
  return (
    <input
      className="text-field rename-field"
      aria-label="Signature name"
      maxLength={MAX_NAME_LENGTH}
      autoFocus
      value={value}
      onChange={(event) => setValue(event.target.value)}
      onBlur={() => finish(true)}
      onKeyDown={(event) => {
        if (event.key === "Enter") finish(true);
        else if (event.key === "Escape") finish(false);
      }}
    />
  );
}

export function SavedList({ list, onUse, onMove, onRename, onDelete, onRenaming }: Props) {
  const [renaming, setRenaming] = useState<string | null>(null);
  const stopRenaming = () => {
    setRenaming(null);
    onRenaming(false);
  };
  return (
    <ul className="saved-list">
      {list.map((signature, index) => (
        <li key={signature.id} className="saved-row">
          {renaming === signature.id ? (
            <div className="saved-use">
              <span className="saved-preview">
                <SignaturePreview art={signature.art} width={152} height={42} />
              </span>
              <NameField
                signature={signature}
                onDone={(name) => {
                  stopRenaming();
                  if (name !== null) onRename(signature.id, name);
                }}
              />
            </div>
          ) : (
            <button type="button" className="saved-use" aria-label={`Use ${signature.name}`} onClick={() => onUse(signature)}>
              <span className="saved-preview">
                <SignaturePreview art={signature.art} width={152} height={42} />
              </span>
              <span className="saved-name">{signature.name}</span>
            </button>
          )}
          <div className="saved-actions">
            <button type="button" className="button small" disabled={index === 0} onClick={() => onMove(signature.id, -1)}>
              Move up
            </button>
            <button type="button" className="button small" disabled={index === list.length - 1} onClick={() => onMove(signature.id, 1)}>
              Move down
            </button>
            <button
              type="button"
              className="button small"
              onClick={() => {
                setRenaming(signature.id);
                onRenaming(true);
              }}
            >
              Rename
            </button>
            <button type="button" className="button small" aria-label={`Delete ${signature.name}`} onClick={() => onDelete(signature.id)}>
              Delete
            </button>
          </div>
        </li>
      ))}
    </ul>
  );
}
