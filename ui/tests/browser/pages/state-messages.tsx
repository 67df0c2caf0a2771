import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../src/styles/base.css";
import "../../../src/styles/messages.css";
import { Messages } from "../../../src/state/messages";
import { MessageLayer } from "../../../src/state/views/MessageLayer";

function Page() {
  const [clicks, setClicks] = useState(0);
  return (
    <>
      <button id="behind" onClick={() => setClicks((n) => n + 1)}>
        behind {clicks}
      </button>
      <input id="field" />
      <MessageLayer messages={messages} />
    </>
  );
}

const messages = new Messages();
const { askChoice, runBusy, showToast } = messages;
const answers: string[] = [];
const settled: string[] = [];
const controls = {
  showToast,
  ask(title: string, dismissId = "cancel") {
    void askChoice({
      title,
      message: "Your page changes will be lost if you don’t save them.",
      choices: [
        { id: "discard", label: "Don’t save" },
        { id: "cancel", label: "Cancel" },
        { id: "save", label: "Save", primary: true },
      ],
      dismissId,
    }).then((id) => answers.push(`${title}:${id}`));
  },
  answers,
  settled,
  finishBusy: null as null | ((ok: boolean) => void),
  busy(message: string) {
    void runBusy(
      message,
      () =>
        new Promise<string>((resolve, reject) => {
          controls.finishBusy = (ok) => (ok ? resolve("done") : reject(new Error("disk full")));
        }),
    ).then(
      (v) => settled.push(`ok:${v}`),
      (e: Error) => settled.push(`failed:${e.message}`),
    );
  },
};
(window as unknown as { messages: typeof controls }).messages = controls;

createRoot(document.getElementById("root")!).render(<Page />);
