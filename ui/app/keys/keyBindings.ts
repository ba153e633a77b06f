import { sendWindowEvent } from "../windowEvents";
// The rebindable actions, their default keys and mouse buttons, and the
// user's changes to them. Bindings live in the webview's storage only; the
// backend never sees them. The frame runs the "app" actions; the notebook
// shell and the canvas editor run "note" and "canvas" actions through
// `actionsFor`.

export type Layer = "app" | "note" | "canvas";
export type ActionGroup = "Note" | "App" | "Tools";

export interface ActionDef {
  readonly id: string;
  readonly label: string;
  readonly group: ActionGroup;
  readonly layer: Layer;
  readonly defaults: readonly string[];
}

function action(id: string, label: string, group: ActionGroup, layer: Layer, ...defaults: string[]): ActionDef {
  return { id, label, group, layer, defaults };
}

export const ACTIONS: readonly ActionDef[] = [
  action("save", "Save", "Note", "note", "Ctrl+S"),
  action("undo", "Undo", "Note", "note", "Ctrl+Z", "Mouse4"),
  action("redo", "Redo", "Note", "note", "Ctrl+Y", "Ctrl+Shift+Z", "Mouse5"),
  action("find", "Find in note", "Note", "note", "Ctrl+F"),
  action("newNote", "New note", "Note", "note", "Ctrl+N"),
  action("math", "Insert math", "Note", "note", "Ctrl+M"),
  action("rename", "Rename note", "Note", "note", "F2"),
  action("searchAll", "Search everywhere", "App", "app", "Ctrl+Shift+F"),
  action("ask", "Study menu (Ask, Quiz me, AI)", "App", "app", "Ctrl+J"),
  action("quickAsk", "Quick ask field", "App", "app", "Ctrl+K"),
  action("analyze", "Analyze", "App", "app", "Ctrl+Shift+A"),
  action("back", "Back", "App", "app", "Alt+ArrowLeft", "Mouse4"),
  action("forward", "Forward", "App", "app", "Alt+ArrowRight", "Mouse5"),
  action("tool.select", "Select", "Tools", "canvas", "V"),
  action("tool.lasso", "Lasso", "Tools", "canvas", "S"),
  action("tool.pen", "Pen", "Tools", "canvas", "P"),
  action("tool.highlighter", "Marker", "Tools", "canvas", "H"),
  action("tool.smart", "Smart ink", "Tools", "canvas", "G"),
  action("tool.eraser", "Eraser", "Tools", "canvas", "E"),
  action("tool.line", "Line", "Tools", "canvas", "L"),
  action("tool.arrow", "Arrow", "Tools", "canvas", "A"),
  action("tool.rect", "Rectangle", "Tools", "canvas", "R"),
  action("tool.ellipse", "Ellipse", "Tools", "canvas", "O"),
  action("width.down", "Thinner stroke", "Tools", "canvas", "[", "Alt+F"),
  action("width.up", "Thicker stroke", "Tools", "canvas", "]", "Alt+G"),
  action("eraser.mode", "Eraser: area / whole stroke", "Tools", "canvas", "Shift+E"),
];

/** Groups in the order of their first row. */
export const ACTION_GROUPS: readonly ActionGroup[] = ["Note", "App", "Tools"];

/** The fixed overview rows of the shortcuts sheet; not rebindable. */
export const FIXED_OVERVIEW: readonly { group: string; keys: string; action: string }[] = [
  { group: "Editing", keys: "Ctrl+C / X / V", action: "Copy / cut / paste" },
  { group: "Editing", keys: "Del", action: "Delete selection" },
  { group: "Editing", keys: "Ctrl+-", action: "Strikethrough (in text)" },
  { group: "Editing", keys: "Ctrl+= / Ctrl+Shift+=", action: "Subscript / superscript" },
  { group: "Editing", keys: "Ctrl+Space", action: "Clear formatting" },
  { group: "Editing", keys: "Shift", action: "Straight ink, constrained shapes" },
  { group: "View", keys: "Ctrl+scroll", action: "Zoom" },
  { group: "View", keys: "Ctrl+0", action: "Zoom to 100%" },
  { group: "View", keys: "Space+drag", action: "Pan" },
  { group: "View", keys: "F11", action: "Full screen" },
  { group: "View", keys: "Esc", action: "Select tool / leave full screen" },
  { group: "View", keys: "?", action: "This overview" },
  { group: "PDF pages", keys: "Shift+click", action: "Pick images on the page" },
  { group: "PDF pages", keys: "Shift+drag", action: "Reorder joined pages" },
  { group: "PDF pages", keys: "Right-click", action: "Page menu (drop, separate, lock)" },
];

export const CONTROLS_STORAGE_KEY = "tn.controls.v1";

/** Action id to its combinations, in the order they were added. */
export type Bindings = Record<string, string[]>;

const byId = new Map(ACTIONS.map((a) => [a.id, a]));

export function actionById(id: string): ActionDef | undefined {
  return byId.get(id);
}

/** App actions sit on one side, note and canvas actions on the other. */
function sideOf(layer: Layer): "app" | "document" {
  return layer === "app" ? "app" : "document";
}

export function defaultBindings(): Bindings {
  const map: Bindings = {};
  for (const a of ACTIONS) map[a.id] = [...a.defaults];
  return map;
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((c, i) => c === b[i]);
}

interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface KeyBindingsDeps {
  storage(): StorageLike | undefined;
  /** Tells every view that the bindings changed. */
  announce(): void;
}

export interface KeyBindings {
  currentBindings(): Bindings;
  saveBindings(map: Bindings): void;
  bindCombo(id: string, combo: string): string[];
  unbindCombo(id: string, combo: string): void;
  resetBindings(id?: string): void;
  actionsFor(combo: string, layers?: readonly Layer[]): string[];
  isCapturing(): boolean;
  setCapturing(on: boolean): void;
}

export function createKeyBindings(deps: KeyBindingsDeps): KeyBindings {
  let kept: Bindings | null = null;
  let capturing = false;

  function load(): Bindings {
    const map = defaultBindings();
    let stored: unknown;
    try {
      const text = deps.storage()?.getItem(CONTROLS_STORAGE_KEY);
      if (text) stored = JSON.parse(text);
    } catch {
      return map;
    }
    if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return map;
    for (const [id, value] of Object.entries(stored as Record<string, unknown>)) {
      if (!byId.has(id) || !Array.isArray(value)) continue;
      map[id] = value.filter((c): c is string => typeof c === "string" && c.length > 0);
    }
    return map;
  }

  function currentBindings(): Bindings {
    if (!kept) kept = load();
    return kept;
  }

  function write(map: Bindings): void {
    const differing: Bindings = {};
    for (const a of ACTIONS) {
      const list = map[a.id] ?? [];
      if (!sameList(list, a.defaults)) differing[a.id] = [...list];
    }
    try {
      const storage = deps.storage();
      if (!storage) return;
      if (Object.keys(differing).length === 0) storage.removeItem(CONTROLS_STORAGE_KEY);
      else storage.setItem(CONTROLS_STORAGE_KEY, JSON.stringify(differing));
    } catch {
      // Storage refused: the change holds for this run only.
    }
  }

  function saveBindings(map: Bindings): void {
    kept = map;
    write(map);
    deps.announce();
  }

  function cloneCurrent(): Bindings {
    const map: Bindings = {};
    for (const [id, list] of Object.entries(currentBindings())) map[id] = [...list];
    return map;
  }

  function bindCombo(id: string, combo: string): string[] {
    const target = byId.get(id);
    if (!target) return [];
    const map = cloneCurrent();
    const lost: string[] = [];
    for (const a of ACTIONS) {
      if (a.id === id || sideOf(a.layer) !== sideOf(target.layer)) continue;
      const list = map[a.id] ?? [];
      if (list.includes(combo)) {
        map[a.id] = list.filter((c) => c !== combo);
        lost.push(a.id);
      }
    }
    const own = map[id] ?? [];
    if (!own.includes(combo)) map[id] = [...own, combo];
    saveBindings(map);
    return lost;
  }

  function unbindCombo(id: string, combo: string): void {
    const map = cloneCurrent();
    map[id] = (map[id] ?? []).filter((c) => c !== combo);
    saveBindings(map);
  }

  function resetBindings(id?: string): void {
    if (id === undefined) {
      saveBindings(defaultBindings());
      return;
    }
    const a = byId.get(id);
    if (!a) return;
    const map = cloneCurrent();
    map[id] = [...a.defaults];
    saveBindings(map);
  }

  function actionsFor(combo: string, layers?: readonly Layer[]): string[] {
    if (!combo) return [];
    const map = currentBindings();
    return ACTIONS.filter((a) => (!layers || layers.includes(a.layer)) && (map[a.id] ?? []).includes(combo)).map(
      (a) => a.id,
    );
  }

  return {
    currentBindings,
    saveBindings,
    bindCombo,
    unbindCombo,
    resetBindings,
    actionsFor,
    isCapturing: () => capturing,
    setCapturing: (on) => {
      capturing = on;
    },
  };
}

export const keyBindings: KeyBindings = createKeyBindings({
  storage: () => (typeof localStorage === "undefined" ? undefined : localStorage),
  announce: () => {
    if (typeof window !== "undefined") sendWindowEvent("tessarine-controls-changed");
  },
});

// ---- combinations -----------------------------------------------------------

const NOT_A_KEY = new Set([
  "Control",
  "Shift",
  "Alt",
  "Meta",
  "AltGraph",
  "CapsLock",
  "OS",
  "Fn",
  "Hyper",
  "Super",
  "Dead",
  "Unidentified",
]);

interface Modifiers {
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

function modifierPrefix(e: Modifiers): string {
  return (
    (e.ctrlKey ? "Ctrl+" : "") + (e.altKey ? "Alt+" : "") + (e.shiftKey ? "Shift+" : "") + (e.metaKey ? "Win+" : "")
  );
}

export function comboOfKey(e: Modifiers & { key: string; code?: string }): string | null {
  if (NOT_A_KEY.has(e.key)) return null;
  let name: string;
  // With Ctrl held, layouts disagree about what Minus and Equal produce;
  // the physical key decides so the strike and sub/superscript keys work everywhere.
  if (e.ctrlKey && e.code === "Minus") name = "-";
  else if (e.ctrlKey && e.code === "Equal") name = "=";
  else if (e.key === " ") name = "Space";
  else if ([...e.key].length === 1) name = e.key.toUpperCase();
  else name = e.key;
  return modifierPrefix(e) + name;
}

export function comboOfMouse(e: Modifiers & { button: number }): string | null {
  if (e.button < 3) return null;
  return modifierPrefix(e) + "Mouse" + (e.button + 1);
}

const KEY_DISPLAY: Record<string, string> = {
  ArrowLeft: "←",
  ArrowRight: "→",
  ArrowUp: "↑",
  ArrowDown: "↓",
  Mouse4: "Mouse back",
  Mouse5: "Mouse forward",
  Escape: "Esc",
  Delete: "Del",
};

export function displayCombo(combo: string): string {
  let parts: string[];
  if (combo.endsWith("++")) parts = [...combo.slice(0, -2).split("+").filter(Boolean), "+"];
  else if (combo === "+") parts = ["+"];
  else parts = combo.split("+");
  const key = parts[parts.length - 1];
  let shown = KEY_DISPLAY[key];
  if (shown === undefined) shown = /^Mouse\d+$/.test(key) ? "Mouse " + key.slice(5) : key;
  parts[parts.length - 1] = shown;
  return parts.join("+");
}
