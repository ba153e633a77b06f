// When the title row and the note list hide on their own: the mode of each
// (pinned, dynamic, hover) from the settings, and the dynamic rules, which
// look at the view's camera and at what lies under the list.

import type { Settings } from "../app/api";
import type { Rect } from "../editor/geometry/points";
import { rectsIntersect } from "../editor/geometry/points";

export type AutohideMode = "none" | "dynamic" | "hover";

export const TITLE_HIDE_ABOVE = 48;
export const TITLE_SHOW_AT = 24;
export const LIST_RULE_EVERY_MS = 280;
export const LEAVE_HIDE_MS = 220;

export function autohideMode(mode: unknown, flag: unknown, fallback: AutohideMode): AutohideMode {
  if (mode === "none" || mode === "dynamic" || mode === "hover") return mode;
  if (typeof flag === "boolean") return flag ? "dynamic" : "none";
  return fallback;
}

export function titleMode(s: Settings): AutohideMode {
  return autohideMode(s.title_autohide_mode, s.title_auto_hide, "dynamic");
}

export function listMode(s: Settings): AutohideMode {
  return autohideMode(s.sidebar_autohide_mode, s.sidebar_auto_hide, "none");
}

/** The settings a pick of the auto-hide picker writes. */
export function modeSettings(bar: "title" | "list", mode: AutohideMode): Partial<Settings> {
  return bar === "title"
    ? { title_autohide_mode: mode, title_auto_hide: mode !== "none" }
    : { sidebar_autohide_mode: mode, sidebar_auto_hide: mode !== "none" };
}

/** The title row's dynamic rule with hysteresis: hidden past 48 world units of scroll, shown again at 24. */
export function titleHidden(wasHidden: boolean, cam: { y: number; z: number }): boolean {
  const top = -cam.y / (cam.z || 1);
  if (!wasHidden) return top > TITLE_HIDE_ABOVE;
  return top > TITLE_SHOW_AT;
}

/**
 * The list's dynamic rule: hidden while any object lies in the band from the
 * view's left edge to the list's width plus 80 px (135 px while hidden),
 * from 40 px above to 40 px below the view, in world units.
 */
export function listHidden(
  wasHidden: boolean,
  cam: { x: number; y: number; z: number; h: number },
  listWidth: number,
  bounds: readonly Rect[],
): boolean {
  const z = cam.z || 1;
  const reach = wasHidden ? 135 : listWidth + 80;
  const band: Rect = { x: -cam.x / z, y: (-cam.y - 40) / z, w: reach / z, h: (cam.h + 80) / z };
  return bounds.some((b) => rectsIntersect(b, band));
}

export const MODE_TEXT: Record<AutohideMode, [string, string]> = {
  none: ["Pinned", "Always stays open"],
  dynamic: ["Dynamic", "Adapts to scroll & content"],
  hover: ["Hover only", "Reveals on mouse hover"],
};
