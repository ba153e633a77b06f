// The floating Moodle window's geometry and the docked pane's width.

export interface Geometry {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function defaultGeometry(winW: number, winH: number): Geometry {
  const width = Math.min(560, Math.max(320, winW - 80));
  const height = Math.min(720, Math.max(420, winH - 80));
  return clampGeometry({ left: winW - width - 24, top: Math.round((winH - height) / 2) }, width, height, winW, winH);
}

function clampGeometry(at: { left: number; top: number }, w: number, h: number, winW: number, winH: number): Geometry {
  const width = Math.min(Math.max(220, winW - 16), Math.max(220, w));
  const height = Math.min(Math.max(280, winH - 16), Math.max(280, h));
  const left = Math.min(Math.max(0, winW - width), Math.max(0, at.left));
  const top = Math.min(Math.max(0, winH - height), Math.max(0, at.top));
  return { left, top, width, height };
}

export function clamp(g: Geometry, winW: number, winH: number): Geometry {
  return clampGeometry(g, g.width, g.height, winW, winH);
}

export const DOCK_MIN = 220;

export function defaultDockWidth(rowWidth: number): number {
  return Math.round(Math.min(920, Math.max(DOCK_MIN, rowWidth * 0.46)));
}

export function clampDockWidth(width: number, containerWidth: number): number {
  return Math.min(Math.max(DOCK_MIN, containerWidth - 280), Math.max(DOCK_MIN, width));
}
