// The page menu opened by a right-click on a thumbnail. It acts on the selected pages, which the
// right-click has made to include the clicked page.
import { ContextMenu } from "radix-ui";
import type { ReactNode } from "react";
import { pagesPhrase } from "./selectionRules";

export interface PageMenuActions {
  rotate(delta: 90 | -90): void;
  insertBlank(): void;
  insertFromFile(): void;
  exportPages(): void;
  deletePages(): void;
}

export interface PageMenuProps {
  /** How many pages the menu acts on. */
  readonly count: number;
  readonly actions: PageMenuActions;
  /** Decides, from the right-click, whether the menu opens: false on the list's background. */
  onOpenRequest(event: React.MouseEvent<HTMLElement>): boolean;
  /** The element the menu belongs to; receives the right-click. */
  readonly children: ReactNode;
}

export function PageMenu({ count, actions, onOpenRequest, children }: PageMenuProps) {
  const what = pagesPhrase(count);
  return (
    <ContextMenu.Root modal={false}>
      <ContextMenu.Trigger
        asChild
        onContextMenu={(event) => {
          if (!onOpenRequest(event)) event.preventDefault();
        }}
      >
        {children}
      </ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className="menu sidebar-page-menu" aria-label="Page menu">
          <Item label="Rotate left" shortcut="Ctrl L" onSelect={() => actions.rotate(-90)} />
          <Item label="Rotate right" shortcut="Ctrl R" onSelect={() => actions.rotate(90)} />
          <ContextMenu.Separator className="menu-separator" />
          <Item label="Insert blank page" onSelect={actions.insertBlank} />
          <Item label="Insert pages from file…" onSelect={actions.insertFromFile} />
          <Item label={`Export ${what} as PDF…`} onSelect={actions.exportPages} />
          <ContextMenu.Separator className="menu-separator" />
          <Item label={`Delete ${what}`} shortcut="Del" onSelect={actions.deletePages} />
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}

function Item(props: { label: string; shortcut?: string; onSelect(): void }) {
  return (
    <ContextMenu.Item className="menu-item" onSelect={props.onSelect}>
      <span className="menu-item-label">{props.label}</span>
      {props.shortcut && <span className="menu-item-shortcut">{props.shortcut}</span>}
    </ContextMenu.Item>
  );
}
