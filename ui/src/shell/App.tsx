import { useEffect, useRef, type ReactNode } from "react";
import { Tooltip } from "radix-ui";
import { MessageLayer } from "../state/views/MessageLayer";
import { MessagesProvider } from "../state/views/MessagesContext";
import { AboutDialog } from "./AboutDialog";
import { DropOverlay } from "./DropOverlay";
import { installDropping, type DropSources } from "./dropping";
import { MainArea } from "./MainArea";
import { ResizeStrip } from "./ResizeStrip";
import type { DocumentSession } from "../session/documentSession";
import type { Shell } from "./shell";
import { ShellProvider } from "./ShellContext";
import { installShortcuts } from "./shortcuts";
import { startShell } from "./startup";
import { TabStrip } from "./TabStrip";
import type { DocumentTab } from "./tabStore";
import { followSystemTheme } from "./theme";
import { TitleBar } from "./TitleBar";

export interface AppProps {
  readonly shell: Shell;
  readonly sources: DropSources;
  readonly renderDocument: (tab: DocumentTab<DocumentSession>, session: DocumentSession) => ReactNode;
}

function FilePicker({ shell }: { shell: Shell }) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    shell.setFilePicker(() => input.current?.click());
    return () => shell.setFilePicker(null);
  }, [shell]);
  return (
    <input
      ref={input}
      type="file"
      multiple
      accept="application/pdf,.pdf"
      hidden
      data-file-picker
      onChange={(event) => {
        shell.openFiles([...(event.target.files ?? [])]);
        event.target.value = "";
      }}
    />
  );
}

export function App({ shell, sources, renderDocument }: AppProps) {
  useEffect(() => {
    const stops = [followSystemTheme(), startShell(shell), installShortcuts(shell), installDropping(shell, sources)];
    return () => {
      for (const stop of stops) stop();
    };
  }, [shell, sources]);

  return (
    <ShellProvider value={{ shell, renderDocument }}>
      <MessagesProvider messages={shell.messages}>
        <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
          <div className="app">
            <ResizeStrip />
            <TitleBar />
            <TabStrip />
            <MainArea />
            <DropOverlay />
            <AboutDialog />
            <FilePicker shell={shell} />
          </div>
          <MessageLayer messages={shell.messages} />
        </Tooltip.Provider>
      </MessagesProvider>
    </ShellProvider>
  );
}
