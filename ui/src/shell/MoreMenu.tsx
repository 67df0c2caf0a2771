import { DropdownMenu } from "radix-ui";
import { recentClear } from "../host/commands";
import { PrintMarginsSubmenu } from "../print/PrintMarginsSubmenu";
import { useStore } from "../state/useStore";
import { PageNumberField } from "../viewer/PageNumberField";
import * as act from "./actions";
import { MoreIcon } from "./icons";
import { useShell } from "./ShellContext";
import type { TitleBarLayout } from "./titleBarLayout";
import { useActiveReady } from "./useTabs";

const MENU_RECENT = 12;

function Item({ label, shortcut, disabled, onSelect }: { label: string; shortcut?: string; disabled?: boolean; onSelect: () => void }) {
  return (
    <DropdownMenu.Item className="menu-item" disabled={disabled} onSelect={onSelect}>
      {label}
      {shortcut && <span className="menu-shortcut">{shortcut}</span>}
    </DropdownMenu.Item>
  );
}

function RecentSubmenu() {
  const { shell } = useShell();
  const { list } = useStore(shell.tabs.recentStore);
  const recent = list.slice(0, MENU_RECENT);
  return (
    <DropdownMenu.Sub>
      <DropdownMenu.SubTrigger className="menu-item" disabled={recent.length === 0}>
        Open recent<span className="menu-arrow">›</span>
      </DropdownMenu.SubTrigger>
      <DropdownMenu.Portal>
        <DropdownMenu.SubContent className="menu" sideOffset={2}>
          {recent.map((file) => (
            <DropdownMenu.Item key={file.path} className="menu-item" title={file.path} onSelect={() => void shell.tabs.openPath(file.path)}>
              {file.name}
            </DropdownMenu.Item>
          ))}
          <DropdownMenu.Separator className="menu-separator" />
          <Item
            label="Clear recent files"
            onSelect={() => {
              recentClear().then(
                () => shell.tabs.setRecent([]),
                () => {},
              );
            }}
          />
        </DropdownMenu.SubContent>
      </DropdownMenu.Portal>
    </DropdownMenu.Sub>
  );
}

function PagesSubmenu() {
  const { shell } = useShell();
  const features = useStore(shell.features);
  const commands = act.pageCommandsOfActive(shell);
  if (!commands) return null;
  return (
    <DropdownMenu.Sub>
      <DropdownMenu.SubTrigger className="menu-item">
        Pages<span className="menu-arrow">›</span>
      </DropdownMenu.SubTrigger>
      <DropdownMenu.Portal>
        <DropdownMenu.SubContent className="menu" sideOffset={2}>
          <Item label="Rotate left" shortcut="Ctrl L" onSelect={() => void commands.rotatePages(-90)} />
          <Item label="Rotate right" shortcut="Ctrl R" onSelect={() => void commands.rotatePages(90)} />
          <Item label="Delete pages" shortcut="Del" onSelect={() => void commands.deletePages()} />
          <DropdownMenu.Separator className="menu-separator" />
          <Item label="Insert blank page" onSelect={() => void commands.insertBlankPage()} />
          <Item label="Insert pages from file…" onSelect={() => void commands.pickFilesAndInsert()} />
          <DropdownMenu.Separator className="menu-separator" />
          <Item label="Export pages as PDF…" disabled={!features.saveRoutine} onSelect={() => void act.saveActive(shell, "export")} />
        </DropdownMenu.SubContent>
      </DropdownMenu.Portal>
    </DropdownMenu.Sub>
  );
}

export function MoreMenu({ layout }: { layout: TitleBarLayout }) {
  const { shell } = useShell();
  const { moreOpen } = useStore(shell.overlays);
  const features = useStore(shell.features);
  const { on: dark } = useStore(shell.switches.darkPages);
  const { hidden } = useStore(shell.switches.hideMarkup);
  const ready = useActiveReady();
  const session = ready?.session ?? null;
  const doc = session?.document ?? null;
  const movedField = ready !== null && layout.pageFieldInMenu;
  const movedButtons = ready !== null && layout.pageButtonsInMenu;

  return (
    <DropdownMenu.Root open={moreOpen} onOpenChange={(open) => shell.overlays.set({ moreOpen: open })}>
      <DropdownMenu.Trigger asChild>
        <button type="button" className="tool-button" aria-label="More">
          <MoreIcon />
        </button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="menu more-menu" sideOffset={6} align="end">
          {movedField && (
            <div className="menu-page-field" onKeyDown={(event) => event.stopPropagation()}>
              Page{" "}
              {session && (
                <PageNumberField
                  session={session}
                  registerInput={shell.pageNumberField.register}
                  inMenu
                  onEnter={() => shell.overlays.set({ moreOpen: false })}
                />
              )}
            </div>
          )}
          {movedButtons && (
            <>
              <Item label="Previous page" shortcut="Alt ↑" onSelect={() => act.stepPage(shell, -1)} />
              <Item label="Next page" shortcut="Alt ↓" onSelect={() => act.stepPage(shell, 1)} />
            </>
          )}
          {(movedField || movedButtons) && <DropdownMenu.Separator className="menu-separator" />}
          <Item label="Open…" shortcut="Ctrl O" onSelect={() => shell.openFromUi()} />
          <RecentSubmenu />
          <Item label="Save" shortcut="Ctrl S" disabled={!features.saveRoutine || !ready?.dirty} onSelect={() => void act.saveActive(shell, "save")} />
          <Item label="Save As…" shortcut="Ctrl Shift S" disabled={!features.saveRoutine || !ready} onSelect={() => void act.saveActive(shell, "saveAs")} />
          <Item label="Print…" shortcut="Ctrl P" disabled={!features.print || !session} onSelect={() => session && features.print?.(session)} />
          {doc && (
            <>
              <DropdownMenu.Separator className="menu-separator" />
              <Item label="Undo" shortcut="Ctrl Z" disabled={!doc.canUndo} onSelect={() => act.undo(shell)} />
              <Item label="Redo" shortcut="Ctrl Y" disabled={!doc.canRedo} onSelect={() => act.redo(shell)} />
            </>
          )}
          <PagesSubmenu />
          <DropdownMenu.Separator className="menu-separator" />
          <DropdownMenu.CheckboxItem className="menu-item" checked={dark} onCheckedChange={() => act.toggleDarkPages(shell)}>
            <DropdownMenu.ItemIndicator className="menu-check">✓</DropdownMenu.ItemIndicator>
            Dark pages<span className="menu-shortcut">Ctrl Shift D</span>
          </DropdownMenu.CheckboxItem>
          <DropdownMenu.CheckboxItem className="menu-item" checked={hidden} onCheckedChange={() => act.toggleHideMarkup(shell)}>
            <DropdownMenu.ItemIndicator className="menu-check">✓</DropdownMenu.ItemIndicator>
            Hide markup
          </DropdownMenu.CheckboxItem>
          {features.printSettings && <PrintMarginsSubmenu settings={features.printSettings} />}
          <DropdownMenu.Separator className="menu-separator" />
          {features.updateMenu && <Item label={features.updateMenu.label} disabled={features.updateMenu.disabled} onSelect={features.updateMenu.run} />}
          <Item label="Send feedback" onSelect={() => act.feedback(shell)} />
          <Item label="About Korvia Viewer" onSelect={() => act.openAbout(shell)} />
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
