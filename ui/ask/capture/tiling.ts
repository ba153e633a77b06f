// How an area is cut into screen captures: the density that keeps formulas
// readable, the zoom and scale of the tiles, and at most 12 tiles.

export const MAX_TILES = 12;
const MAX_TILE_PX = 2048;
const TARGET_PX = 1600;

export interface Tile {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface TilePlan {
  zoom: number;
  scale: number;
  tiles: Tile[];
}

export interface TileInput {
  /** The area in note units. */
  area: Tile;
  /** The current zoom: screen width ÷ area width. */
  zoom: number;
  devicePixelRatio: number;
  dpi: number;
  /** The visible clip of the view, in screen pixels. */
  clipW: number;
  clipH: number;
  /** Whether the view can bring an area into view at another zoom. */
  canFrame: boolean;
}

export function density(area: Tile, dpr: number, dpi: number): number {
  return Math.min(12, Math.max(dpr, dpi / 96, TARGET_PX / Math.max(area.w, area.h)));
}

export function cutTiles(area: Tile, u: number, d: number, clipW: number, clipH: number): Tile[] {
  const tileW = Math.max(24, Math.min(MAX_TILE_PX / (u * d), (clipW - 24) / u));
  const tileH = Math.max(24, Math.min(MAX_TILE_PX / (u * d), (clipH - 24) / u));
  const cols = Math.max(1, Math.ceil(area.w / tileW));
  const rows = Math.max(1, Math.ceil(area.h / tileH));
  const w = area.w / cols;
  const h = area.h / rows;
  const tiles: Tile[] = [];
  for (let r = 0; r < rows; r++)
    for (let c = 0; c < cols; c++) tiles.push({ x: area.x + c * w, y: area.y + r * h, w, h });
  return tiles;
}

/** The tiles of one capture, with the zoom they are framed at and the capture scale. */
export function planTiles(input: TileInput): TilePlan | null {
  const { area, zoom: i, devicePixelRatio: a, clipW, clipH } = input;
  if (!(area.w > 1 && area.h > 1) || !(i > 0)) return null;
  const o = density(area, a, input.dpi);
  if (input.canFrame) {
    const floor = Math.min(i, o / a);
    let u = Math.min(30, Math.max(i, o / a));
    let d = Math.max(a, Math.min(8, o / u));
    let tiles = cutTiles(area, u, d, clipW, clipH);
    while (tiles.length > MAX_TILES && u > 1.01 * floor) {
      u = Math.max(floor, 0.85 * u);
      d = Math.max(a, Math.min(8, o / u));
      tiles = cutTiles(area, u, d, clipW, clipH);
    }
    return { zoom: u, scale: d, tiles };
  }
  let d = Math.max(a, Math.min(8, o / i));
  let tiles = cutTiles(area, i, d, clipW, clipH);
  while (tiles.length > MAX_TILES && d > a + 0.05) {
    d = Math.max(a, 0.85 * d);
    tiles = cutTiles(area, i, d, clipW, clipH);
  }
  return { zoom: i, scale: d, tiles };
}

/** Whether a captured picture shows the part it was asked for. */
export function captureMatches(pxW: number, pxH: number, visW: number, visH: number, scale: number): boolean {
  if (pxW < 8 || pxH < 8 || visW < 8 || visH < 8) return false;
  const ratio = pxW / pxH / (visW / visH);
  if (ratio < 1 / 1.08 || ratio > 1.08) return false;
  const density = pxW / (visW * scale);
  return density >= 0.8 && density <= 1.35;
}

/** The size of the overview picture assembled from tiles. */
export function overviewScale(area: Tile, d: number, u: number): number {
  return d * u * Math.min(1, 1400 / (Math.max(area.w, area.h) * d * u));
}
