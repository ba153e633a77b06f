// A PDF dragged out of the Moodle pane: the Moodle browser's drop hand-off
// reports each change of its ghost; the shell shows a ghost of the PDF object
// under the pointer and inserts the object once it was dropped and its pages
// are known, once per drag, then tells the hand-off it is done.

import type { StoredMedia } from "../../app/api";
import type { Point, StoredItem } from "./layout";
import { PDF_PAGE_WIDTH } from "./layout";

export interface MoodleDragReport {
  token: string | number;
  /** The pointer's position in the page, or null when it is not over the canvas. */
  client: Point | null;
  dropped: boolean;
  pages: number;
  aspect: number;
  stored?: StoredMedia | null;
}

export interface DragGhost {
  x: number;
  y: number;
  pageWidth: number;
  aspects: number[];
  preview?: string;
}

export interface MoodleDragDeps {
  /** Page point → world point, or null when not over the canvas. */
  worldAt(client: Point): Point | null;
  readAspects(item: StoredItem): Promise<number[]>;
  /** A JPEG picture of page 1, 620 wide at up to twice the pixel ratio. */
  readPreview(item: StoredItem): Promise<string | undefined>;
  insert(at: Point, item: StoredItem, aspects: number[]): void;
  toast(text: string): void;
  onGhost(ghost: DragGhost | null): void;
  /** The drag's file was placed or could not be read. */
  done(token: string | number): void;
}

interface Drag {
  drop: Point | null;
  aspects: number[] | null;
  preview?: string;
  reading: boolean;
  done: boolean;
  item: StoredItem | null;
  dropped: boolean;
}

export class MoodleDragTracker {
  private drags = new Map<string | number, Drag>();

  constructor(private readonly deps: MoodleDragDeps) {}

  report(r: MoodleDragReport): void {
    let d = this.drags.get(r.token);
    if (!d) {
      d = { drop: null, aspects: null, reading: false, done: false, item: null, dropped: false };
      this.drags.set(r.token, d);
    }
    if (d.done) return;
    const world = r.client ? this.deps.worldAt(r.client) : null;
    if (r.dropped && !d.dropped) {
      d.dropped = true;
      d.drop = world;
    }
    if (!d.dropped) {
      const guess = Array.from({ length: Math.max(1, r.pages || 1) }, () => (r.aspect > 0 ? r.aspect : 1.294));
      this.deps.onGhost(
        world
          ? {
              x: world.x - PDF_PAGE_WIDTH / 2,
              y: world.y,
              pageWidth: PDF_PAGE_WIDTH,
              aspects: d.aspects ?? guess,
              preview: d.preview,
            }
          : null,
      );
    }
    if (r.stored && !d.item) {
      d.item = r.stored;
      d.reading = true;
      const item = r.stored;
      Promise.all([this.deps.readAspects(item), this.deps.readPreview(item).catch(() => undefined)]).then(
        ([aspects, preview]) => {
          d!.aspects = aspects;
          d!.preview = preview;
          d!.reading = false;
          this.settle(r.token);
        },
        () => {
          d!.done = true;
          this.deps.onGhost(null);
          this.deps.done(r.token);
          this.deps.toast("Couldn't read that PDF.");
        },
      );
    }
    this.settle(r.token);
  }

  private settle(token: string | number): void {
    const d = this.drags.get(token);
    if (!d || d.done || !d.dropped || !d.aspects || !d.item) return;
    d.done = true;
    this.deps.onGhost(null);
    this.deps.done(token);
    if (d.drop) this.deps.insert(d.drop, d.item, d.aspects);
  }
}
