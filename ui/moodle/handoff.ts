// One drop hand-off for the whole front end: the ghost of a file dragged out
// of the Moodle page (shared with the notebook view, which draws it and puts
// the file on the note), the notebook view's insert-file handler, and the
// held flag that keeps the native pane shown while a floating pane docks.

export interface MoodleFile {
  key: string;
  mime: string;
  size: number;
  name: string;
}

export interface Point {
  x: number;
  y: number;
}

export interface Ghost {
  token: number;
  client: Point | null;
  dropped: boolean;
  pages: number;
  aspect: number;
  file: MoodleFile | null;
}

export const DEFAULT_ASPECT = 1.294;
const MAX_GHOST_PAGES = 80;

type Listener = () => void;
type InsertHandler = (file: MoodleFile) => void;

let ghost: Ghost | null = null;
const cancelled = new Set<number>();
let listener: Listener | null = null;
let insertHandler: InsertHandler | null = null;
let held = false;

function changed(): void {
  listener?.();
}

export function ghost_begin(token: number): void {
  if (ghost && ghost.token !== token) cancelled.add(ghost.token);
  ghost = { token, client: null, dropped: false, pages: 1, aspect: DEFAULT_ASPECT, file: null };
  changed();
}

export function ghost_move(token: number, point: Point | null): void {
  if (!ghost || ghost.token !== token || ghost.dropped) return;
  ghost = { ...ghost, client: point };
  changed();
}

export function ghost_drop(token: number, point: Point | null): void {
  if (!ghost || ghost.token !== token) return;
  if (point) {
    ghost = { ...ghost, dropped: true, client: point };
  } else {
    cancelled.add(token);
    ghost = null;
  }
  changed();
}

export function ghost_shape(token: number, pages: number, aspect: number): void {
  if (!ghost || ghost.token !== token) return;
  const rounded = Number.isFinite(pages) ? Math.round(pages) : 0;
  const count = rounded === 0 ? 1 : Math.min(MAX_GHOST_PAGES, Math.max(1, rounded));
  const shape = Number.isFinite(aspect) && aspect > 0.15 && aspect < 8 ? aspect : DEFAULT_ASPECT;
  ghost = { ...ghost, pages: count, aspect: shape };
  changed();
}

/** True when the file was taken: given to the ghost, or swallowed for a cancelled drag. */
export function ghost_file(token: number, file: MoodleFile): boolean {
  if (!(token > 0)) return false;
  if (cancelled.has(token)) {
    cancelled.delete(token);
    return true;
  }
  if (!ghost || ghost.token !== token) return false;
  ghost = { ...ghost, file };
  changed();
  return true;
}

export function ghost_fail(token: number): void {
  if (!(token > 0)) return;
  cancelled.add(token);
  if (ghost && ghost.token === token) ghost = null;
  changed();
}

export function ghost_done(token: number): void {
  if (ghost && ghost.token === token) ghost = null;
  cancelled.delete(token);
  changed();
}

export function ghost_current(): Ghost | null {
  return ghost;
}

export function on_ghost_change(next: Listener): () => void {
  listener = next;
  return () => {
    if (listener === next) listener = null;
  };
}

export function set_insert_handler(handler: InsertHandler | null): void {
  insertHandler = handler;
}

export function insert_file(file: MoodleFile): boolean {
  if (!insertHandler) return false;
  insertHandler(file);
  return true;
}

export function hold_moodle(): void {
  held = true;
}

export function moodle_held(): boolean {
  return held;
}

export function release_moodle(): void {
  held = false;
}

/** Test seam: forgets every ghost, token, handler and the held flag. */
export function resetHandoff(): void {
  ghost = null;
  cancelled.clear();
  listener = null;
  insertHandler = null;
  held = false;
}
