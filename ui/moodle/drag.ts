// A file name dragged out of the Moodle page: the backend follows the cursor
// and reports physical screen pixels; this turns the reports into page
// points, starts fetching the file once the drag has really moved, and moves
// and drops the shared ghost over the note's canvas.

import { ghost_begin, ghost_drop, ghost_move, type Point } from "./handoff";
import type { MoodleMessage } from "../app/api";

export interface DragDeps {
  slot(): DOMRect | null;
  ratio(): number;
  now(): number;
  /** Runs the add-address script with the url, name and token. */
  fetchFile(url: string, name: string, token: number): void;
  setStatus(text: string): void;
}

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

export function canvasElement(): Element | null {
  return document.querySelector(".canvas-wrap");
}

/** The point lies on a note's canvas that takes drops (not a PDF page view). */
export function overCanvas(point: Point): boolean {
  if (typeof document.elementFromPoint !== "function") return false;
  const hit = document.elementFromPoint(point.x, point.y);
  const wrap = hit?.closest(".canvas-wrap");
  if (!wrap || Array.from(wrap.children).some((c) => c.classList.contains("pdf-scroll"))) return false;
  const r = wrap.getBoundingClientRect();
  return point.x >= r.left - 8 && point.x <= r.right + 8 && point.y >= r.top - 8 && point.y <= r.bottom + 8;
}

export class DragTracker {
  private start: { px: number; py: number; x: number; y: number } | null = null;
  private moved = false;
  private token = 0;

  constructor(private readonly deps: DragDeps) {}

  handle(msg: MoodleMessage): void {
    if (msg.type === "file-drag-begin") this.begin(msg);
    else if (msg.type === "file-drag-move") this.step(msg, false);
    else if (msg.type === "file-drag-end") this.step(msg, true);
  }

  private begin(msg: MoodleMessage): void {
    this.forget();
    canvasElement()?.classList.remove("moodle-drop-target");
    const slot = this.deps.slot();
    const { px, py, cx, cy } = msg;
    if (!slot || slot.width <= 40 || !finite(px) || !finite(py) || !finite(cx) || !finite(cy)) return;
    this.start = { px, py, x: slot.left + cx, y: slot.top + cy };
  }

  private forget(): void {
    this.start = null;
    this.moved = false;
    this.token = 0;
  }

  private step(msg: MoodleMessage, end: boolean): void {
    const start = this.start;
    const { px, py } = msg;
    if (!start || !finite(px) || !finite(py)) return;
    const ratio = this.deps.ratio() || 1;
    if (Math.hypot(px - start.px, py - start.py) > 8 * ratio) {
      if (!this.moved && typeof msg.url === "string" && msg.url !== "") {
        this.token = this.deps.now();
        ghost_begin(this.token);
        const name = typeof msg.name === "string" && msg.name !== "" ? msg.name : "file";
        this.deps.fetchFile(msg.url, name, this.token);
        this.deps.setStatus("Adding to the note…");
      }
      this.moved = true;
    }
    const point = { x: start.x + (px - start.px) / ratio, y: start.y + (py - start.py) / ratio };
    const over = overCanvas(point);
    const canvas = canvasElement();
    if (!end) {
      canvas?.classList.toggle("moodle-drop-target", over);
      if (this.token) ghost_move(this.token, over ? point : null);
      return;
    }
    const dropped = this.moved && typeof msg.url === "string" && over;
    canvas?.classList.remove("moodle-drop-target");
    if (this.token) {
      ghost_drop(this.token, dropped ? point : null);
      if (!dropped) this.deps.setStatus("");
    }
    this.forget();
  }
}
