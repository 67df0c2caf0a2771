import { useEffect, useRef } from "react";
import { Dialog } from "radix-ui";
import { useStore } from "../useStore";
import { useMessages } from "./MessagesContext";

export function ChoiceDialog() {
  const { choice, answerChoice } = useMessages();
  const { request } = useStore(choice);
  const primaryRef = useRef<HTMLButtonElement>(null);

  // A request that replaces another keeps the dialog open, so Radix does not move the focus again.
  useEffect(() => {
    if (request) primaryRef.current?.focus();
  }, [request]);

  return (
    <Dialog.Root
      open={request !== null}
      onOpenChange={(open) => {
        if (!open && request) answerChoice(request, request.dismissId);
      }}
    >
      {request && (
        <Dialog.Portal>
          <Dialog.Overlay className="dialog-overlay" />
          <Dialog.Content
            className="dialog choice-dialog"
            onOpenAutoFocus={(event) => {
              if (!primaryRef.current) return;
              event.preventDefault();
              primaryRef.current.focus();
            }}
          >
            <Dialog.Title className="dialog-title">{request.title}</Dialog.Title>
            <Dialog.Description className="dialog-message">{request.message}</Dialog.Description>
            <div className="dialog-buttons">
              {request.choices.map((choice) => (
                <button
                  key={choice.id}
                  type="button"
                  ref={choice.primary ? primaryRef : undefined}
                  className={choice.primary ? "button primary" : "button"}
                  data-choice={choice.id}
                  onClick={() => answerChoice(request, choice.id)}
                >
                  {choice.label}
                </button>
              ))}
            </div>
            <Dialog.Close className="dialog-close" aria-label="Close">
              ×
            </Dialog.Close>
          </Dialog.Content>
        </Dialog.Portal>
      )}
    </Dialog.Root>
  );
}
