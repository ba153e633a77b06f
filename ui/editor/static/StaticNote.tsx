// A note's objects drawn without the editor, in canvas units, inside
// whatever transform the host applies: the print page and the scrolled PDF
// preview. No selection, handles, camera or culling of its own.

import { useEffect, useRef, useState, type CSSProperties } from "react";
import { ArrowShape, DrawingView, ShapeShape, StrokeShape } from "../DrawingView";
import { elementExtent } from "../geometry/bounds";
import { hiddenIds, isFold } from "../geometry/folds";
import { pdfBoxes, type PageBox } from "../geometry/pdfLayout";
import type { Rect } from "../geometry/points";
import type { CanvasObject, DrawingObject, GroupObject, MediaInfo, NotePayload, PdfObject } from "../model";
import { PdfView } from "../pdf/PdfView";
import { mediaUrl } from "../../common/mediaUrl";
import { blocksToMarkup } from "../richtext/markup";
import { pagePaint } from "../tools/drawPrefs";
import { slotsClipPath, type Slot } from "./clip";

export interface OnlyFilter {
  ids: ReadonlySet<string>;
  slots: readonly Slot[];
}

export interface StaticNoteProps {
  note: Pick<NotePayload, "doc" | "media">;
  view?: Rect | null;
  only?: OnlyFilter | null;
  /** Ids of PDF objects whose pages are left blank and marked for the print page. */
  stamp?: ReadonlySet<string> | null;
  mediaBase?: string;
}

export function FoldIcon() {
  return (
    <svg
      width={22}
      height={22}
      viewBox="0 0 24 24"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
    >
      <path
        d="M6 4.5h8.2L19 9.2V19a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 5 19V6A1.5 1.5 0 0 1 6.5 4.5H6Z"
        strokeLinejoin="round"
      />
      <path d="M14 4.8V9h4.2" strokeLinejoin="round" />
      <path d="M8 13h8M8 16.5h5" strokeLinecap="round" />
    </svg>
  );
}

/** PDF objects first, then the rest; each by z, ties in document order. */
export function staticOrder(objects: readonly CanvasObject[]): CanvasObject[] {
  return objects
    .map((o, i) => ({ o, i }))
    .sort((a, b) => (a.o.type === "pdf" ? 0 : 1) - (b.o.type === "pdf" ? 0 : 1) || a.o.z - b.o.z || a.i - b.i)
    .map((e) => e.o);
}

/**
 * `compute` worked out once for each object it is given: the print page
 * draws the same note on each of its sheets, a few hundred for a lecture.
 */
function oncePerObject<K extends object, V>(compute: (key: K) => V): (key: K) => V {
  const known = new WeakMap<K, V>();
  return (key) => {
    let value = known.get(key);
    if (value === undefined) {
      value = compute(key);
      known.set(key, value);
    }
    return value;
  };
}

// A PDF object's page boxes: every sheet of a printed lecture shows a part of the same object.
const boxesOf = oncePerObject((o: PdfObject): PageBox[] => pdfBoxes(o));

function StaticObject({
  o,
  media,
  view,
  stamp,
  mediaBase,
}: {
  o: CanvasObject;
  media: Record<string, MediaInfo> | undefined;
  view?: Rect | null;
  stamp: boolean;
  mediaBase?: string;
}) {
  const z: CSSProperties = { position: "absolute", zIndex: 2 + o.z };
  switch (o.type) {
    case "text":
      return (
        <div
          className="content"
          data-oid={o.id}
          style={{ ...z, left: o.x, top: o.y, width: o.width, fontSize: "11pt", lineHeight: 1.5, padding: 0 }}
          dangerouslySetInnerHTML={{ __html: blocksToMarkup(o.blocks) }}
        />
      );
    case "image":
      return media?.[o.media] ? (
        <img
          data-oid={o.id}
          alt=""
          src={mediaUrl(o.media, mediaBase)}
          style={{ ...z, left: o.x, top: o.y, width: o.width, height: o.height }}
        />
      ) : null;
    case "drawing":
      return <DrawingView obj={o} selected={false} onPress={() => {}} />;
    case "group": {
      const f = o as GroupObject;
      if (!f.collapsed) return null;
      return (
        <div
          className="fold-mark"
          data-oid={f.id}
          style={{ ...z, left: f.marker_x ?? f.x, top: f.marker_y ?? f.y, width: 28, height: 28 }}
        >
          <FoldIcon />
        </div>
      );
    }
    case "pdf":
      return (
        <PdfView
          obj={o}
          size={media?.[o.media]?.size ?? 0}
          zoom={1}
          view={view}
          stamp={stamp}
          mediaBase={mediaBase}
          boxes={boxesOf(o)}
        />
      );
    case "file":
      return (
        <div className="file-chip" data-oid={o.id} style={{ ...z, left: o.x, top: o.y }}>
          {String(o.name ?? "")}
        </div>
      );
    default:
      return null;
  }
}

/** Ink that can share one picture with its neighbours: everything drawn but highlighter strokes, which blend. */
function sharesPicture(o: CanvasObject): o is DrawingObject {
  if (o.type !== "drawing") return false;
  const item = (o as DrawingObject).item;
  return !(item.kind === "stroke" && item.highlighter);
}

/** Room around the ink's extent, as the editor's own drawing boxes keep. */
const INK_MARGIN = 18;

/**
 * Pen strokes, shapes and arrows that follow one another in drawing order,
 * drawn into one SVG in that order. A page of lecture notes holds dozens of
 * strokes: one picture for them lays out and prints many times faster than a
 * box and a picture each, and looks the same, since nothing else is drawn
 * between them.
 */
function InkRun({ objects }: { objects: DrawingObject[] }) {
  let left = Infinity,
    top = Infinity,
    right = -Infinity,
    bottom = -Infinity;
  for (const o of objects) {
    const e = elementExtent(o.item);
    left = Math.min(left, o.x + e.minX - INK_MARGIN);
    top = Math.min(top, o.y + e.minY - INK_MARGIN);
    right = Math.max(right, o.x + e.maxX + INK_MARGIN);
    bottom = Math.max(bottom, o.y + e.maxY + INK_MARGIN);
  }
  const width = Math.max(12, right - left);
  const height = Math.max(12, bottom - top);
  return (
    <svg
      className="ink-run"
      width={width}
      height={height}
      style={{ position: "absolute", left, top, zIndex: 2 + objects[0].z, overflow: "visible", pointerEvents: "none" }}
    >
      {objects.map((o) => (
        <g
          key={o.id}
          data-oid={o.id}
          transform={`translate(${o.x - left} ${o.y - top})`}
          style={{ color: pagePaint(o.item.color) }}
        >
          {o.item.kind === "stroke" && <StrokeShape item={o.item} hit={false} />}
          {o.item.kind === "shape" && <ShapeShape item={o.item} />}
          {o.item.kind === "arrow" && <ArrowShape item={o.item} hit={false} />}
        </g>
      ))}
    </svg>
  );
}

// A note's objects in drawing order without the members of collapsed folds.
const drawableObjects = oncePerObject((objects: readonly CanvasObject[]): CanvasObject[] => {
  const hidden = hiddenIds(objects);
  return staticOrder(objects).filter((o) => !hidden.has(o.id));
});

export function StaticNote({ note, view, only, stamp, mediaBase }: StaticNoteProps) {
  const canvas = note.doc.canvas as { objects?: CanvasObject[] } | undefined;
  const objects = Array.isArray(canvas?.objects) ? canvas.objects : [];
  const shown = drawableObjects(objects).filter((o) => isFold(o) || !only || o.type === "pdf" || only.ids.has(o.id));
  const clip = only && only.slots.length > 0 ? slotsClipPath(only.slots) : null;
  const draw = (o: CanvasObject) => (
    <StaticObject
      key={o.id}
      o={o}
      media={note.media}
      view={view}
      mediaBase={mediaBase}
      stamp={!!stamp?.has(o.id) && o.type === "pdf" && !(o.masks && o.masks.length)}
    />
  );
  // Neighbouring ink in drawing order goes into one picture.
  const items: (CanvasObject | DrawingObject[])[] = [];
  for (const o of shown) {
    const last = items[items.length - 1];
    if (sharesPicture(o) && Array.isArray(last)) last.push(o);
    else items.push(sharesPicture(o) ? [o] : o);
  }
  return (
    <div className="static-note">
      {items.map((o) => {
        if (Array.isArray(o)) return <InkRun key={o[0].id} objects={o} />;
        if (o.type !== "pdf" || !only) return draw(o);
        if (!clip) return null;
        return (
          <div
            key={o.id}
            className="pdf-clip"
            style={{ position: "absolute", left: 0, top: 0, width: 0, height: 0, overflow: "visible", clipPath: clip }}
          >
            {draw(o)}
          </div>
        );
      })}
    </div>
  );
}

/**
 * The lazy page of the scrolled preview: draws the static note scaled about
 * its top-left corner, only while within 800 pixels of the visible part of
 * its scroll area.
 */
export function LazyStaticPage(p: {
  note: StaticNoteProps["note"];
  view?: Rect | null;
  scale: number;
  originX: number;
  originY: number;
  only?: OnlyFilter | null;
  onActivate?: () => void;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(false);
  useEffect(() => {
    const el = box.current;
    if (!el || typeof IntersectionObserver === "undefined") return setNear(true);
    const io = new IntersectionObserver((entries) => setNear(entries.some((e) => e.isIntersecting)), {
      root: el.closest(".pdf-scroll"),
      rootMargin: "800px 0px",
    });
    io.observe(el);
    return () => io.disconnect();
  }, []);
  return (
    <div
      ref={box}
      className="pdf-static"
      style={{ position: "absolute", inset: 0, cursor: "text" }}
      onPointerDown={p.onActivate}
    >
      {near && (
        <div
          style={{
            position: "absolute",
            left: 0,
            top: 0,
            transformOrigin: "0 0",
            transform: `scale(${p.scale}) translate(${-p.originX}px, ${-p.originY}px)`,
          }}
        >
          <StaticNote note={p.note} view={p.view} only={p.only} />
        </div>
      )}
    </div>
  );
}
