// The Signatures dialog over an in-memory store that answers as the host's store does.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../src/styles/base.css";
import "../../../src/styles/messages.css";
import type { SignatureArt } from "../../../src/markup/types";
import { SignaturesDialog } from "../../../src/signatures/SignaturesDialog";
import type { SignatureStore } from "../../../src/signatures/store";
import { artFromWire, artToWire, type SavedSignature } from "../../../src/signatures/wire";
import { Messages } from "../../../src/state/messages";
import { MessageLayer } from "../../../src/state/views/MessageLayer";
import { MessagesProvider } from "../../../src/state/views/MessagesContext";
import { configureTextAssets, fetchedTextAssets } from "../../../src/text";

configureTextAssets(fetchedTextAssets(new URL("/", location.href)));

let saved: SavedSignature[] = [];
let sequence = 0;
let failNext: string | null = null;
// Art goes through the wire form both ways, as it does with the host.
const roundTrip = (art: SignatureArt) => artFromWire(JSON.parse(JSON.stringify(artToWire(art)))) as SignatureArt;
const answer = async (change: () => void): Promise<SavedSignature[]> => {
  if (failNext) {
    const message = failNext;
    failNext = null;
    throw new Error(message);
  }
  change();
  return saved.map((s) => ({ ...s, art: roundTrip(s.art) }));
};

const store: SignatureStore = {
  list: () => answer(() => {}),
  add: (name, art) =>
    answer(() => {
      if (saved.length >= 5) throw new Error("You can save up to 5 signatures. Delete one first.");
      saved = [...saved, { id: `sig-${sequence++}`, name, createdAt: Date.now(), art: roundTrip(art) }];
    }),
  rename: (id, name) => answer(() => (saved = saved.map((s) => (s.id === id ? { ...s, name } : s)))),
  reorder: (ids) => answer(() => (saved = ids.map((id) => saved.find((s) => s.id === id) as SavedSignature))),
  remove: (id) => answer(() => (saved = saved.filter((s) => s.id !== id))),
  removeAll: async () => {
    saved = [];
  },
};

const chosen: unknown[] = [];
const messages = new Messages();

function Page() {
  const [open, setOpen] = useState(true);
  return (
    <MessagesProvider messages={messages}>
      <button id="open" onClick={() => setOpen(true)}>
        Signature
      </button>
      <SignaturesDialog
        open={open}
        onOpenChange={setOpen}
        store={store}
        onChoose={(art) => chosen.push(art.type === "image" ? { ...art, png: [...art.png.subarray(0, 8)] } : art)}
      />
      <MessageLayer messages={messages} />
    </MessagesProvider>
  );
}

Object.assign(window, {
  signatureTest: {
    chosen,
    saved: () => saved.map((s) => ({ name: s.name, type: s.art.type })),
    failNext: (message: string) => (failNext = message),
  },
});
createRoot(document.getElementById("root") as HTMLElement).render(<Page />);
