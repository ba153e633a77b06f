// Application-wide keys and extra mouse buttons, and the full-screen flag.

import { useCallback, useEffect, useRef, useState } from "react";
import type { AppWindow } from "../framework";
import { comboOfMouse, keyBindings } from "../keys/keyBindings";
import { appActionFor, routeAppKey, type AppActionId, type PageState } from "./keyRouting";

const FIELD_SELECTOR = "input, textarea, select, [role='listbox'], [contenteditable=''], [contenteditable='true']";

function focusInField(): boolean {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement)) return false;
  return active.isContentEditable || active.matches(FIELD_SELECTOR);
}

function pageState(fullscreen: boolean): PageState {
  return {
    fullscreen,
    focusInField: focusInField(),
    popupShown: document.querySelector(".modal-backdrop, .menu, .popover, .math-pop") !== null,
    backdropShown: document.querySelector(".modal-backdrop") !== null,
    notebookShown: document.querySelector(".notebook") !== null,
  };
}

/** The frame's own full-screen flag: read from the window, set at once on a toggle. */
export function useFullscreen(win: AppWindow): {
  fullscreen: boolean;
  toggle: () => void;
  reread: () => void;
} {
  const [fullscreen, setFullscreen] = useState(false);
  const live = useRef(true);
  const flag = useRef(false);
  const set = (value: boolean) => {
    flag.current = value;
    if (live.current) setFullscreen(value);
  };
  const reread = useCallback(() => {
    win.isFullscreen().then(set, () => undefined);
  }, [win]);

  useEffect(() => {
    live.current = true;
    reread();
    return () => {
      live.current = false;
    };
  }, [reread]);

  const toggle = useCallback(() => {
    const wanted = !flag.current;
    set(wanted);
    win.setFullscreen(wanted).then(
      () => reread(),
      () => set(!wanted),
    );
  }, [win, reread]);

  return { fullscreen, toggle, reread };
}

export interface AppInputHandlers {
  fullscreen: boolean;
  toggleFullscreen: () => void;
  openShortcuts: () => void;
  runAction: (id: AppActionId, fromMouse: boolean) => void;
}

export function useAppInput(handlers: AppInputHandlers): void {
  const current = useRef(handlers);
  current.current = handlers;

  useEffect(() => {
    // Seen before the page's own handlers, so leaving full screen with Escape
    // can keep the key from them.
    const onKey = (e: KeyboardEvent) => {
      const h = current.current;
      const decision = routeAppKey(e, pageState(h.fullscreen), keyBindings);
      switch (decision.kind) {
        case "none":
          return;
        case "toggleFullscreen":
          e.preventDefault();
          h.toggleFullscreen();
          return;
        case "leaveFullscreen":
          e.preventDefault();
          e.stopImmediatePropagation();
          h.toggleFullscreen();
          return;
        case "shortcuts":
          e.preventDefault();
          h.openShortcuts();
          return;
        case "action":
          e.preventDefault();
          h.runAction(decision.id, false);
      }
    };
    // Extra buttons would make the webview navigate; the page keeps them.
    const cancelExtra = (e: MouseEvent) => {
      if (e.button >= 3) e.preventDefault();
    };
    const onUp = (e: MouseEvent) => {
      const combo = comboOfMouse(e);
      if (!combo) return;
      e.preventDefault();
      if (keyBindings.isCapturing()) return;
      const id = appActionFor(combo, pageState(current.current.fullscreen), keyBindings);
      if (id) current.current.runAction(id, true);
    };
    document.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", cancelExtra, true);
    window.addEventListener("auxclick", cancelExtra, true);
    window.addEventListener("mouseup", onUp, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", cancelExtra, true);
      window.removeEventListener("auxclick", cancelExtra, true);
      window.removeEventListener("mouseup", onUp, true);
    };
  }, []);
}
