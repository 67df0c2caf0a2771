// Typing a name and choosing one of the four styles it is drawn in.
import { ToggleGroup } from "radix-ui";
import type { SignatureFont } from "../markup/types";
import { SIGNATURE_STYLES } from "../text/fonts";
import { SignaturePreview } from "./SignaturePreview";

export const STYLE_LABELS: Readonly<Record<SignatureFont, string>> = {
  GreatVibes: "Script",
  Caveat: "Handwriting",
  ArefRuqaa: "Ruqaa",
  Amiri: "Naskh",
};

export const MAX_TYPED_LENGTH = 60;

interface Props {
  readonly text: string;
  readonly style: SignatureFont;
  readonly color: string;
  readonly onText: (text: string) => void;
  readonly onStyle: (style: SignatureFont) => void;
}

export function TypeEditor({ text, style, color, onText, onStyle }: Props) {
  const sample = text.trim() || "Your name";
  return (
    <div className="type-editor">
      <input
        className="text-field"
        aria-label="Your name"
        placeholder="Type your name"
        maxLength={MAX_TYPED_LENGTH}
        dir="auto"
        autoFocus
        value={text}
        onChange={(event) => onText(event.target.value)}
      />
      <ToggleGroup.Root
        type="single"
        className="style-group"
        aria-label="Style"
        value={style}
        onValueChange={(value) => value && onStyle(value as SignatureFont)}
      >
        {SIGNATURE_STYLES.map((font) => (
          <ToggleGroup.Item key={font} value={font} className="style-button" aria-label={STYLE_LABELS[font]}>
            <SignaturePreview art={{ type: "text", text: sample, font, color }} width={110} height={40} />
            <span className="style-label">{STYLE_LABELS[font]}</span>
          </ToggleGroup.Item>
        ))}
      </ToggleGroup.Root>
    </div>
  );
}
