// One row of the checklist: grip, checkbox (or a dot for a note), a text box
// that grows with its text, and the delete button with its eraser stroke.

import { useLayoutEffect, useRef, type CSSProperties, type PointerEvent as ReactPointerEvent } from "react";

import { strings } from "../app/strings";
import { eraserPoints, type ChecklistItem } from "./checklistModel";

export interface Erasing {
  points: [number, number][];
  width: number;
  height: number;
  fold: boolean;
}

/** How a row is moved while another (or this one) is being dragged. */
export type LiftShift = { lifted: boolean; offset: number } | null;

export interface ChecklistRowProps {
  item: ChecklistItem;
  shift: LiftShift;
  erasing: Erasing | null;
  onText: (text: string) => void;
  onToggle: () => void;
  onMove: (step: -1 | 1) => void;
  onLeaveBlank: () => void;
  onEnter: () => void;
  /** The eraser's shape over the text, or null when the text cannot be measured. */
  onDelete: (shape: { points: [number, number][]; width: number; height: number } | null) => void;
  onGripDown: (e: ReactPointerEvent<HTMLElement>) => void;
  onGripMove: (e: ReactPointerEvent<HTMLElement>) => void;
  onGripUp: () => void;
}

export function ChecklistRow(props: ChecklistRowProps) {
  const { item, shift, erasing } = props;
  const text = useRef<HTMLTextAreaElement>(null);
  const row = useRef<HTMLLIElement>(null);
  const foldFrom = useRef<number | null>(null);

  // One row high, growing with the text.
  useLayoutEffect(() => {
    const box = text.current;
    if (!box) return;
    box.style.height = "auto";
    if (box.scrollHeight > 0) box.style.height = box.scrollHeight + "px";
  }, [item.text]);

  if (erasing?.fold && foldFrom.current === null) foldFrom.current = row.current?.offsetHeight ?? 0;

  const style: CSSProperties = {};
  if (shift) {
    style.transform = `translateY(${shift.offset}px)`;
    if (!shift.lifted) style.transition = "transform 0.12s ease";
  }
  if (erasing?.fold) style.maxHeight = foldFrom.current ?? undefined;

  const classes = [
    "cl-row",
    item.note ? "note" : "task",
    item.done && !item.note ? "done" : "",
    shift?.lifted ? "lifted" : "",
    erasing?.fold ? "folding" : "",
  ]
    .filter(Boolean)
    .join(" ");

  function measure() {
    const box = text.current;
    if (!box || box.offsetWidth <= 0 || box.offsetHeight <= 0) return null;
    const width = box.offsetWidth;
    const height = box.offsetHeight;
    return { points: eraserPoints(width, height), width, height };
  }

  return (
    <li ref={row} className={classes} style={style} data-id={item.id}>
      <span
        className="cl-grip"
        title={strings.checklistGrip}
        aria-label={strings.checklistGripLabel}
        role="button"
        onPointerDown={props.onGripDown}
        onPointerMove={props.onGripMove}
        onPointerUp={props.onGripUp}
        onPointerCancel={props.onGripUp}
      >
        ⋮⋮
      </span>
      {item.note ? (
        <span className="cl-dot" aria-hidden="true" />
      ) : (
        <button
          type="button"
          className={item.done ? "cl-check checked" : "cl-check"}
          role="checkbox"
          aria-checked={item.done}
          aria-label={item.done ? strings.checklistMarkOpen : strings.checklistMarkDone}
          title={item.done ? strings.checklistMarkOpen : strings.checklistMarkDone}
          onClick={props.onToggle}
        />
      )}
      <span className="cl-text-wrap">
        <textarea
          ref={text}
          className="cl-text"
          rows={1}
          data-id={item.id}
          value={item.text}
          onChange={(e) => props.onText(e.target.value)}
          onBlur={(e) => {
            if (!e.target.value.trim()) props.onLeaveBlank();
          }}
          onKeyDown={(e) => {
            if (e.altKey && (e.key === "ArrowUp" || e.key === "ArrowDown")) {
              e.preventDefault();
              props.onMove(e.key === "ArrowUp" ? -1 : 1);
            } else if (e.key === "Enter" && !e.shiftKey) {
              e.preventDefault();
              props.onEnter();
            }
          }}
        />
        {erasing ? (
          <svg className="cl-eraser" width={erasing.width} height={erasing.height} aria-hidden="true">
            <polyline
              points={erasing.points.map(([x, y]) => `${x},${y}`).join(" ")}
              pathLength={1}
              strokeWidth={Math.max(12, erasing.height * 0.7)}
            />
          </svg>
        ) : null}
      </span>
      <button
        type="button"
        className="cl-delete"
        title={strings.checklistDelete}
        aria-label={strings.checklistDelete}
        onClick={() => props.onDelete(measure())}
      >
        ×
      </button>
    </li>
  );
}
