import { useEffect, useRef, useState, type MouseEvent, type RefObject } from "react";
import { startMoveWindow, toggleMaximizeWindow } from "../host/window";
import { sidebarState, sidebarThumbnails } from "../sidebar/sidebarState";
import { searchState } from "../search/searchState";
import { useStore } from "../state/useStore";
import * as act from "./actions";
import { CaptionButtons } from "./CaptionButtons";
import { shellHooks } from "./hooks";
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
import { chromeStore } from "./shellState";
import { titleBarLayout } from "./titleBarLayout";
import { ToolButton } from "./ToolButton";
import { useActiveReady, useTabs } from "./useTabs";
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

export function TitleBar() {
  const [ref, width] = useWidth<HTMLElement>();
  const { active } = useTabs();
  const ready = useActiveReady();
  const { captionButtons } = useStore(chromeStore);
  const { open: sidebarOpen } = useStore(sidebarState);
  const { thumbnails } = useStore(sidebarThumbnails);
  const { open: searchOpen } = useStore(searchState);
  const hooks = useStore(shellHooks);
  const layout = titleBarLayout({ width, ready: ready !== null, thumbnails: sidebarOpen && thumbnails });
  const doc = ready?.doc ?? null;

  return (
    <header ref={ref} className="title-bar" data-width={Math.round(width)} {...dragHandlers(captionButtons)}>
      <ToolButton
        label="Sidebar"
        ariaLabel="Toggle sidebar"
        shortcut="Ctrl Alt S"
        pressed={sidebarOpen && ready !== null}
        disabled={!ready}
        onClick={act.toggleSidebar}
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
      {ready && (
        <div className="page-nav">
          {!layout.pageFieldInMenu && <PageNumberField />}
          {!layout.pageButtonsInMenu && (
            <>
              <ToolButton label="Previous page" shortcut="Alt ↑" onClick={() => act.stepPage(-1)}>
                <ChevronUpIcon />
              </ToolButton>
              <ToolButton label="Next page" shortcut="Alt ↓" onClick={() => act.stepPage(1)}>
                <ChevronDownIcon />
              </ToolButton>
            </>
          )}
        </div>
      )}
      <div className="title-bar-space" />
      {layout.pageOps && doc && (
        <div className="page-ops">
          <ToolButton label="Rotate left" shortcut="Ctrl L" disabled={!hooks.rotatePages} onClick={() => hooks.rotatePages?.(doc, -90)}>
            <RotateLeftIcon />
          </ToolButton>
          <ToolButton label="Rotate right" shortcut="Ctrl R" disabled={!hooks.rotatePages} onClick={() => hooks.rotatePages?.(doc, 90)}>
            <RotateRightIcon />
          </ToolButton>
          <ToolButton label="Delete pages" shortcut="Del" disabled={!hooks.deletePages} onClick={() => hooks.deletePages?.(doc)}>
            <DeleteIcon />
          </ToolButton>
        </div>
      )}
      <ZoomControl disabled={!ready} />
      <ToolButton
        label="Markup"
        shortcut="Ctrl Shift A"
        pressed={hooks.markupToolbarOpen === true}
        disabled={!ready || !hooks.toggleMarkupToolbar}
        onClick={() => hooks.toggleMarkupToolbar?.()}
      >
        <MarkupIcon />
      </ToolButton>
      <ToolButton label="Find" shortcut="Ctrl F" pressed={searchOpen} disabled={!ready} onClick={act.findButton}>
        <FindIcon />
      </ToolButton>
      <MoreMenu layout={layout} />
      {captionButtons && <CaptionButtons />}
    </header>
  );
}
