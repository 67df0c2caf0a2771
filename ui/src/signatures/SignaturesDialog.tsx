// The Signatures dialog: saved signatures to reuse and manage, and a new one drawn, typed or
// taken from a picture, used once or saved.
import { useEffect, useState } from "react";
import { Dialog, Tabs, ToggleGroup } from "radix-ui";
import type { Point, SignatureArt, SignatureFont } from "../markup/types";
import { useMessages } from "../state/views/MessagesContext";
import { DrawPad } from "./DrawPad";
import { ImageEditor } from "./ImageEditor";
import { inkArtFromStrokes } from "./inkArt";
import { defaultSignatureName } from "./names";
import type { PictureDecoder } from "./pictureCleanup";
import { browserPictureDecoder } from "./pictureDecoder";
import { MAX_NAME_LENGTH, SavedList } from "./SavedList";
import { hostSignatureStore, MAX_SAVED_SIGNATURES, movedIds, type SignatureStore } from "./store";
import { MAX_TYPED_LENGTH, TypeEditor } from "./TypeEditor";
import type { SavedSignature } from "./wire";
import "./signatures.css";

export const INK_COLOURS = [
  { color: "#000000", label: "Black" },
  { color: "#1d3f9a", label: "Blue" },
] as const;

type Tab = "draw" | "type" | "image";

interface Props {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  /** Runs with the chosen art after the dialog closes. */
  readonly onChoose: (art: SignatureArt) => void;
  readonly store?: SignatureStore;
  readonly decode?: PictureDecoder;
}

function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

export function SignaturesDialog({ open, onOpenChange, onChoose, store = hostSignatureStore, decode = browserPictureDecoder }: Props) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      {open && (
        <SignaturesContent
          store={store}
          decode={decode}
          onChoose={(art) => {
            onOpenChange(false);
            onChoose(art);
          }}
        />
      )}
    </Dialog.Root>
  );
}

function SignaturesContent({ store, decode, onChoose }: { store: SignatureStore; decode: PictureDecoder; onChoose: (art: SignatureArt) => void }) {
  const { askChoice } = useMessages();
  const [list, setList] = useState<readonly SavedSignature[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [renaming, setRenaming] = useState(false);
  const [tab, setTab] = useState<Tab>("draw");
  const [color, setColor] = useState<string>(INK_COLOURS[0].color);
  const [strokes, setStrokes] = useState<readonly (readonly Point[])[]>([]);
  const [typed, setTyped] = useState("");
  const [style, setStyle] = useState<SignatureFont>("GreatVibes");
  const [picture, setPicture] = useState<Extract<SignatureArt, { type: "image" }> | null>(null);
  const [name, setName] = useState("");
  const [cleared, setCleared] = useState(0);

  useEffect(() => {
    let live = true;
    store
      .list()
      .then(
        (saved) => live && setList(saved),
        (err: unknown) => {
          if (!live) return;
          setError(errorText(err));
          setList([]);
        },
      )
      .finally(() => live && setLoaded(true));
    return () => {
      live = false;
    };
  }, [store]);

  const art: SignatureArt | null =
    tab === "draw"
      ? inkArtFromStrokes(strokes, color)
      : tab === "type"
        ? typed.trim()
          ? { type: "text", text: typed.trim().slice(0, MAX_TYPED_LENGTH), font: style, color }
          : null
        : picture;
  const full = list.length >= MAX_SAVED_SIGNATURES;
  const savedNames = list.map((s) => s.name);

  const call = (work: () => Promise<readonly SavedSignature[]>): Promise<boolean> => {
    setError(null);
    return work().then(
      (next) => {
        setList(next);
        return true;
      },
      (err: unknown) => {
        setError(errorText(err));
        return false;
      },
    );
  };

  const clear = () => {
    setStrokes([]);
    setTyped("");
    setPicture(null);
    setName("");
    setCleared((n) => n + 1);
  };

  const save = () => {
    if (!art || full) return;
    const chosen = name.trim() || defaultSignatureName(art.type, savedNames);
    void call(() => store.add(chosen, art)).then((ok) => ok && clear());
  };

  const deleteAll = async () => {
    const answer = await askChoice({
      title: "Delete all saved signatures?",
      message: "They are removed from this computer now. Signatures already placed in documents stay.",
      choices: [
        { id: "cancel", label: "Cancel" },
        { id: "delete", label: "Delete all", primary: true },
      ],
      dismissId: "cancel",
    });
    if (answer !== "delete") return;
    void call(async () => {
      await store.removeAll();
      return [];
    });
  };

  return (
    <Dialog.Portal>
      <Dialog.Overlay className="dialog-overlay" />
      <Dialog.Content className="dialog signatures-dialog" onEscapeKeyDown={(event) => renaming && event.preventDefault()}>
        <Dialog.Title className="dialog-title">Signatures</Dialog.Title>
        <Dialog.Description className="dialog-message">
          This is a visual signature. It doesn't prove identity like a digital certificate signature.
        </Dialog.Description>

        {list.length > 0 && (
          <section className="signatures-section" aria-label="Saved signatures">
            <div className="section-head">
              <h3>Saved signatures</h3>
              <span className="saved-count">Saved ({list.length} of 5)</span>
              <button type="button" className="button small" onClick={() => void deleteAll()}>
                Delete all saved signatures
              </button>
            </div>
            <SavedList
              list={list}
              onUse={(signature) => onChoose(signature.art)}
              onMove={(id, by) => void call(() => store.reorder(movedIds(list, id, by)))}
              onRename={(id, newName) => void call(() => store.rename(id, newName))}
              onDelete={(id) => void call(() => store.remove(id))}
              onRenaming={setRenaming}
            />
          </section>
        )}
        {error && (
          <p className="signature-error" role="alert">
            {error}
          </p>
        )}

        {loaded && (
          <section className="signatures-section" aria-label="New signature">
            <h3>New signature</h3>
            <Tabs.Root value={tab} onValueChange={(value) => setTab(value as Tab)}>
              <Tabs.List className="signature-tabs" aria-label="Signature type">
                <Tabs.Trigger value="draw">Draw</Tabs.Trigger>
                <Tabs.Trigger value="type">Type</Tabs.Trigger>
                <Tabs.Trigger value="image">Image</Tabs.Trigger>
              </Tabs.List>
              <Tabs.Content value="draw">
                <DrawPad strokes={strokes} color={color} onStrokes={setStrokes} />
              </Tabs.Content>
              <Tabs.Content value="type">
                <TypeEditor text={typed} style={style} color={color} onText={setTyped} onStyle={setStyle} />
              </Tabs.Content>
              <Tabs.Content value="image" forceMount hidden={tab !== "image"}>
                <ImageEditor key={cleared} art={picture} onArt={setPicture} decode={decode} />
              </Tabs.Content>
            </Tabs.Root>
            <div className="new-signature-row">
              {tab !== "image" && (
                <ToggleGroup.Root
                  type="single"
                  className="ink-colours"
                  aria-label="Ink colour"
                  value={color}
                  onValueChange={(value) => value && setColor(value)}
                >
                  {INK_COLOURS.map((ink) => (
                    <ToggleGroup.Item key={ink.color} value={ink.color} className="ink-colour" aria-label={ink.label} title={ink.label}>
                      <span style={{ background: ink.color }} />
                    </ToggleGroup.Item>
                  ))}
                </ToggleGroup.Root>
              )}
              <input
                className="text-field name-field"
                aria-label="Name"
                maxLength={MAX_NAME_LENGTH}
                placeholder={art ? defaultSignatureName(art.type, savedNames) : "Name"}
                value={name}
                onChange={(event) => setName(event.target.value)}
              />
              <button type="button" className="button" disabled={!art && name === ""} onClick={clear}>
                Clear
              </button>
              <button type="button" className="button" disabled={!art} onClick={() => art && onChoose(art)}>
                Use once
              </button>
              <button type="button" className="button primary" disabled={!art || full} onClick={save}>
                Save
              </button>
            </div>
            {full && <p className="signature-note">You have 5 saved signatures. Delete one to save another.</p>}
          </section>
        )}
        <Dialog.Close className="dialog-close" aria-label="Close">
          ×
        </Dialog.Close>
      </Dialog.Content>
    </Dialog.Portal>
  );
}
