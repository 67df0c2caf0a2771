// Line icons of the markup bar, drawn in the current text colour.
import type { ReactNode } from "react";
import type { MarkupTool } from "./toolState";

function Icon({ children }: { children: ReactNode }) {
  return (
    <svg width={16} height={16} viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.3" aria-hidden="true">
      {children}
    </svg>
  );
}

export const TOOL_ICONS: Partial<Record<MarkupTool, ReactNode>> = {
  select: <Icon><path d="M3 2l9 6-4 1-2 4z" /></Icon>,
  highlight: <Icon><rect x="2" y="5" width="12" height="6" fill="currentColor" opacity="0.35" /><path d="M4 8h8" /></Icon>,
  underline: <Icon><path d="M4 2v5a4 4 0 008 0V2M3 14h10" /></Icon>,
  strikeout: <Icon><path d="M2 8h12M5 4.5A3 2 0 0111 4.5M5 11.5A3 2 0 0011 11.5" /></Icon>,
  square: <Icon><rect x="2.5" y="3.5" width="11" height="9" /></Icon>,
  circle: <Icon><ellipse cx="8" cy="8" rx="5.5" ry="4.5" /></Icon>,
  line: <Icon><path d="M3 13L13 3" /></Icon>,
  arrow: <Icon><path d="M3 13L13 3M7 3h6v6" /></Icon>,
  ink: <Icon><path d="M2 12c2-4 4-8 6-4s3 3 6-4" /></Icon>,
  text: <Icon><path d="M3 3h10M8 3v10" /></Icon>,
  note: <Icon><path d="M2.5 3.5h11v7h-6l-3 3v-3h-2z" /></Icon>,
  signature: <Icon><path d="M2 11c2-6 3-6 4-2s2 2 3-1 2 3 5 1M2 14h12" /></Icon>,
};

export const DeleteIcon = () => (
  <Icon>
    <path d="M3 4h10M6 4V2.5h4V4M4.5 4l.5 9.5h6l.5-9.5" />
  </Icon>
);
