// Key names and the decision of what a key-down does, apart from the DOM.

export interface KeyInput {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
  readonly shiftKey: boolean;
}

/** Where the key event comes from. */
export type KeyOrigin = "dialog" | "editable" | "page";

/** A shortcut handler answers false when it did not handle the key (its default then stays). */
export type ShortcutHandler = (origin: KeyOrigin) => boolean | void;
export type ShortcutTable = Readonly<Record<string, ShortcutHandler>>;

/** "Ctrl" (Ctrl or Meta), "Alt", "Shift", then the key, joined with "+": "Ctrl+Shift+S". */
export function keyName(event: KeyInput): string {
  let key = event.key === "+" ? "=" : event.key;
  if (key.length === 1) key = key.toUpperCase();
  const parts: string[] = [];
  if (event.ctrlKey || event.metaKey) parts.push("Ctrl");
  if (event.altKey) parts.push("Alt");
  if (event.shiftKey) parts.push("Shift");
  parts.push(key);
  return parts.join("+");
}

// The browser reloads or opens panels on these; they must never do so inside the program.
const RESERVED = new Set(["Ctrl+R", "Ctrl+L", "Ctrl+Shift+R", "Ctrl+Shift+L"]);

const EDITING_KEYS = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Delete", "Backspace", "Home", "End"]);
const EDITING_CTRL = new Set(["Ctrl+A", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V"]);

function baseKey(name: string): string {
  // The key itself may be "=" or "-" but never contains "+" after keyName.
  return name.slice(name.lastIndexOf("+") + 1);
}

export function isEditingKey(name: string): boolean {
  return EDITING_KEYS.has(baseKey(name)) || EDITING_CTRL.has(name);
}

export interface KeyDecision {
  /** The handler to run, if any. */
  readonly handler: ShortcutHandler | null;
  /** Suppress the default even when no handler runs. */
  readonly suppress: boolean;
}

const NOTHING: KeyDecision = { handler: null, suppress: false };

export function decideKey(name: string, origin: KeyOrigin, table: ShortcutTable): KeyDecision {
  if (origin === "dialog") return { handler: null, suppress: RESERVED.has(name) };
  if (origin === "editable") {
    if (isEditingKey(name)) return NOTHING;
    if (RESERVED.has(name)) return { handler: null, suppress: true };
  }
  const handler = table[name] ?? table[name.replace("Shift+", "")] ?? null;
  return { handler, suppress: false };
}

/** Runs the decision; answers whether the key's default action must be suppressed. */
export function runKey(name: string, origin: KeyOrigin, table: ShortcutTable): boolean {
  const { handler, suppress } = decideKey(name, origin, table);
  if (!handler) return suppress;
  return handler(origin) !== false;
}
