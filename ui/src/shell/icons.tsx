// Small line icons drawn in the current text colour.
import type { ReactNode } from "react";

function Icon({ children, size = 16 }: { children: ReactNode; size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.3" aria-hidden="true">
      {children}
    </svg>
  );
}

export const MinimizeIcon = () => (
  <Icon size={10}>
    <path d="M1 8h14" />
  </Icon>
);
export const MaximizeIcon = () => (
  <Icon size={10}>
    <rect x="1.5" y="1.5" width="13" height="13" />
  </Icon>
);
export const RestoreIcon = () => (
  <Icon size={10}>
    <rect x="1.5" y="4.5" width="10" height="10" />
    <path d="M4.5 4.5V1.5h10v10h-3" />
  </Icon>
);
export const CloseIcon = ({ size = 10 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M2 2l12 12M14 2L2 14" />
  </Icon>
);
export const SidebarIcon = () => (
  <Icon>
    <rect x="1.5" y="2.5" width="13" height="11" rx="1.5" />
    <path d="M6 2.5v11" />
  </Icon>
);
export const MoreIcon = () => (
  <Icon>
    <circle cx="3" cy="8" r="0.8" fill="currentColor" />
    <circle cx="8" cy="8" r="0.8" fill="currentColor" />
    <circle cx="13" cy="8" r="0.8" fill="currentColor" />
  </Icon>
);
export const FindIcon = () => (
  <Icon>
    <circle cx="7" cy="7" r="4.5" />
    <path d="M10.5 10.5L14 14" />
  </Icon>
);
export const MarkupIcon = () => (
  <Icon>
    <path d="M10.5 2.5l3 3-8 8H2.5v-3z" />
  </Icon>
);
export const RotateLeftIcon = () => (
  <Icon>
    <path d="M3 6a5.5 5.5 0 1 1 1 6" />
    <path d="M3 2v4h4" />
  </Icon>
);
export const RotateRightIcon = () => (
  <Icon>
    <path d="M13 6a5.5 5.5 0 1 0-1 6" />
    <path d="M13 2v4H9" />
  </Icon>
);
export const DeleteIcon = () => (
  <Icon>
    <path d="M2.5 4h11M6 4V2.5h4V4M4 4l.8 9.5h6.4L12 4" />
  </Icon>
);
export const ChevronUpIcon = () => (
  <Icon>
    <path d="M4 10l4-4 4 4" />
  </Icon>
);
export const ChevronDownIcon = () => (
  <Icon>
    <path d="M4 6l4 4 4-4" />
  </Icon>
);
export const DocumentIcon = () => (
  <Icon>
    <path d="M4 1.5h5.5L12.5 4.5v10h-8.5z" />
    <path d="M9.5 1.5v3h3" />
  </Icon>
);
export const LockIcon = () => (
  <Icon>
    <rect x="3" y="7" width="10" height="7" rx="1" />
    <path d="M5 7V5a3 3 0 0 1 6 0v2" />
  </Icon>
);
export const AlertIcon = () => (
  <Icon>
    <path d="M8 1.5l6.5 12h-13z" />
    <path d="M8 6v3.5M8 11.5v.5" />
  </Icon>
);
export const MinusIcon = () => (
  <Icon>
    <path d="M3 8h10" />
  </Icon>
);
export const PlusIcon = () => (
  <Icon>
    <path d="M3 8h10M8 3v10" />
  </Icon>
);
