import { DropdownMenu } from "radix-ui";
import * as act from "./actions";
import { MinusIcon, PlusIcon } from "./icons";
import { useShell } from "./ShellContext";
import { ToolButton } from "./ToolButton";
import { useActiveViewerState } from "./useTabs";
import { isPresetActive, ZOOM_MODES, ZOOM_PRESETS, zoomPercent } from "./zoomMenu";

export function ZoomControl({ disabled }: { disabled: boolean }) {
  const { shell } = useShell();
  const state = useActiveViewerState();
  return (
    <div className="zoom-control" aria-disabled={disabled} data-zoom-mode={state.zoomMode}>
      <ToolButton label="Zoom out" shortcut="Ctrl −" disabled={disabled} onClick={() => act.zoom(shell, "out")}>
        <MinusIcon />
      </ToolButton>
      <DropdownMenu.Root>
        <DropdownMenu.Trigger asChild disabled={disabled}>
          <button type="button" className="zoom-percent" aria-label="Zoom">
            {zoomPercent(state.zoom)}
          </button>
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content className="menu" sideOffset={6} align="center">
            {ZOOM_MODES.map((item) => (
              <DropdownMenu.Item
                key={item.mode}
                className={`menu-item${state.zoomMode === item.mode ? " bold" : ""}`}
                onSelect={() => act.setZoomMode(shell, item.mode)}
              >
                {item.label}
                {item.shortcut && <span className="menu-shortcut">{item.shortcut}</span>}
              </DropdownMenu.Item>
            ))}
            <DropdownMenu.Item className="menu-item" onSelect={() => act.setZoom(shell, 1)}>
              Actual size<span className="menu-shortcut">Ctrl 0</span>
            </DropdownMenu.Item>
            <DropdownMenu.Separator className="menu-separator" />
            {ZOOM_PRESETS.map((preset) => (
              <DropdownMenu.Item
                key={preset}
                className={`menu-item${isPresetActive(preset, state) ? " bold" : ""}`}
                onSelect={() => act.setZoom(shell, preset)}
              >
                {Math.round(preset * 100)} %
              </DropdownMenu.Item>
            ))}
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
      <ToolButton label="Zoom in" shortcut="Ctrl +" disabled={disabled} onClick={() => act.zoom(shell, "in")}>
        <PlusIcon />
      </ToolButton>
    </div>
  );
}
