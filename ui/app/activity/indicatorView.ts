// What the activity indicator shows for a list at a moment.

import type { ActivityEntry, ActivityKind } from "./activityList";

/** Work shorter than this never shows; it would only flicker. */
export const VISIBLE_AFTER_MS = 600;

export type Ring = { kind: "arc"; value: number } | { kind: "spin" };

export interface IndicatorView {
  shown: boolean;
  state: "running" | "error" | "warn" | "done" | "idle";
  label: string;
  icon: ActivityKind | null;
  ring: Ring;
  badge: number | null;
  /** When to look again, in ms, because a running entry is about to become visible. */
  recheckIn: number | null;
}

function visibleRunning(entries: readonly ActivityEntry[], now: number): ActivityEntry[] {
  return entries.filter((e) => e.state === "running" && now - e.started >= VISIBLE_AFTER_MS);
}

function keepsIndicator(e: ActivityEntry): boolean {
  if (!e.unseen) return false;
  if (e.state === "error" || e.state === "warn") return true;
  return e.state === "done" && (e.kind !== "ai" || e.id === "podcast");
}

export function indicatorView(entries: readonly ActivityEntry[], now: number, popOpen: boolean): IndicatorView {
  const running = visibleRunning(entries, now);
  const young = entries.filter((e) => e.state === "running" && now - e.started < VISIBLE_AFTER_MS);
  const recheckIn = young.length ? Math.min(...young.map((e) => e.started + VISIBLE_AFTER_MS - now)) + 10 : null;

  let state: IndicatorView["state"] = "idle";
  let label = "";
  if (running.length > 0) {
    state = "running";
    label = running.length + " running: " + running.map((e) => e.title).join(", ");
  } else if (entries.some((e) => e.unseen && e.state === "error")) {
    state = "error";
    label = "Something didn't finish";
  } else if (entries.some((e) => e.unseen && e.state === "warn")) {
    state = "warn";
    label = "Something needs a look";
  } else if (entries.some((e) => e.unseen && e.state === "done")) {
    state = "done";
    label = "Finished";
  }

  const shown = running.length > 0 || entries.some(keepsIndicator) || popOpen;
  const icon = running[0]?.kind ?? entries[0]?.kind ?? null;
  const single = running.length === 1 ? running[0] : undefined;
  const ring: Ring =
    single && typeof single.progress === "number"
      ? { kind: "arc", value: Math.max(4, single.progress * 100) }
      : { kind: "spin" };
  return { shown, state, label, icon, ring, badge: running.length > 1 ? running.length : null, recheckIn };
}

/** The state text of a row of the pop-up. */
export function stateText(e: ActivityEntry, formatTime: (ms: number) => string): string {
  if (e.detail) return e.detail;
  switch (e.state) {
    case "running":
      return "Working…";
    case "done":
      return "Done " + formatTime(e.ended ?? e.started);
    case "warn":
      return "Needs a look";
    case "error":
      return "Didn't finish";
  }
}
