// One drawing object on the canvas: an outer box placed at the item's
// extent with an SVG inside, redrawn only when the object or its marks change.

import { memo, type PointerEvent as ReactPointerEvent } from "react";
import { arrowParts, CTRL_POINTS } from "./geometry/arrow";
import { elementExtent, strokeRuns } from "./geometry/bounds";
import {
  centerLinePath,
  fullPressureWidth,
  highlighterOutline,
  polygonPath,
  pressureOutline,
  arrowShaftPath,
} from "./geometry/outline";
import type { Pt } from "./geometry/points";
import type { ArrowItem, DrawingObject, ShapeItem, StrokeItem } from "./model";
import { pagePaint } from "./tools/drawPrefs";

export function StrokeShape({ item, hit }: { item: StrokeItem; hit: boolean }) {
  if (item.highlighter) {
    const d = highlighterOutline(strokeRuns(item), item.width);
    if (d)
      return (
        <path
          className="hl-ink"
          d={d}
          style={{ ["--hl" as string]: item.color, ["--hl-a" as string]: String(item.opacity ?? 0.4) }}
        />
      );
    return (
      <path
        d={centerLinePath(item.points)}
        fill="none"
        stroke="currentColor"
        strokeWidth={item.width}
        strokeLinecap="butt"
        strokeLinejoin="round"
      />
    );
  }
  const pr = item.pressure;
  if (pr && pr.length === item.points.length && item.points.length >= 2) {
    const poly = pressureOutline(item.points, pr, item.width);
    if (poly.length >= 3) {
      return (
        <>
          {hit && (
            <path
              d={centerLinePath(item.points)}
              fill="none"
              stroke="transparent"
              strokeWidth={Math.max(16, fullPressureWidth(item.width, pr) + 10)}
              strokeLinecap="round"
              strokeLinejoin="round"
            />
          )}
          <path d={polygonPath(poly)} fill="currentColor" stroke="none" />
        </>
      );
    }
  }
  const d = centerLinePath(item.points);
  return (
    <>
      {hit && (
        <path
          d={d}
          fill="none"
          stroke="transparent"
          strokeWidth={Math.max(16, item.width + 10)}
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      )}
      <path
        d={d}
        fill="none"
        stroke="currentColor"
        strokeWidth={item.width}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </>
  );
}

export function ShapeShape({ item }: { item: ShapeItem }) {
  const { w, h } = item;
  const common = { fill: item.fill ?? "none", stroke: "currentColor", strokeWidth: item.width };
  switch (item.shape) {
    case "ellipse":
      return (
        <>
          <ellipse cx={w / 2} cy={h / 2} rx={w / 2} ry={h / 2} {...common} />
          <rect width={w} height={h} fill="transparent" stroke="none" />
        </>
      );
    case "triangle":
      return <polygon points={`${w / 2},0 ${w},${h} 0,${h}`} {...common} />;
    case "diamond":
      return <polygon points={`${w / 2},0 ${w},${h / 2} ${w / 2},${h} 0,${h / 2}`} {...common} />;
    case "rect":
      return (
        <>
          <rect width={w} height={h} rx={2} {...common} />
          <rect width={w} height={h} fill="transparent" stroke="none" />
        </>
      );
    default:
      return null;
  }
}

export function ArrowShape({ item, hit }: { item: ArrowItem; hit: boolean }) {
  const parts = arrowParts(item);
  const pts = (p: [number, number][]) => p.map(([x, y]) => `${x.toFixed(2)},${y.toFixed(2)}`).join(" ");
  return (
    <>
      {hit &&
        parts.shafts.map((s, i) => (
          <path
            key={`h${i}`}
            d={arrowShaftPath(s)}
            fill="none"
            stroke="transparent"
            strokeWidth={Math.max(14, 3 * item.width)}
            strokeLinecap="round"
          />
        ))}
      {parts.shafts.map((s, i) => (
        <path
          key={i}
          d={arrowShaftPath(s)}
          fill="none"
          stroke="currentColor"
          strokeWidth={parts.shaftWidth}
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      ))}
      {parts.head.kind === "fill" && <polygon points={pts(parts.head.polygon)} fill="currentColor" />}
      {parts.head.kind === "open" &&
        parts.head.lines.map(([a, b], i) => (
          <line
            key={`o${i}`}
            x1={a[0]}
            y1={a[1]}
            x2={b[0]}
            y2={b[1]}
            stroke="currentColor"
            strokeWidth={(parts.head as { width: number }).width}
            strokeLinecap="round"
          />
        ))}
      {parts.tail && <polygon points={pts(parts.tail)} fill="currentColor" />}
    </>
  );
}

/** The dashed guides from each end to its control point, and a handle on each point. */
function ArrowControls({ item }: { item: ArrowItem }) {
  const guide = (a: Pt, b: Pt) => <line className="ctrl-line" x1={a[0]} y1={a[1]} x2={b[0]} y2={b[1]} />;
  return (
    <>
      {guide(item.tail, item.c1)}
      {guide(item.head, item.c2)}
      {CTRL_POINTS.map((name) => (
        <g key={name} className="ctrl-handle" data-handle={name}>
          <circle cx={item[name][0]} cy={item[name][1]} r={12} fill="transparent" stroke="none" />
          <circle className="ctrl-pt" cx={item[name][0]} cy={item[name][1]} r={3.5} />
        </g>
      ))}
    </>
  );
}

interface Props {
  obj: DrawingObject;
  selected: boolean;
  /** The editor shows this drawing's handles (the select tool with it alone selected). */
  handles?: boolean;
  onPress(e: ReactPointerEvent, id: string): void;
}

function DrawingViewImpl({ obj, selected, handles, onPress }: Props) {
  const it = obj.item;
  const e = elementExtent(it);
  const w = e.maxX - e.minX,
    h = e.maxY - e.minY;
  const hl = it.kind === "stroke" && !!it.highlighter;
  // A drawn shaft is the arrow's own path, so only a curve has points to drag.
  const controls = !!handles && it.kind === "arrow" && !(it.shaft && it.shaft.length >= 2) ? it : null;
  const cls = ["draw-obj", hl ? "hl" : "", selected ? "selected" : "", controls ? "adjusting" : ""]
    .filter(Boolean)
    .join(" ");
  return (
    <div
      className={cls}
      data-oid={obj.id}
      style={{
        position: "absolute",
        left: obj.x + e.minX - 18,
        top: obj.y + e.minY - 18,
        width: Math.max(12, w + 36),
        height: Math.max(12, h + 36),
        zIndex: 2 + obj.z,
        pointerEvents: "none",
      }}
    >
      <svg
        className={hl ? "hl" : undefined}
        width={Math.max(12, w + 36)}
        height={Math.max(12, h + 36)}
        style={{ overflow: "visible", color: pagePaint(it.color) }}
      >
        <g
          transform={`translate(${18 - e.minX} ${18 - e.minY})`}
          style={{ cursor: selected || controls ? "move" : undefined, pointerEvents: "visiblePainted" }}
          onPointerDown={(ev) => onPress(ev, obj.id)}
        >
          {it.kind === "stroke" && <StrokeShape item={it} hit />}
          {it.kind === "shape" && <ShapeShape item={it} />}
          {it.kind === "arrow" && <ArrowShape item={it} hit />}
          {controls && <ArrowControls item={controls} />}
        </g>
      </svg>
      {selected && (
        <div
          className="ink-frame"
          style={{ position: "absolute", left: 18, top: 18, width: Math.max(8, w), height: Math.max(8, h) }}
        />
      )}
      {selected && (
        <div
          className="draw-grip"
          title="Move"
          style={{ position: "absolute", left: 18, top: 2, width: Math.max(w, 36), height: 12, pointerEvents: "auto" }}
          onPointerDown={(ev) => onPress(ev, obj.id)}
        />
      )}
      {controls &&
        CTRL_POINTS.map((name) => (
          <div
            key={name}
            className="shape-hit"
            data-handle={name}
            style={{
              position: "absolute",
              left: 18 - e.minX + controls[name][0] - 9,
              top: 18 - e.minY + controls[name][1] - 9,
              width: 18,
              height: 18,
              pointerEvents: "auto",
            }}
          />
        ))}
    </div>
  );
}

export const DrawingView = memo(DrawingViewImpl);
