// The Draw row's controls, shared with the tool wheel's settings pop-over:
// tools, eraser mode and size, arrow choices, colours, widths and "Last".

import { HL_WIDTHS, PEN_WIDTHS, inkColor, type DrawPrefs } from "../../editor/tools/drawPrefs";
import { objectsOf, withObjects, type DrawingObject } from "../../editor/model";
import { ColorControl } from "../../editor/ribbon/ColorControl";
import { cycleColour } from "./colour";
import {
  lastStyle,
  lastToolColor,
  MARKER_SWATCHES,
  PEN_SWATCHES,
  recordToolColor,
  restyleDrawings,
  type StyleChange,
} from "./drawing";
import type { RibbonProps } from "./ribbonTypes";
import type { Tool } from "./tabs";

const keep = (e: React.PointerEvent | React.MouseEvent) => e.preventDefault();

export const TOOL_BUTTONS: readonly { tool: Tool; label: string; icon: string; title: string }[] = [
  { tool: "select", label: "Select", icon: "↖", title: "Select (V / Esc)" },
  { tool: "lasso", label: "Lasso", icon: "◌", title: "Lasso (S · draw around objects to select them)" },
  {
    tool: "pen",
    label: "Pen",
    icon: "✎",
    title: "Pen (P · Shift = straight · side button lassos · eraser end erases · hold right-click to erase)",
  },
  {
    tool: "highlighter",
    label: "Marker",
    icon: "▮",
    title: "Marker (H · Shift = straight · side button lassos · eraser end erases · hold right-click to erase)",
  },
  {
    tool: "smart",
    label: "Smart",
    icon: "✧",
    title: "Smart (G · lightly straightens lines and tidy shapes. Writing stays writing. Hold right-click to erase.)",
  },
  { tool: "eraser", label: "Eraser", icon: "⌫", title: "Eraser (E · set mode and size here)" },
  { tool: "line", label: "Line", icon: "╱", title: "Line (L · Shift = 45° steps · hold right-click to erase)" },
  { tool: "arrow", label: "Arrow", icon: "→", title: "Arrow (A · Shift = 45° steps · hold right-click to erase)" },
  { tool: "rect", label: "Rect", icon: "▭", title: "Rectangle (R · Shift = square · hold right-click to erase)" },
  { tool: "ellipse", label: "Ellipse", icon: "◯", title: "Ellipse (O · Shift = circle · hold right-click to erase)" },
];

type DrawProps = Pick<RibbonProps, "state" | "note" | "readOnly" | "selection" | "update" | "snapshot" | "settings">;

function themeName(p: DrawProps): string {
  return typeof document !== "undefined"
    ? (document.documentElement.dataset.theme ?? p.settings.theme)
    : p.settings.theme;
}

/**
 * The history step of a restyle: a change of an arrow's head or body is a
 * step of its own, apart from colour and width changes, so that undo takes
 * back one kind at a time.
 */
export function restyleLabel(change: StyleChange): "restyle-drawing" | "restyle-arrow" {
  const arrowOnly =
    (change.arrowHead !== undefined || change.arrowBody !== undefined) &&
    change.color === undefined &&
    change.width === undefined;
  return arrowOnly ? "restyle-arrow" : "restyle-drawing";
}

/**
 * Stores new preferences and restyles the selected drawings, or the one
 * just drawn when nothing is selected. A read-only note is left alone.
 */
export function applyDrawChange(p: DrawProps, next: DrawPrefs, change: StyleChange): void {
  p.state.setPrefs(next);
  if (!p.note || p.readOnly) return;
  const ids = p.selection.length > 0 ? p.selection : p.state.justDrawn ? [p.state.justDrawn] : [];
  if (ids.length === 0 || !restyleDrawings(objectsOf(p.note), ids, change)) return;
  p.snapshot(restyleLabel(change), 400);
  p.update((n) => withObjects(n, restyleDrawings(objectsOf(n), ids, change) ?? objectsOf(n)));
}

export function applyLast(p: DrawProps): void {
  const id = p.state.lastDrawn;
  if (!p.note || p.readOnly || !id) return;
  const obj = objectsOf(p.note).find((o) => o.id === id && o.type === "drawing") as DrawingObject | undefined;
  if (!obj) return;
  const change = lastStyle(p.state.tool, p.state.prefs, themeName(p), obj.item);
  p.snapshot("restyle-drawing", 400);
  p.update((n) => withObjects(n, restyleDrawings(objectsOf(n), [id], change) ?? objectsOf(n)));
}

export function ToolButtons(p: DrawProps) {
  return (
    <span className="rb-group rb-tools">
      {TOOL_BUTTONS.map((b) => (
        <button
          key={b.tool}
          type="button"
          className={`rb-btn${p.state.tool === b.tool ? " on" : ""}`}
          data-tool={b.tool}
          title={b.title}
          aria-label={b.label}
          aria-pressed={p.state.tool === b.tool}
          onClick={() => p.state.chooseTool(b.tool)}
        >
          {b.icon}
        </button>
      ))}
    </span>
  );
}

function Choice<T extends string | number>({
  label,
  title,
  options,
  value,
  onPick,
  onWheel,
}: {
  label: string;
  title?: string;
  options: readonly { value: T; text: string; title: string }[];
  value: T;
  onPick(v: T): void;
  onWheel?: (dir: 1 | -1) => void;
}) {
  return (
    <span
      className="rb-group"
      title={title}
      onWheel={onWheel ? (e) => e.deltaY !== 0 && onWheel(e.deltaY > 0 ? 1 : -1) : undefined}
    >
      <span className="rb-label">{label}</span>
      {options.map((o) => (
        <button
          key={String(o.value)}
          type="button"
          className={`rb-btn${o.value === value ? " on" : ""}`}
          title={o.title}
          aria-pressed={o.value === value}
          onPointerDown={keep}
          onClick={() => onPick(o.value)}
        >
          {o.text}
        </button>
      ))}
    </span>
  );
}

function step<T>(list: readonly T[], v: T, dir: 1 | -1): T {
  const i = Math.max(0, list.indexOf(v));
  return list[Math.max(0, Math.min(list.length - 1, i + dir))];
}

export function EraserOptions(p: DrawProps) {
  const prefs = p.state.prefs;
  const sizes = ["S", "M", "L"] as const;
  return (
    <>
      <Choice
        label="Mode"
        title="Shift+E toggles the eraser mode"
        value={prefs.eraserMode}
        onPick={(v) => p.state.setPrefs({ ...prefs, eraserMode: v })}
        options={[
          { value: "area", text: "Area", title: "Area: erase only what is under the eraser ring" },
          { value: "shape", text: "Shape", title: "Shape: remove every whole stroke or shape the eraser touches" },
        ]}
      />
      <Choice
        label="Size"
        title="Eraser size — scroll to change"
        value={prefs.eraserSize}
        onPick={(v) => p.state.setPrefs({ ...prefs, eraserSize: v })}
        onWheel={(d) => p.state.setPrefs({ ...prefs, eraserSize: step(sizes, prefs.eraserSize, d) })}
        options={sizes.map((s) => ({ value: s, text: s, title: `Eraser size ${s}` }))}
      />
    </>
  );
}

export function ArrowOptions(p: DrawProps) {
  const prefs = p.state.prefs;
  return (
    <>
      <Choice
        label="Mode"
        value={prefs.arrowMode}
        onPick={(v) => p.state.setPrefs({ ...prefs, arrowMode: v })}
        options={[
          { value: "free", text: "Free", title: "Free: follows your stroke" },
          { value: "straight", text: "Straight", title: "Straight: a dragged line" },
        ]}
      />
      <Choice
        label="Tip"
        value={prefs.arrowHead}
        onPick={(v) => applyDrawChange(p, { ...prefs, arrowHead: v }, { arrowHead: v })}
        options={[
          { value: "drawn", text: "↝", title: "Hand-drawn tip" },
          { value: "open", text: "→", title: "Open tip" },
          { value: "full", text: "➔", title: "Filled tip" },
        ]}
      />
      <Choice
        label="Body"
        value={prefs.arrowBody}
        onPick={(v) => applyDrawChange(p, { ...prefs, arrowBody: v }, { arrowBody: v })}
        options={[
          { value: "single", text: "→", title: "Single line" },
          { value: "double", text: "⇒", title: "Double line, like ⇒" },
        ]}
      />
    </>
  );
}

/**
 * Swatches, width and "Last" for the pen or the marker; the full row adds
 * the last custom colour, the colour control and the marker's ink slider.
 */
export function ColourAndWidth(p: DrawProps & { compact?: boolean }) {
  const prefs = p.state.prefs;
  const marker = p.state.tool === "highlighter";
  const theme = themeName(p);
  const setColour = (c: string | null, record: boolean) => {
    if (marker) {
      const hl = c ?? MARKER_SWATCHES[0];
      if (record) recordToolColor("highlighter", hl);
      applyDrawChange(p, { ...prefs, hlColor: hl }, { color: hl });
    } else {
      if (c && record) recordToolColor("pen", c);
      applyDrawChange(p, { ...prefs, color: c }, { color: inkColor(c, theme) });
    }
  };
  const current = marker ? prefs.hlColor : prefs.color;
  const last = lastToolColor(marker ? "highlighter" : "pen");
  const swatches: readonly (string | null)[] = marker ? MARKER_SWATCHES : PEN_SWATCHES;
  const widths = marker ? HL_WIDTHS : PEN_WIDTHS;
  const width = marker ? prefs.hlWidth : prefs.width;
  const setWidth = (w: number) =>
    applyDrawChange(p, marker ? { ...prefs, hlWidth: w } : { ...prefs, width: w }, { width: w });
  return (
    <>
      <span
        className="rb-group"
        title={marker ? "Marker colour" : "Pen colour"}
        onWheel={(e) => e.deltaY !== 0 && setColour(cycleColour(swatches, current, e.deltaY > 0 ? 1 : -1), false)}
      >
        <span className="rb-label">Colour</span>
        {swatches.map((c) => (
          <button
            key={c ?? "ink"}
            type="button"
            className={`swatch${(c ?? "") === (current ?? "") ? " on" : ""}`}
            data-color={c ?? "ink"}
            title={c === null ? "Ink (follows the theme)" : c}
            style={{ background: c ?? inkColor(null, theme) }}
            onPointerDown={keep}
            onClick={() => setColour(c, true)}
          />
        ))}
        {last && !p.compact && (
          <button
            type="button"
            className="swatch last"
            title={`Last used ${last}`}
            style={{ background: last }}
            onPointerDown={keep}
            onClick={() => setColour(last, true)}
          />
        )}
      </span>
      {!p.compact && (
        <ColorControl
          glyph={marker ? "▮" : "✎"}
          title={marker ? "More marker colours" : "More pen colours"}
          value={marker ? prefs.hlColor : inkColor(prefs.color, theme)}
          onApply={(c) => setColour(c, true)}
        />
      )}
      <Choice
        label="Width"
        title={`${marker ? "Marker width" : "Stroke width"} — scroll to change ([ ], Alt+F, Alt+G)`}
        value={width}
        onPick={setWidth}
        onWheel={(d) => setWidth(step(widths, width, d))}
        options={widths.map((w) => ({
          value: w,
          text: marker ? ({ 8: "S", 14: "M", 22: "L" } as Record<number, string>)[w] : w === 0.5 ? "½" : String(w),
          title: `Width ${w}`,
        }))}
      />
      <button
        type="button"
        className="rb-btn"
        data-command="last"
        title="Apply the current style to the last drawn stroke or shape"
        onPointerDown={keep}
        onClick={() => applyLast(p)}
      >
        Last
      </button>
      {marker && !p.compact && (
        <label
          className="rb-group"
          title="How strong the marker is. It stays translucent, and crossing a stroke only darkens it a little."
        >
          <span className="rb-label">Ink</span>
          <input
            type="range"
            aria-label="Marker opacity"
            min={15}
            max={72}
            step={1}
            value={Math.round(prefs.hlOpacity * 100)}
            onChange={(e) => {
              const o = Number(e.target.value) / 100;
              applyDrawChange(p, { ...prefs, hlOpacity: o }, { opacity: o });
            }}
          />
        </label>
      )}
    </>
  );
}

/**
 * The options for the current tool: the eraser's mode and size, else the
 * arrow choices (arrow only) with colour and width. In the Draw row select
 * and lasso show the pen's; the wheel's pop-over shows a hint for them.
 */
export function ToolOptions(p: DrawProps & { compact?: boolean }) {
  const t = p.state.tool;
  if (t === "eraser") return <EraserOptions {...p} />;
  if (p.compact && (t === "select" || t === "lasso"))
    return <p className="rb-hint">Right-click, then click a tool. Click the middle again for these settings.</p>;
  return (
    <>
      {t === "arrow" && <ArrowOptions {...p} />}
      <ColourAndWidth {...p} />
    </>
  );
}
