// The drawing state the editor is given, and the colour and width changes
// of the Draw row: stored in the preferences and, when drawings are
// selected, applied to them at once; "Last" restyles the last drawn one.

import { inkColor, HL_WIDTHS, PEN_WIDTHS, stepWidth, type DrawPrefs } from "../../editor/tools/drawPrefs";
import type { ArrowItem, CanvasObject, DrawingItem, DrawingObject } from "../../editor/model";
import type { Tool } from "./tabs";

export const PEN_SWATCHES: readonly (string | null)[] = [null, "#d64545", "#3f7fd6", "#4caf6d", "#e8853d"];
export const MARKER_SWATCHES: readonly string[] = ["#ffe066", "#9be38f", "#8ccfff", "#ffadd6", "#ffc078"];
export const ERASER_RADII = { S: 6, M: 12, L: 24 } as const;

export interface EditorDrawProps {
  tool: Tool;
  drawColor: string;
  drawWidth: number;
  hlOpacity: number;
  eraserMode: "area" | "shape";
  eraserRadius: number;
  arrowMode: "free" | "straight";
  arrowHead: string;
  arrowBody: string;
}

/** What the editor draws with: the chosen tool only while the Draw tab is open. */
export function editorDrawProps(tool: Tool, drawOpen: boolean, p: DrawPrefs, theme: string): EditorDrawProps {
  const hl = tool === "highlighter";
  return {
    tool: drawOpen ? tool : "select",
    drawColor: hl ? p.hlColor : inkColor(p.color, theme),
    drawWidth: hl ? p.hlWidth : p.width,
    hlOpacity: p.hlOpacity,
    eraserMode: p.eraserMode,
    eraserRadius: ERASER_RADII[p.eraserSize],
    arrowMode: p.arrowMode,
    arrowHead: p.arrowHead,
    arrowBody: p.arrowBody,
  };
}

/** The width actions ([ and ]): the marker's list for the marker, else the pen's. */
export function stepToolWidth(tool: Tool, p: DrawPrefs, dir: 1 | -1): DrawPrefs {
  return tool === "highlighter"
    ? { ...p, hlWidth: stepWidth(HL_WIDTHS, p.hlWidth, dir) }
    : { ...p, width: stepWidth(PEN_WIDTHS, p.width, dir) };
}

/** A style change of the Draw row; each field present is applied. */
export interface StyleChange {
  color?: string;
  width?: number;
  opacity?: number;
  arrowHead?: string;
  arrowBody?: string;
}

function hasHead(item: DrawingItem): item is ArrowItem {
  return item.kind === "arrow" && ((item.head_style ?? "none") !== "none" || item.tail_style === "arrow");
}

export function restyleItem(item: DrawingItem, c: StyleChange): DrawingItem {
  let next: DrawingItem = { ...item };
  if (c.color !== undefined) next.color = c.color;
  if (c.width !== undefined) next.width = c.width;
  if (c.opacity !== undefined && next.kind === "stroke" && next.highlighter) next = { ...next, opacity: c.opacity };
  if (hasHead(next)) {
    if (c.arrowHead !== undefined && (next.head_style ?? "none") !== "none")
      next = { ...next, head_style: c.arrowHead };
    if (c.arrowBody !== undefined) {
      if (c.arrowBody === "double") next = { ...next, body: "double" };
      else {
        const { body: _gone, ...rest } = next;
        next = rest as ArrowItem;
      }
    }
  }
  return next;
}

/** The drawings among `ids` restyled; null when none of them is a drawing. */
export function restyleDrawings(
  objects: readonly CanvasObject[],
  ids: readonly string[],
  c: StyleChange,
): CanvasObject[] | null {
  const wanted = new Set(ids);
  let changed = false;
  const out = objects.map((o) => {
    if (!wanted.has(o.id) || o.type !== "drawing") return o;
    changed = true;
    return { ...o, item: restyleItem((o as DrawingObject).item, c) } as CanvasObject;
  });
  return changed ? out : null;
}

/** "Last": the current colour and width, and for arrows with a head or tail also head and body. */
export function lastStyle(tool: Tool, p: DrawPrefs, theme: string, item: DrawingItem | undefined): StyleChange {
  const hl = tool === "highlighter" || (item?.kind === "stroke" && !!item.highlighter);
  const c: StyleChange = hl
    ? { color: p.hlColor, width: p.hlWidth, opacity: p.hlOpacity }
    : { color: inkColor(p.color, theme), width: p.width };
  if (item && hasHead(item)) {
    c.arrowHead = p.arrowHead;
    c.arrowBody = p.arrowBody;
  }
  return c;
}

const COLOR_FORM = /^#[0-9a-f]{3,8}$/i;
export const LAST_COLORS_KEY = "tn.tool.lastColors";

type LastKind = "pen" | "highlighter";

function readLast(storage: Pick<Storage, "getItem"> | undefined): Record<string, unknown> {
  try {
    const raw = JSON.parse(storage?.getItem(LAST_COLORS_KEY) ?? "null");
    return raw && typeof raw === "object" && !Array.isArray(raw) ? raw : {};
  } catch {
    return {};
  }
}

function isFixed(kind: LastKind, color: string): boolean {
  const list = kind === "pen" ? PEN_SWATCHES : MARKER_SWATCHES;
  return list.some((s) => s !== null && s.toLowerCase() === color.toLowerCase());
}

/** The tool's last custom colour, or null. */
export function lastToolColor(
  kind: LastKind,
  storage: Pick<Storage, "getItem"> | undefined = globalThis.localStorage,
): string | null {
  const c = readLast(storage)[kind];
  return typeof c === "string" && COLOR_FORM.test(c) && !isFixed(kind, c) ? c : null;
}

/** A custom colour becomes the tool's last one; its fixed swatches are not recorded. */
export function recordToolColor(
  kind: LastKind,
  color: string,
  storage: Pick<Storage, "getItem" | "setItem"> | undefined = globalThis.localStorage,
): void {
  if (!COLOR_FORM.test(color) || isFixed(kind, color)) return;
  try {
    storage?.setItem(LAST_COLORS_KEY, JSON.stringify({ ...readLast(storage), [kind]: color }));
  } catch {
    // Storage that refuses: the colour is simply not remembered.
  }
}
