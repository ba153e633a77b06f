// What the activity indicator shows for a list at a moment.

import type { ActivityEntry, ActivityKind } from "./activityList";

/** Work shorter than this never shows; it would only flicker. */
export const VISIBLE_AFTER_MS = 600;

/**
 * The ring around the icon: an arc of the reported progress, a turning arc
 * while work runs without a figure, and a still full ring once nothing runs.
 */
export type Ring = { kind: "arc"; value: number } | { kind: "spin" } | { kind: "still" };

/** The mark beside the icon once nothing runs: finished, failed or needs a look. */
export type Mark = "done" | "error" | "warn" | null;

export interface IndicatorView {
  shown: boolean;
  state: "running" | "error" | "warn" | "done" | "idle";
  label: string;
  icon: ActivityKind | null;
  ring: Ring;
  /** The running entry's progress as a whole percentage, when it reports one. */
  percent: number | null;
  mark: Mark;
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
  const progress = single && typeof single.progress === "number" ? single.progress : null;
  const ring: Ring =
    progress !== null
      ? { kind: "arc", value: Math.max(4, progress * 100) }
      : running.length > 0
        ? { kind: "spin" }
        : { kind: "still" };
  const percent = progress !== null ? Math.round(Math.min(1, Math.max(0, progress)) * 100) : null;
  const mark: Mark = state === "running" || state === "idle" ? null : state;
  const badge = running.length > 1 ? running.length : null;
  return { shown, state, label, icon, ring, percent, mark, badge, recheckIn };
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
