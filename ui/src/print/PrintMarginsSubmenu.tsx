import { DropdownMenu } from "radix-ui";
import type { Store } from "../state/store";
import { useStore } from "../state/useStore";
import { MARGIN_CHOICES, marginLabel, type PrintSettings } from "./printSettings";

/** "Print margins" of the More menu: one check item per offered margin. */
export function PrintMarginsSubmenu({ settings }: { settings: Store<PrintSettings> }) {
  const { marginIn } = useStore(settings);
  return (
    <DropdownMenu.Sub>
      <DropdownMenu.SubTrigger className="menu-item">
        Print margins<span className="menu-arrow">›</span>
      </DropdownMenu.SubTrigger>
      <DropdownMenu.Portal>
        <DropdownMenu.SubContent className="menu" sideOffset={2}>
          {MARGIN_CHOICES.map((value) => (
            <DropdownMenu.CheckboxItem
              key={value}
              className="menu-item"
              checked={marginIn === value}
              onCheckedChange={() => settings.set({ marginIn: value })}
            >
              <DropdownMenu.ItemIndicator className="menu-check">✓</DropdownMenu.ItemIndicator>
              {marginLabel(value)}
            </DropdownMenu.CheckboxItem>
          ))}
        </DropdownMenu.SubContent>
      </DropdownMenu.Portal>
    </DropdownMenu.Sub>
  );
}
