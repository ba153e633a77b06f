// A fold on the canvas: when open its background field, its members and its
// frame with the bar (toggle and grip), edges and corner; when collapsed
// only the mark. Presses on the grip, edges, corner and mark reach the
// editor through their `data-oid` and `data-handle`.

import { useState, type CSSProperties, type ReactNode } from "react";
import { GRID_LINES, RULED_LINES } from "./camera";
import type { Rect } from "./geometry/points";
import type { GroupObject } from "./model";

/** The fold's background field: the paper colour at `fill` with its pattern. */
export function foldPaper(f: Pick<GroupObject, "fill" | "paper">): CSSProperties {
  const fill = typeof f.fill === "number" && Number.isFinite(f.fill) ? Math.max(0, Math.min(1, f.fill)) : 0.88;
  const backgroundColor = `color-mix(in srgb, var(--paper, #fbfaf7) ${Math.round(fill * 100)}%, transparent)`;
  const paper = f.paper ?? "blank";
  if (paper === "lines") {
    return {
      backgroundColor,
      backgroundImage: RULED_LINES,
      backgroundSize: "100% 28px",
      backgroundPosition: "0 -8px",
    };
  }
  if (paper === "grid") {
    return {
      backgroundColor,
      backgroundImage: GRID_LINES,
      backgroundSize: "22px 22px",
      backgroundPosition: "8px -8px",
    };
  }
  if (paper === "dots") {
    return {
      backgroundColor,
      backgroundImage: "radial-gradient(circle, var(--canvas-dot) 1.2px, transparent 1.3px)",
      backgroundSize: "22px 22px",
      backgroundPosition: `${8 - 11}px ${-8 - 11}px`,
    };
  }
  return { backgroundColor };
}

interface Props {
  fold: GroupObject;
  /** The frame when open, the mark box when collapsed. */
  box: Rect;
  selected: boolean;
  empty: boolean;
  /** Resize edges and corner are shown (the fold alone selected with the select tool). */
  handles: boolean;
  onToggle(id: string): void;
  children?: ReactNode;
}

const at = (r: Rect): CSSProperties => ({ position: "absolute", left: r.x, top: r.y, width: r.w, height: r.h });

export function FoldView({ fold, box, selected, empty, handles, onToggle, children }: Props) {
  if (fold.collapsed) {
    return (
      <div className="fold-layer" style={{ zIndex: 2 + fold.z }}>
        <div className={`fold collapsed${selected ? " selected" : ""}`} data-oid={fold.id} style={at(box)}>
          <button
            type="button"
            className="fold-mark"
            data-handle="mark"
            title="Collapsed note — click to expand, drag to move"
            onKeyDown={(e) => {
              if (e.key === "Enter" || e.key === " ") {
                e.preventDefault();
                onToggle(fold.id);
              }
            }}
          >
            <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
              <path d="M4 1.5h5.5L13 5v9.5H4z M9.5 1.5V5H13" fill="none" stroke="currentColor" strokeWidth="1.2" />
            </svg>
          </button>
        </div>
      </div>
    );
  }
  return (
    <div className="fold-layer" style={{ zIndex: 2 + fold.z }}>
      <div className="fold-field" data-oid={fold.id} style={{ ...at(box), ...foldPaper(fold) }} />
      {children}
      <div className={`fold${selected ? " selected" : ""}${empty ? " empty" : ""}`} data-oid={fold.id} style={at(box)}>
        <div className="fold-bar">
          <button type="button" className="fold-toggle" title="Collapse note" onClick={() => onToggle(fold.id)}>
            ▾
          </button>
          <div className="fold-grip" title="Move note" />
        </div>
        {handles && (
          <>
            <div className="edge w" data-handle="w" />
            <div className="edge e" data-handle="e" />
            <div className="edge s" data-handle="s" />
            <div className="fold-corner se" data-handle="se" title="Resize" />
          </>
        )}
        {empty && <div className="fold-hint">Draw or type inside</div>}
      </div>
    </div>
  );
}

const PAPERS = ["blank", "dots", "lines", "grid"] as const;

/** The fold menu's header: paper buttons and the background slider. */
export function FoldMenuHeader({
  paper,
  fill,
  onPaper,
  onFill,
}: {
  paper: string;
  fill: number;
  onPaper(p: string): void;
  onFill(f: number): void;
}) {
  const [current, setCurrent] = useState(paper);
  const [value, setValue] = useState(Math.round(fill * 100));
  return (
    <div className="fold-menu-header">
      <div className="fold-papers" role="group" aria-label="Fold background">
        {PAPERS.map((name) => (
          <button
            key={name}
            type="button"
            title={name[0].toUpperCase() + name.slice(1)}
            aria-pressed={current === name}
            className={current === name ? "on" : undefined}
            onClick={() => {
              setCurrent(name);
              onPaper(name);
            }}
          >
            <span className={`paper-swatch ps-${name}`} />
          </button>
        ))}
      </div>
      <label className="menu-slider">
        Background
        <input
          type="range"
          min={0}
          max={100}
          value={value}
          onChange={(e) => {
            const v = Number(e.target.value);
            setValue(v);
            onFill(v / 100);
          }}
        />
      </label>
    </div>
  );
}
