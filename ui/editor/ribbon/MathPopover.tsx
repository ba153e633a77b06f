// The math editor: a popover (`math-pop`) holding a MathLive field, opened
// on a math span. Enter (or "Done") writes the TeX into the span, Escape
// (or "Cancel") puts the old TeX back, or removes a span made for it.

import { useEffect, useRef } from "react";
import { updateMathSpan } from "../richtext/mathSpan";

export interface MathEdit {
  span: HTMLElement;
  initial: string;
  isNew: boolean;
}

interface MathFieldLike extends HTMLElement {
  value: string;
}

let loading: Promise<unknown> | null = null;

/** MathLive is loaded the first time the editor opens. */
function loadMathLive(): Promise<unknown> {
  loading ??= import("mathlive").then((m) => {
    // Fonts come bundled through the style sheet; no sounds are played.
    m.MathfieldElement.fontsDirectory = null;
    m.MathfieldElement.soundsDirectory = null;
  });
  return loading;
}

export function MathPopover({ edit, onDone }: { edit: MathEdit; onDone(committed: boolean): void }) {
  const host = useRef<HTMLDivElement>(null);
  const field = useRef<MathFieldLike | null>(null);
  const done = useRef(onDone);
  done.current = onDone;

  const finish = (commit: boolean) => {
    const span = edit.span;
    if (commit) {
      const tex = field.current?.value ?? edit.initial;
      if (!tex.trim() && edit.isNew) span.remove();
      else updateMathSpan(span, tex);
    } else if (edit.isNew) span.remove();
    else updateMathSpan(span, edit.initial);
    done.current(commit);
  };
  const finishRef = useRef(finish);
  finishRef.current = finish;

  useEffect(() => {
    let gone = false;
    loadMathLive().then(() => {
      if (gone || !host.current) return;
      const mf = document.createElement("math-field") as MathFieldLike;
      mf.value = edit.initial;
      mf.addEventListener("keydown", (e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          e.stopPropagation();
          finishRef.current(true);
        } else if (e.key === "Escape") {
          e.preventDefault();
          e.stopPropagation();
          finishRef.current(false);
        }
      }, { capture: true });
      host.current.appendChild(mf);
      field.current = mf;
      mf.focus();
    }, () => finishRef.current(false));
    return () => {
      gone = true;
    };
  }, [edit]);

  const r = edit.span.getBoundingClientRect();
  return (
    <div className="math-pop" style={{ position: "fixed", left: Math.max(8, r.left), top: r.bottom + 6, zIndex: 2000000 }} onPointerDown={(e) => e.stopPropagation()}>
      <div ref={host} className="math-field-host" />
      <div className="math-pop-actions">
        <button type="button" onMouseDown={(e) => e.preventDefault()} onClick={() => finish(true)}>Done (Enter)</button>
        <button type="button" onMouseDown={(e) => e.preventDefault()} onClick={() => finish(false)}>Cancel (Esc)</button>
      </div>
      <p className="math-pop-hint">Type / to put one part over another. Tab moves between them. Enter finishes.</p>
    </div>
  );
}
