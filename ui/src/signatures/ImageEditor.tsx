// Choosing a picture and cleaning it up into image art. Clearing the editor remounts it.
import { useRef, useState } from "react";
import type { SignatureArt } from "../markup/types";
import { cleanUpPicture, PICTURE_UNREADABLE, PictureError, type PictureDecoder } from "./pictureCleanup";
import { SignaturePreview } from "./SignaturePreview";

type ImageArt = Extract<SignatureArt, { type: "image" }>;

interface Props {
  readonly art: ImageArt | null;
  readonly onArt: (art: ImageArt | null) => void;
  readonly decode: PictureDecoder;
}

export function ImageEditor({ art, onArt, decode }: Props) {
  const [file, setFile] = useState<File | null>(null);
  const [removeBackground, setRemoveBackground] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const latest = useRef(0);

  const process = (chosen: File, removing: boolean) => {
    const request = ++latest.current;
    setBusy(true);
    setError(null);
    cleanUpPicture({ size: chosen.size, bytes: async () => new Uint8Array(await chosen.arrayBuffer()) }, removing, decode).then(
      (result) => {
        if (request !== latest.current) return;
        setBusy(false);
        onArt({ type: "image", png: result.png, w: result.w, h: result.h });
      },
      (err: unknown) => {
        if (request !== latest.current) return;
        setBusy(false);
        setError(err instanceof PictureError ? err.message : PICTURE_UNREADABLE);
        onArt(null);
      },
    );
  };

  const choose = () => input.current?.click();
  return (
    <div className="image-editor">
      <div className="image-area">
        {art ? (
          <SignaturePreview art={art} width={420} height={130} />
        ) : (
          <button type="button" className="button" disabled={busy} onClick={choose}>
            {busy ? "Reading…" : "Choose an image…"}
          </button>
        )}
      </div>
      <input
        ref={input}
        type="file"
        accept="image/png,image/jpeg"
        hidden
        onChange={(event) => {
          const chosen = event.target.files?.[0];
          event.target.value = "";
          if (!chosen) return;
          setFile(chosen);
          process(chosen, removeBackground);
        }}
      />
      <div className="image-options">
        <label className="check">
          <input
            type="checkbox"
            checked={removeBackground}
            onChange={(event) => {
              setRemoveBackground(event.target.checked);
              if (file) process(file, event.target.checked);
            }}
          />
          Remove white background
        </label>
        {art && (
          <button type="button" className="button" disabled={busy} onClick={choose}>
            Choose another…
          </button>
        )}
      </div>
      <p className="signature-note">PNG or JPEG. Photo details (EXIF, location) are removed.</p>
      {error && (
        <p className="signature-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
