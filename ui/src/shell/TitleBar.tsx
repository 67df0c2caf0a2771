import { useEffect, useRef, useState, type MouseEvent, type RefObject } from "react";
import { startMoveWindow, toggleMaximizeWindow } from "../host/window";
import { initialSearchState, type SearchState } from "../session/searchController";
import { useOptionalStore, useStore, useStoreValue } from "../state/useStore";
import * as act from "./actions";
import { CaptionButtons } from "./CaptionButtons";
import {
  ChevronDownIcon,
  ChevronUpIcon,
  DeleteIcon,
  FindIcon,
  MarkupIcon,
  RotateLeftIcon,
  RotateRightIcon,
  SidebarIcon,
} from "./icons";
import { MoreMenu } from "./MoreMenu";
import { PageNumberField } from "../viewer/PageNumberField";
import { useShell } from "./ShellContext";
import { titleBarLayout } from "./titleBarLayout";
import { ToolButton } from "./ToolButton";
import { useActiveSession, useTabs } from "./useTabs";
import { ZoomControl } from "./ZoomControl";
import { APP_NAME } from "./windowTitle";

function useWidth<T extends HTMLElement>(): [RefObject<T | null>, number] {
  const ref = useRef<T>(null);
  const [width, setWidth] = useState(() => (typeof window === "undefined" ? 1280 : window.innerWidth));
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const observer = new ResizeObserver(() => setWidth(el.getBoundingClientRect().width));
    observer.observe(el);
    setWidth(el.getBoundingClientRect().width);
    return () => observer.disconnect();
  }, []);
  return [ref, width];
}

const CONTROLS = "button, input, select, textarea, a, [role='menu'], [data-no-drag]";

/** Presses on the bar's empty parts move the window; a double click maximises it. */
function dragHandlers(enabled: boolean) {
  const onBar = (event: MouseEvent) => enabled && event.button === 0 && !(event.target as Element).closest(CONTROLS);
  return {
    onMouseDown: (event: MouseEvent) => {
      if (onBar(event) && event.detail === 1) startMoveWindow().catch(() => {});
    },
    onDoubleClick: (event: MouseEvent) => {
      if (onBar(event)) toggleMaximizeWindow().catch(() => {});
    },
  };
}

const NOT_SHOWN = { shown: false } as const;

const isOpen = (state: SearchState) => state.open;

export function TitleBar() {
  const { shell } = useShell();
  const session = useActiveSession();
  const { shown: thumbnails } = useOptionalStore(session?.thumbnailsShown ?? null, NOT_SHOWN);
  // Only whether the bar is open: a running search publishes its matches and progress often.
  const searchOpen = useStoreValue(session?.search.store ?? null, initialSearchState, isOpen);
  const [ref, width] = useWidth<HTMLElement>();
  const { active } = useTabs();
  const ready = session !== null;
  const { captionButtons } = useStore(shell.chrome);
  const { open: sidebarOpen } = useStore(shell.sidebar);
  const features = useStore(shell.features);
  const layout = titleBarLayout({ width, ready, thumbnails: sidebarOpen && thumbnails });
  const commands = session && act.sessionPageCommands(shell, session);

  return (
    <header ref={ref} className="title-bar" data-width={Math.round(width)} {...dragHandlers(captionButtons)}>
      <ToolButton
        label="Sidebar"
        ariaLabel="Toggle sidebar"
        shortcut="Ctrl Alt S"
        pressed={sidebarOpen && ready}
        disabled={!ready}
        onClick={() => act.toggleSidebar(shell)}
      >
        <SidebarIcon />
      </ToolButton>
      <div className="title" title={active?.path ?? active?.title ?? APP_NAME}>
        <span className="title-text">{active?.title ?? APP_NAME}</span>
        {active?.dirty && (
          <span className="unsaved-dot" title="Unsaved changes" aria-label="Unsaved changes">
            ●
          </span>
        )}
      </div>
      {session && (
        <div className="page-nav">
          {!layout.pageFieldInMenu && (
            <PageNumberField session={session} registerInput={shell.pageNumberField.register} />
          )}
          {!layout.pageButtonsInMenu && (
            <>
              <ToolButton label="Previous page" shortcut="Alt ↑" onClick={() => act.stepPage(shell, -1)}>
                <ChevronUpIcon />
              </ToolButton>
              <ToolButton label="Next page" shortcut="Alt ↓" onClick={() => act.stepPage(shell, 1)}>
                <ChevronDownIcon />
              </ToolButton>
            </>
          )}
        </div>
      )}
      <div className="title-bar-space" />
      {layout.pageOps && commands && (
        <div className="page-ops">
          <ToolButton label="Rotate left" shortcut="Ctrl L" onClick={() => void commands.rotatePages(-90)}>
            <RotateLeftIcon />
          </ToolButton>
          <ToolButton label="Rotate right" shortcut="Ctrl R" onClick={() => void commands.rotatePages(90)}>
            <RotateRightIcon />
          </ToolButton>
          <ToolButton label="Delete pages" shortcut="Del" onClick={() => void commands.deletePages()}>
            <DeleteIcon />
          </ToolButton>
        </div>
      )}
      <ZoomControl disabled={!ready} />
      <ToolButton
        label="Markup"
        shortcut="Ctrl Shift A"
        pressed={features.markupToolbarOpen === true}
        disabled={!ready || !features.toggleMarkupToolbar}
        onClick={() => features.toggleMarkupToolbar?.()}
      >
        <MarkupIcon />
      </ToolButton>
      <ToolButton label="Find" shortcut="Ctrl F" pressed={searchOpen} disabled={!ready} onClick={() => act.findButton(shell)}>
        <FindIcon />
      </ToolButton>
      <MoreMenu layout={layout} />
      {captionButtons && <CaptionButtons />}
    </header>
  );
}
