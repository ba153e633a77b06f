// The shell's keys and the extra mouse buttons: the note layer on every key,
// the canvas layer while a note is open, and Mouse4/Mouse5 kept from the
// webview's own back and forward.

import { useEffect, useRef, type MutableRefObject } from "react";
import { keyBindings } from "../app/keys/keyBindings";
import { canvasKeyCommand, mouseString, noteKeyCommand, type FocusKind } from "../editor/keys";
import { isTool, type Tool } from "./ribbon/tabs";

export function focusKind(): FocusKind {
  const el = document.activeElement as HTMLElement | null;
  if (!el || el === document.body) return "body";
  const field = /^(INPUT|TEXTAREA|SELECT)$/.test(el.tagName);
  if (el.closest(".canvas-wrap") && !el.isContentEditable && !field) return "wrap";
  if (field || el.getAttribute("role") === "listbox") return "input";
  if (el.isContentEditable) return "editable";
  return "other";
}

/** Pushes an entry of our own, so the webview's back navigation never leaves the page. */
function pushGuardEntry(): void {
  try {
    window.history.pushState({ owThumb: true }, "");
  } catch {
    // A page without history keeps working without the guard entry.
  }
}

export function useShellInput(
  actions: MutableRefObject<Record<string, () => void>>,
  chooseTool: (tool: Tool) => void,
  noteOpen: () => boolean,
): void {
  const latest = useRef({ chooseTool, noteOpen });
  latest.current = { chooseTool, noteOpen };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const noteAction = noteKeyCommand(e, keyBindings);
      if (noteAction && actions.current[noteAction]) {
        e.preventDefault();
        actions.current[noteAction]();
        return;
      }
      const id = canvasKeyCommand(e, keyBindings, {
        handled: e.defaultPrevented,
        modalOpen: document.querySelector(".modal-backdrop, .math-pop") !== null,
        noteOpen: latest.current.noteOpen(),
        selectedCount: document.querySelectorAll(".canvas-wrap .selected").length,
        focus: focusKind(),
      });
      if (!id) return;
      if (id.startsWith("tool.")) {
        const tool = id.slice(5);
        if (isTool(tool)) {
          e.preventDefault();
          latest.current.chooseTool(tool);
        }
        return;
      }
      const run = actions.current[id];
      if (run) {
        e.preventDefault();
        run();
      }
    };
    const onDown = (e: MouseEvent) => {
      const combo = mouseString(e);
      if (!combo) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      if (keyBindings.isCapturing()) return;
      const id = keyBindings.actionsFor(combo, ["note", "canvas"])[0];
      if (id && actions.current[id]) actions.current[id]();
    };
    const swallow = (e: MouseEvent) => {
      if (e.button < 3) return;
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    pushGuardEntry();
    window.addEventListener("keydown", onKey);
    window.addEventListener("mousedown", onDown, true);
    window.addEventListener("mouseup", swallow, true);
    window.addEventListener("auxclick", swallow, true);
    window.addEventListener("popstate", pushGuardEntry);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onDown, true);
      window.removeEventListener("mouseup", swallow, true);
      window.removeEventListener("auxclick", swallow, true);
      window.removeEventListener("popstate", pushGuardEntry);
    };
  }, [actions]);
}
