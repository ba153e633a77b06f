// Which application-wide action a key or an extra mouse button asks for.
// The frame gathers the page's state; this decides.

import { comboOfKey, type KeyBindings } from "../keys/keyBindings";

export type AppActionId = "searchAll" | "ask" | "quickAsk" | "analyze" | "back" | "forward";

export interface PageState {
  fullscreen: boolean;
  /** The focus is in a text input, text area, list box or editable text. */
  focusInField: boolean;
  /** A dialog backdrop, menu, pop-over or math pop-up is on the page. */
  popupShown: boolean;
  /** A dialog backdrop is on the page. */
  backdropShown: boolean;
  /** A notebook screen is on the page. */
  notebookShown: boolean;
}

export type KeyDecision =
  | { kind: "none" }
  | { kind: "toggleFullscreen" }
  /** Leaves full screen; the event goes to no other handler. */
  | { kind: "leaveFullscreen" }
  | { kind: "shortcuts" }
  | { kind: "action"; id: AppActionId };

export interface KeyInfo {
  key: string;
  code?: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
  repeat: boolean;
}

const NONE: KeyDecision = { kind: "none" };

function noModifier(e: KeyInfo): boolean {
  return !e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey;
}

/** The app action a combination runs, leaving note and canvas keys to an open notebook. */
export function appActionFor(combo: string | null, page: PageState, bindings: KeyBindings): AppActionId | null {
  if (!combo) return null;
  if (page.notebookShown && bindings.actionsFor(combo, ["note", "canvas"]).length > 0) return null;
  const first = bindings.actionsFor(combo, ["app"])[0];
  return (first as AppActionId | undefined) ?? null;
}

export function routeAppKey(e: KeyInfo, page: PageState, bindings: KeyBindings): KeyDecision {
  if (e.key === "F11" && noModifier(e) && !e.repeat && !page.focusInField) return { kind: "toggleFullscreen" };
  if (e.key === "Escape" && noModifier(e) && !e.repeat && page.fullscreen && !page.focusInField && !page.popupShown)
    return { kind: "leaveFullscreen" };
  // "?" is typed with Shift on most layouts; Shift alone does not count against it.
  if (e.key === "?" && !e.ctrlKey && !e.altKey && !e.metaKey && !page.focusInField && !page.backdropShown)
    return { kind: "shortcuts" };
  if (bindings.isCapturing()) return NONE;
  const id = appActionFor(comboOfKey(e), page, bindings);
  if (!id) return NONE;
  if (id === "analyze" && e.repeat) return NONE;
  return { kind: "action", id };
}
