import type { ReactNode } from "react";
import { Tooltip } from "radix-ui";

export interface ToolButtonProps {
  /** Tooltip text. */
  readonly label: string;
  /** Accessible name when it differs from the tooltip. */
  readonly ariaLabel?: string;
  readonly shortcut?: string;
  readonly pressed?: boolean;
  readonly disabled?: boolean;
  readonly onClick?: () => void;
  readonly className?: string;
  readonly children: ReactNode;
}

export function ToolButton({ label, ariaLabel, shortcut, pressed, disabled, onClick, className, children }: ToolButtonProps) {
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>
        <button
          type="button"
          className={`tool-button ${className ?? ""}`}
          aria-label={ariaLabel ?? label}
          aria-pressed={pressed}
          disabled={disabled}
          onClick={onClick}
        >
          {children}
        </button>
      </Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content className="tooltip" sideOffset={6}>
          {label}
          {shortcut && <span className="tooltip-shortcut">{shortcut}</span>}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
