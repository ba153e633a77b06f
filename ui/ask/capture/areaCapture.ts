// Turning an area of a note into staged PNG files for a chat assistant: the
// render road (the note's objects drawn off screen) and the screen road (the
// area captured as the page shows it, tile by tile), with a map of what each
// picture shows.

import { api, type AreaRenderResult, type AreaShot, type Json } from "../../app/api";
import type { NoteArea, Rect } from "../cardLogic";
import { areaOnScreen, intersect, viewOfArea } from "./registry";
import { captureMatches, overviewScale, planTiles } from "./tiling";

/** A staged picture of the area, as the render road reports it less its bytes. */
export type Shot = Omit<AreaShot, "png_b64">;

export interface AreaRender {
  previewB64: string;
  filePaths: string[];
  map: { note: string; area: Rect; shots: Shot[]; mapPath?: string | null };
}

export interface AnalyzeCapture {
  pngB64: string;
  filePath: string;
  filePaths: string[];
  previewUrl: string;
  map?: AreaRender["map"];
}

export const PNG_URL = "data:image/png;base64,";
const frame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));

/** A PNG's size from its header; fails when the bytes are not a PNG. */
export function pngSize(b64: string): { w: number; h: number } {
  let bytes: string;
  try {
    bytes = atob(b64.slice(0, 44));
  } catch {
    throw new Error("Couldn't read the capture.");
  }
  if (bytes.length < 24 || bytes.slice(1, 4) !== "PNG" || bytes.slice(12, 16) !== "IHDR")
    throw new Error("Couldn't read the capture.");
  const num = (at: number) =>
    ((bytes.charCodeAt(at) << 24) |
      (bytes.charCodeAt(at + 1) << 16) |
      (bytes.charCodeAt(at + 2) << 8) |
      bytes.charCodeAt(at + 3)) >>>
    0;
  return { w: num(16), h: num(20) };
}

function fromRender(area: NoteArea, answer: AreaRenderResult): AreaRender | null {
  if (!answer.shots.length) return null;
  return {
    previewB64: answer.shots[0].png_b64,
    filePaths: answer.shots.map((s) => s.path),
    map: {
      note: area.key,
      area: { x: area.x, y: area.y, w: area.w, h: area.h },
      shots: answer.shots.map((s) => ({
        path: s.path,
        x: s.x,
        y: s.y,
        w: s.w,
        h: s.h,
        px_w: s.px_w,
        px_h: s.px_h,
        overview: false,
      })),
      mapPath: answer.map_path,
    },
  };
}

async function renderRoad(area: NoteArea, dpi: number, engineOnly: boolean): Promise<AreaRender | null> {
  const view = viewOfArea(area);
  if (!view) return null;
  const answer = await api.renderNoteArea({
    objects: view.content(area).objects as Json[],
    x: area.x,
    y: area.y,
    w: area.w,
    h: area.h,
    dpi,
    noteKey: area.key,
    ...(engineOnly ? { engineOnly: true } : {}),
  });
  return fromRender(area, answer);
}

/** Render an area: the note's own drawing first, the screen next, the full renderer last. */
export async function renderArea(
  area: NoteArea,
  dpi = 300,
  hide: readonly HTMLElement[] = [],
): Promise<AreaRender | null> {
  try {
    const shot = await renderRoad(area, dpi, true);
    if (shot) return shot;
  } catch (error) {
    console.warn("The page renderer failed; capturing the screen.", error);
  }
  try {
    const shot = await captureArea(area, dpi, hide);
    if (shot) return shot;
  } catch (error) {
    console.warn("Capturing the page failed.", error);
  }
  try {
    return await renderRoad(area, dpi, false);
  } catch (error) {
    console.warn("Rendering the area from the note failed; capturing the screen instead.", error);
    return null;
  }
}

function hideForCapture(hide: readonly HTMLElement[]): () => void {
  const before = hide.map((el) => el.style.visibility);
  hide.forEach((el) => (el.style.visibility = "hidden"));
  document.body.classList.add("capturing");
  return () => {
    hide.forEach((el, i) => (el.style.visibility = before[i]));
    document.body.classList.remove("capturing");
  };
}

/** A part of the window in device pixels, from the screen. */
export async function screenShot(rect: Rect): Promise<string> {
  const dpr = window.devicePixelRatio || 1;
  return api.captureScreenRegion(
    Math.round((window.screenX + rect.x) * dpr),
    Math.round((window.screenY + rect.y) * dpr),
    Math.max(1, Math.round(rect.w * dpr)),
    Math.max(1, Math.round(rect.h * dpr)),
  );
}

interface TileShot {
  b64: string;
  part: Rect;
  w: number;
  h: number;
}

async function assembleOverview(area: Rect, scale: number, tiles: readonly TileShot[]): Promise<string> {
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(area.w * scale));
  canvas.height = Math.max(1, Math.round(area.h * scale));
  const g = canvas.getContext("2d");
  if (!g) throw new Error("Couldn't build the overview.");
  for (const tile of tiles) {
    const image = new Image();
    image.src = PNG_URL + tile.b64;
    await image.decode();
    g.drawImage(
      image,
      (tile.part.x - area.x) * scale,
      (tile.part.y - area.y) * scale,
      tile.part.w * scale,
      tile.part.h * scale,
    );
  }
  return canvas.toDataURL("image/png").slice(PNG_URL.length);
}

/** Capture an area as the page shows it, tile by tile. */
export async function captureArea(
  area: NoteArea,
  dpi = 300,
  hide: readonly HTMLElement[] = [],
): Promise<AreaRender | null> {
  const onScreen = areaOnScreen(area, true);
  if (!(area.w > 1 && area.h > 1) || !onScreen) return null;
  const dpr = window.devicePixelRatio || 1;
  const view = onScreen.view;
  const canFrame = view.movable();
  const plan = planTiles({
    area,
    zoom: onScreen.rect.w / area.w,
    devicePixelRatio: dpr,
    dpi,
    clipW: onScreen.clip.w,
    clipH: onScreen.clip.h,
    canFrame,
  });
  if (!plan) return null;
  const show = hideForCapture(hide);
  let restore: (() => void) | null = null;
  const shots: TileShot[] = [];
  try {
    await frame();
    await frame();
    for (const tile of plan.tiles) {
      const tileArea = { key: area.key, ...tile };
      let place = areaOnScreen(tileArea, true);
      const win = { x: 0, y: 0, w: window.innerWidth, h: window.innerHeight };
      const visible = () => (place ? intersect(intersect(place.rect, place.clip) ?? place.rect, win) : null);
      let part = visible();
      const whole = place && part && Math.abs(part.w - place.rect.w) <= 2 && Math.abs(part.h - place.rect.h) <= 2;
      const atZoom = place && Math.abs(place.zoom - plan.zoom) <= 0.005 * plan.zoom;
      if (canFrame && (!whole || !atZoom)) {
        const back = view.frame(tile, plan.zoom);
        restore ??= back;
        for (let i = 0; i < 3; i++) await frame();
        place = areaOnScreen(tileArea, true);
        part = visible();
      }
      if (!place || !part || part.w < 8 || part.h < 8) continue;
      const z = place.zoom;
      const partArea = {
        x: tile.x + (part.x - place.rect.x) / z,
        y: tile.y + (part.y - place.rect.y) / z,
        w: part.w / z,
        h: part.h / z,
      };
      let b64: string;
      try {
        b64 = await api.captureViewRegion(part.x, part.y, part.w, part.h, plan.scale);
        const size = pngSize(b64);
        if (!captureMatches(size.w, size.h, part.w, part.h, plan.scale))
          throw new Error("The capture didn't match the area.");
      } catch {
        b64 = await screenShot(part);
      }
      const size = pngSize(b64);
      shots.push({ b64, part: partArea, w: size.w, h: size.h });
    }
  } finally {
    if (restore) {
      restore();
      await frame();
    }
    show();
  }
  if (!shots.length) return null;
  const pictures: { b64: string; shot: Omit<Shot, "path"> }[] = [];
  const single =
    shots.length === 1 &&
    Math.abs(shots[0].part.x - area.x) <= 1.5 &&
    Math.abs(shots[0].part.y - area.y) <= 1.5 &&
    Math.abs(shots[0].part.w - area.w) <= 0.04 * area.w &&
    Math.abs(shots[0].part.h - area.h) <= 0.04 * area.h;
  if (!single) {
    const scale = overviewScale(area, plan.scale, plan.zoom);
    const b64 = await assembleOverview(area, scale, shots);
    const size = pngSize(b64);
    pictures.push({
      b64,
      shot: { x: area.x, y: area.y, w: area.w, h: area.h, px_w: size.w, px_h: size.h, overview: true },
    });
  }
  for (const s of shots) pictures.push({ b64: s.b64, shot: { ...s.part, px_w: s.w, px_h: s.h, overview: false } });
  const staged: Shot[] = [];
  for (const p of pictures) staged.push({ path: await api.stageAnalyzePng(p.b64), ...p.shot });
  return {
    previewB64: pictures[0].b64,
    filePaths: staged.map((s) => s.path),
    map: { note: area.key, area: { x: area.x, y: area.y, w: area.w, h: area.h }, shots: staged },
  };
}

/** The analyze overlay's capture: the area at 300 dpi, else the screen rectangle itself. */
export async function analyzeCapture(
  rect: Rect,
  hide: readonly HTMLElement[],
  area: NoteArea | null,
  areaOf: (r: Rect) => NoteArea | null,
): Promise<AnalyzeCapture> {
  const target = area ?? areaOf(rect);
  if (target) {
    try {
      const shot = await captureArea(target, 300, hide);
      if (shot)
        return {
          pngB64: shot.previewB64,
          filePath: shot.filePaths[0],
          filePaths: shot.filePaths,
          previewUrl: PNG_URL + shot.previewB64,
          map: shot.map,
        };
    } catch (error) {
      console.warn("Capturing the page failed.", error);
    }
  }
  const show = hideForCapture(hide);
  let b64: string;
  try {
    await frame();
    await frame();
    b64 = await screenShot(rect);
  } finally {
    show();
  }
  const path = await api.stageAnalyzePng(b64);
  return { pngB64: b64, filePath: path, filePaths: [path], previewUrl: PNG_URL + b64 };
}
