// The geometry of the Home grid, kept free of React and the page so that it
// can be tested on its own: tile sizes, companion names, pairs and their rows,
// zones, the rings of a cluster, the layout mode, fitting the tile size to the
// window, and the Continue list.

import type { HomeTile, RecentNote } from "../app/api";

// ---------------------------------------------------------------------------
// Sizes

export interface TileSizes {
  width: number;
  height: number;
  gap: number;
}

export function tileSizes(t: number): TileSizes {
  return {
    width: t,
    height: Math.round((t - 20) * 0.75) + 52,
    gap: Math.round(Math.min(22, Math.max(12, t * 0.11))),
  };
}

/** A folded group counts this wide when the zones are measured. */
export const FOLDED_WIDTH = 170;

// ---------------------------------------------------------------------------
// Companion names: a lecture notebook and its exercises share a base.

const COMPANION_SUFFIX = /\s+[-\u2013]\s+(?:exercises?|tutorials?)\s*$/i;

/** The name without a trailing " - Exercises" or " – Tutorial" (any case). */
export function withoutCompanionSuffix(name: string): string {
  return name.trim().replace(COMPANION_SUFFIX, "").trim();
}

export function companionBase(name: string): string {
  return withoutCompanionSuffix(name).toLowerCase();
}

// ---------------------------------------------------------------------------
// Places and pairs

/** What the pair rules need of a group, whatever it is drawn from. */
export interface GroupLike {
  zone?: string | null;
  pair?: string | null;
}

/**
 * A group's items spread over its places: numbers listed in `gaps` stay
 * empty; the walk ends right after the last item.
 */
export function placesOf<T>(items: readonly T[], gaps?: readonly number[] | null): (T | null)[] {
  const empty = new Set(gaps ?? []);
  const places: (T | null)[] = [];
  let next = 0;
  for (let place = 0; next < items.length; place++) {
    if (empty.has(place)) places.push(null);
    else places.push(items[next++]);
  }
  return places;
}

export interface Pair<G> {
  left: G;
  right: G;
}

/**
 * The pairs among the groups, in list order of their first member. Both must
 * name each other; the left one is the earlier unless it sits in the right
 * zone and its partner does not.
 */
export function pairsOf<G extends GroupLike>(groups: readonly G[], keyOf: (group: G) => string): Pair<G>[] {
  const byKey = new Map<string, G>();
  for (const group of groups) if (!byKey.has(keyOf(group))) byKey.set(keyOf(group), group);
  const seen = new Set<G>();
  const pairs: Pair<G>[] = [];
  for (const group of groups) {
    if (seen.has(group) || !group.pair) continue;
    const partner = byKey.get(group.pair);
    if (!partner || partner === group || partner.pair !== keyOf(group) || seen.has(partner)) continue;
    seen.add(group);
    seen.add(partner);
    const swap = group.zone === "right" && partner.zone !== "right";
    pairs.push(swap ? { left: partner, right: group } : { left: group, right: partner });
  }
  return pairs;
}

export function partnerIn<G extends GroupLike>(pairs: readonly Pair<G>[], group: G): G | null {
  for (const pair of pairs) {
    if (pair.left === group) return pair.right;
    if (pair.right === group) return pair.left;
  }
  return null;
}

export type Row<T> = [T | null, T | null];

/**
 * The rows of a pair. With gaps lists on both sides the places line up as
 * they are; otherwise items are matched by companion base, keeping the right
 * side's order wherever the matches allow. Rows empty on both sides go.
 */
export function pairRows<T>(
  left: { items: readonly T[]; gaps?: readonly number[] | null },
  right: { items: readonly T[]; gaps?: readonly number[] | null },
  nameOf: (item: T) => string,
): Row<T>[] {
  const rows: Row<T>[] = [];
  if (Array.isArray(left.gaps) && Array.isArray(right.gaps)) {
    const l = placesOf(left.items, left.gaps);
    const r = placesOf(right.items, right.gaps);
    for (let i = 0; i < Math.max(l.length, r.length); i++) rows.push([l[i] ?? null, r[i] ?? null]);
  } else {
    const rightBases = right.items.map((item) => companionBase(nameOf(item)));
    const taken = new Set<number>();
    const matchOf = left.items.map((item) => {
      const base = companionBase(nameOf(item));
      const index = rightBases.findIndex((b, i) => b === base && !taken.has(i));
      if (index >= 0) taken.add(index);
      return index;
    });
    let cursor = 0;
    left.items.forEach((item, li) => {
      const match = matchOf[li];
      if (match < 0) {
        rows.push([item, null]);
        return;
      }
      if (match >= cursor) {
        for (let k = cursor; k < match; k++) if (!taken.has(k)) rows.push([null, right.items[k]]);
        cursor = match + 1;
      }
      rows.push([item, right.items[match]]);
    });
    for (let k = cursor; k < right.items.length; k++) if (!taken.has(k)) rows.push([null, right.items[k]]);
  }
  return rows.filter(([l, r]) => l !== null || r !== null);
}

// ---------------------------------------------------------------------------
// Groups as the grid draws them

export type Zone = "left" | "center" | "right";

export interface Member {
  tile: HomeTile;
  /** The name drawn under the cover; the full name when it is shortened. */
  shownName: string;
  fullName?: string;
  /** The path of the item on the same row of the partner group. */
  rowMate?: string;
}

export interface GroupLayout {
  key: string;
  name: string;
  tile: HomeTile;
  zone: Zone;
  pair: string | null;
  collapsed: boolean;
  gaps: number[] | null;
  /** One entry per place; null for an empty place. */
  places: (Member | null)[];
  /** Members in list order (the covers of a folded group). */
  members: HomeTile[];
}

export interface HomeLayout {
  loose: HomeTile[];
  groups: GroupLayout[];
  pairs: Pair<GroupLayout>[];
  /** Group keys by zone, in drawing order. */
  zones: Record<Zone, string[]>;
}

/** The group key of a tile: its `group_id`, else its path. */
export function groupKeyOf(tile: HomeTile): string {
  return tile.group_id ?? tile.path;
}

export function tileName(tile: HomeTile): string {
  return tile.name || "Untitled";
}

function member(tile: HomeTile): Member {
  return { tile, shownName: tileName(tile) };
}

function ownZone(zone: string | null | undefined): Zone {
  return zone === "left" || zone === "right" ? zone : "center";
}

/** Sorts the tiles into loose ones and groups, pairs them and gives each group its zone and places. */
export function buildLayout(tiles: readonly HomeTile[]): HomeLayout {
  const loose: HomeTile[] = [];
  const groups: GroupLayout[] = [];
  for (const tile of tiles) {
    if (tile.kind !== "group") {
      loose.push(tile);
      continue;
    }
    const items = tile.group_items ?? [];
    groups.push({
      key: groupKeyOf(tile),
      name: tile.group_name ?? tile.name,
      tile,
      zone: ownZone(tile.zone),
      pair: tile.pair ?? null,
      collapsed: tile.collapsed,
      gaps: tile.gaps ?? null,
      places: placesOf(items, tile.gaps).map((t) => (t ? member(t) : null)),
      members: items,
    });
  }

  const pairs = pairsOf(groups, (g) => g.key);
  for (const { left, right } of pairs) {
    left.zone = "left";
    right.zone = "right";
    const rows = pairRows(
      { items: left.members, gaps: left.gaps },
      { items: right.members, gaps: right.gaps },
      tileName,
    );
    left.places = rows.map(([l]) => (l ? member(l) : null));
    right.places = rows.map(([, r]) => (r ? member(r) : null));
    rows.forEach((_, i) => {
      const l = left.places[i];
      const r = right.places[i];
      if (!l || !r) return;
      l.rowMate = r.tile.path;
      r.rowMate = l.tile.path;
      const short = withoutCompanionSuffix(r.tile.name);
      if (short !== r.tile.name.trim() && companionBase(short) === companionBase(l.tile.name)) {
        r.shownName = short || "Untitled";
        r.fullName = r.tile.name;
      }
    });
  }

  const paired = new Set(pairs.flatMap((p) => [p.left, p.right]));
  const zones: Record<Zone, string[]> = {
    left: [
      ...pairs.map((p) => p.left.key),
      ...groups.filter((g) => !paired.has(g) && g.zone === "left").map((g) => g.key),
    ],
    right: [
      ...pairs.map((p) => p.right.key),
      ...groups.filter((g) => !paired.has(g) && g.zone === "right").map((g) => g.key),
    ],
    center: groups.filter((g) => g.zone === "center").map((g) => g.key),
  };
  return { loose, groups, pairs, zones };
}

/** The order of a single column (narrow and plain modes). */
export function columnOrder(layout: HomeLayout): string[] {
  const paired = new Set(layout.pairs.flatMap((p) => [p.left.key, p.right.key]));
  return [
    ...layout.pairs.flatMap((p) => [p.left.key, p.right.key]),
    ...layout.zones.left.filter((k) => !paired.has(k)),
    ...layout.zones.right.filter((k) => !paired.has(k)),
  ];
}

// ---------------------------------------------------------------------------
// Rings and clusters

export interface Point {
  x: number;
  y: number;
}

export interface Ring {
  count: number;
  radius: number;
  offset: number;
}

export interface RingLayout {
  scale: number;
  rings: Ring[];
  points: Point[];
}

function ringPlan(n: number, s: number): Ring[] {
  if (n === 0) return [];
  if (n <= 10) {
    const radius = n <= 1 ? 1.1 : Math.max(1.1, 1.25 / (2 * Math.sin(Math.PI / n)));
    return [{ count: n, radius: radius * s, offset: 0 }];
  }
  const rings: Ring[] = [];
  let left = n;
  for (let j = 0; left > 0; j++) {
    const u = 1.3 + 1.2 * j;
    const fits = Math.max(1, Math.floor(Math.PI / Math.asin(Math.min(1, 0.625 / u))));
    const count = Math.min(fits, left);
    rings.push({ count, radius: u * s, offset: j % 2 === 1 ? 0.5 : 0 });
    left -= count;
  }
  return rings;
}

function ringPoints(rings: readonly Ring[]): Point[] {
  const points: Point[] = [];
  for (const { count, radius, offset } of rings) {
    for (let i = 0; i < count; i++) {
      const angle = -Math.PI / 2 + ((i + offset) * 2 * Math.PI) / count;
      points.push({ x: radius * Math.cos(angle), y: radius * Math.sin(angle) });
    }
  }
  return points;
}

function crowded(points: readonly Point[]): boolean {
  for (let i = 0; i < points.length; i++)
    for (let j = i + 1; j < points.length; j++)
      if (Math.max(Math.abs(points[i].x - points[j].x), Math.abs(points[i].y - points[j].y)) < 1) return true;
  return false;
}

const ringCache = new Map<number, RingLayout>();

/** Member positions in units of one step; the same n always gives the same answer. */
export function ringLayout(n: number): RingLayout {
  const cached = ringCache.get(n);
  if (cached) return cached;
  let scale = 1;
  let rings = ringPlan(n, scale);
  let points = ringPoints(rings);
  while (crowded(points) && scale < 3) {
    scale += 0.02;
    rings = ringPlan(n, scale);
    points = ringPoints(rings);
  }
  const layout = { scale, rings, points };
  ringCache.set(n, layout);
  return layout;
}

export interface ClusterGeometry {
  width: number;
  height: number;
  /** Top-left corner of each place. */
  places: Point[];
  hubWidth: number;
}

export function clusterGeometry(n: number, t: number): ClusterGeometry {
  const { height: h, gap: g } = tileSizes(t);
  const step = Math.max(t, h) + g;
  const centres = ringLayout(n).points.map((p) => ({ x: p.x * step, y: p.y * step }));
  const halfWidth = Math.max(0.75 * t, ...centres.map((c) => Math.abs(c.x))) + t / 2;
  const halfHeight = Math.max(0.5 * h, ...centres.map((c) => Math.abs(c.y))) + h / 2;
  const width = Math.round(2 * (halfWidth + 16));
  const height = Math.round(2 * (halfHeight + 16));
  const places = centres.map((c) => ({
    x: Math.round(width / 2 + c.x - t / 2),
    y: Math.round(height / 2 + c.y - h / 2),
  }));
  const nearest = Math.min(...centres.map((c) => Math.hypot(c.x, c.y)));
  const hubWidth = n === 0 ? 160 : Math.max(80, Math.round(2 * (nearest - Math.max(t, h) / 2) - 8));
  return { width, height, places, hubWidth };
}

/** The width a group takes in its zone. */
export function groupWidth(group: GroupLayout, t: number): number {
  return group.collapsed ? FOLDED_WIDTH : clusterGeometry(group.places.length, t).width;
}

/** Angle in degrees of cover i of k around a folded group. */
export function foldedCoverAngle(i: number, k: number): number {
  return -90 + (i * 360) / k;
}

// ---------------------------------------------------------------------------
// Layout mode and fitting

export type LayoutMode = "wide" | "medium" | "narrow" | "plain";

export interface ModeInput {
  width: number;
  height: number;
  /** Widest cluster of the left and right zones; 0 when a zone is empty. */
  leftWidth: number;
  rightWidth: number;
  leftEmpty: boolean;
  rightEmpty: boolean;
  forced: "wide" | "medium";
}

export function layoutMode(input: ModeInput): LayoutMode {
  if (input.leftEmpty && input.rightEmpty) return "plain";
  if (input.width > input.height) return input.forced;
  const sides = (input.leftEmpty ? 0 : 1) + (input.rightEmpty ? 0 : 1);
  const room = Math.max(0, input.width - 60);
  const both = input.leftWidth + input.rightWidth;
  if (both + 28 * sides + 260 <= room) return "wide";
  if (both + 28 * (sides - 1) <= room) return "medium";
  return "narrow";
}

export function middleWidth(t: number, looseCount: number, clusterWidths: readonly number[]): number {
  const { gap } = tileSizes(t);
  const m = Math.min(3, looseCount);
  return Math.max(300, m * t + (m - 1) * gap, ...clusterWidths);
}

export interface FitState {
  size: number;
  forced: "wide" | "medium";
  key: string;
}

export interface FitMeasure {
  key: string;
  base: number;
  mode: LayoutMode;
  containerWidth: number;
  containerHeight: number;
  contentHeight: number;
  leftWidth: number;
  rightWidth: number;
  middleWidth: number;
}

/**
 * One step of fitting after a drawing: the state for the next drawing. A
 * changed situation starts again from the base size; a drawing that does not
 * fit shrinks the tiles, and a wide layout that would need tiny tiles turns
 * medium instead.
 */
export function fitStep(state: FitState, m: FitMeasure): FitState {
  if (m.key !== state.key) {
    if (state.size !== m.base || state.forced !== "wide") return { size: m.base, forced: "wide", key: m.key };
    state = { ...state, key: m.key };
  }
  const neededHeight = m.contentHeight + 40;
  const neededWidth =
    m.mode === "wide"
      ? m.leftWidth + m.rightWidth + 56 + m.middleWidth + 60
      : m.mode === "medium"
        ? m.leftWidth + m.rightWidth + 28 + 60
        : null;
  if (neededHeight <= m.containerHeight + 1 && (neededWidth === null || neededWidth <= m.containerWidth + 1))
    return state;
  const ratio = Math.min(m.containerHeight / neededHeight, neededWidth === null ? 1 : m.containerWidth / neededWidth);
  const candidate = Math.floor(state.size * ratio) - 2;
  if (m.mode === "wide" && candidate < 104) return { ...state, forced: "medium", size: m.base };
  const size = Math.max(48, candidate);
  return size < state.size ? { ...state, size } : state;
}

/** How far the grid moves down to sit in the middle of the window. */
export function topMargin(
  containerHeight: number,
  gridHeight: number,
  windowHeight: number,
  containerTop: number,
): number {
  return Math.round(
    Math.max(0, Math.min(containerHeight - gridHeight, (windowHeight - gridHeight) / 2 - containerTop)),
  );
}

// ---------------------------------------------------------------------------
// Pointer targets

export type TileSide = "into" | "before" | "after";

export type DropTarget =
  | { kind: "tile"; path: string; side: TileSide }
  | { kind: "place"; group: string; place: number }
  | { kind: "group"; group: string }
  | { kind: "loose" };

/** Compared by value, so an unchanged target causes no redraw. */
export function sameTarget(a: DropTarget | null, b: DropTarget | null): boolean {
  if (a === null || b === null) return a === b;
  return JSON.stringify(a) === JSON.stringify(b);
}

/** The side of a loose tile under the pointer, from its horizontal position (0 to 1). */
export function looseSide(fraction: number): TileSide {
  if (fraction >= 0.3 && fraction <= 0.7) return "into";
  return fraction < 0.5 ? "before" : "after";
}

export const DRAG_DISTANCE_MOUSE = 5;
export const DRAG_DISTANCE_OTHER = 10;
export const TOUCH_HOLD_MS = 400;
export const TOUCH_HOLD_MOVE = 4;
export const HOVER_SATELLITE_MS = 300;

// ---------------------------------------------------------------------------
// Continue

export interface ContinueEntry {
  path: string;
  title: string;
  modified: number;
  /** The notebook the note lives in; absent for a note on its own. */
  notebookPath?: string;
  notebookName?: string;
}

/** Every tile that stands on its own, with the members of groups one level down. */
export function flatTiles(tiles: readonly HomeTile[]): HomeTile[] {
  return tiles.flatMap((tile) => (tile.kind === "group" ? (tile.group_items ?? []) : [tile]));
}

/** The three most recently changed notes of tiles that exist, newest first. */
export function continueEntries(
  tiles: readonly HomeTile[],
  recent: Readonly<Record<string, readonly RecentNote[] | undefined>>,
): ContinueEntry[] {
  const entries: ContinueEntry[] = [];
  for (const tile of flatTiles(tiles)) {
    if (tile.missing) continue;
    const notes = Object.hasOwn(recent, tile.path) ? (recent[tile.path] ?? []) : [];
    for (const note of notes) {
      entries.push(
        tile.kind === "notebook" ? { ...note, notebookPath: tile.path, notebookName: tile.name } : { ...note },
      );
    }
  }
  entries.sort((a, b) => b.modified - a.modified);
  const seen = new Set<string>();
  return entries.filter((e) => !seen.has(e.path) && seen.add(e.path)).slice(0, 3);
}
