// The bindings editor of the settings' Controls tab. While an action waits for
// its new combination, the editor hears keys and mouse buttons before anyone
// else and swallows them, so capturing never runs an action.

import { useEffect, useRef, useState } from "react";
import { ACTION_GROUPS, ACTIONS, actionById, comboOfKey, comboOfMouse, displayCombo, keyBindings } from "./keyBindings";
import { useBindings } from "./useBindings";

/** The capturing flag stays set this long after a capture, so the releasing key runs nothing. */
export const CAPTURE_RELEASE_MS = 250;

let captureCount = 0;

export function ControlsEditor({ onToast }: { onToast: (message: string) => void }) {
  const bindings = useBindings();
  const [capturing, setCapturing] = useState<string | null>(null);
  const toast = useRef(onToast);
  toast.current = onToast;

  useEffect(() => {
    if (!capturing) return;
    const mine = ++captureCount;
    keyBindings.setCapturing(true);
    const end = () => setCapturing(null);
    const assign = (combo: string) => {
      const lost = keyBindings.bindCombo(capturing, combo);
      if (lost.length > 0) {
        const labels = lost.map((id) => actionById(id)?.label ?? id).join(", ");
        toast.current(displayCombo(combo) + " moved from " + labels + ".");
      }
      end();
    };
    const swallow = (e: Event) => {
      e.preventDefault();
      e.stopPropagation();
      e.stopImmediatePropagation();
    };
    const onKey = (e: KeyboardEvent) => {
      swallow(e);
      if (e.key === "Escape" && !e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey) {
        end();
        return;
      }
      const combo = comboOfKey(e);
      if (combo) assign(combo);
    };
    const onMouseDown = (e: MouseEvent) => {
      if (e.button >= 3) {
        swallow(e);
        const combo = comboOfMouse(e);
        if (combo) assign(combo);
        return;
      }
      if (e.target instanceof Element && e.target.closest(".controls-add")) return;
      end();
    };
    const onMouseUp = (e: MouseEvent) => {
      if (e.button >= 3) swallow(e);
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", onMouseDown, true);
    window.addEventListener("mouseup", onMouseUp, true);
    window.addEventListener("auxclick", onMouseUp, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", onMouseDown, true);
      window.removeEventListener("mouseup", onMouseUp, true);
      window.removeEventListener("auxclick", onMouseUp, true);
      setTimeout(() => {
        if (captureCount === mine) keyBindings.setCapturing(false);
      }, CAPTURE_RELEASE_MS);
    };
  }, [capturing]);

  return (
    <div className="controls-editor">
      {ACTION_GROUPS.map((group) => (
        <section key={group} className="controls-group">
          <h3>{group}</h3>
          {ACTIONS.filter((a) => a.group === group).map((a) => (
            <div key={a.id} className="controls-row" data-action={a.id}>
              <span className="controls-chips">
                {(bindings[a.id] ?? []).map((c) => (
                  <span key={c} className="chip">
                    {displayCombo(c)}
                    <button
                      type="button"
                      className="chip-remove"
                      title="Remove"
                      aria-label={"Remove " + displayCombo(c) + " from " + a.label}
                      onClick={() => keyBindings.unbindCombo(a.id, c)}
                    >
                      ×
                    </button>
                  </span>
                ))}
                <button
                  type="button"
                  className={capturing === a.id ? "controls-add active" : "controls-add"}
                  onClick={() => setCapturing((c) => (c === a.id ? null : a.id))}
                >
                  {capturing === a.id ? "Press a key or mouse button…" : "+ Add"}
                </button>
              </span>
              <span className="controls-label">{a.label}</span>
            </div>
          ))}
        </section>
      ))}
      <button type="button" className="btn" onClick={() => keyBindings.resetBindings()}>
        Reset all to defaults
      </button>
    </div>
  );
}
