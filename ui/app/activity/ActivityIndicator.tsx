// The small button that shows that work runs, finished or needs a look, with
// its pop-up of one row per entry. Home's tool row and the notebook header
// mount it in the corner the quick-ask field holds.

import { useEffect, useRef, useState } from "react";
import { useOutsideClose } from "../../common/useOutsideClose";
import { useCoverNativeViews } from "../dialogs/coverNativeViews";
import { activityList as sharedList, type ActivityEntry, type ActivityKind, type ActivityList } from "./activityList";
import { indicatorView, stateText, type Mark } from "./indicatorView";

const KIND_ICONS: Record<ActivityKind, string> = { ai: "✦", sync: "⟳", export: "⇩" };
const MARKS: Record<NonNullable<Mark>, string> = { done: "✓", error: "!", warn: "!" };

function formatTime(ms: number): string {
  return new Date(ms).toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
}

export function useActivityEntries(list: ActivityList): readonly ActivityEntry[] {
  const [entries, setEntries] = useState<readonly ActivityEntry[]>(() => list.list());
  useEffect(() => list.subscribe(setEntries), [list]);
  return entries;
}

export function ActivityIndicator({ list = sharedList }: { list?: ActivityList }) {
  const entries = useActivityEntries(list);
  const [open, setOpen] = useState(false);
  const [, setTick] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const view = indicatorView(entries, Date.now(), open);

  useEffect(() => {
    if (view.recheckIn === null) return;
    const timer = setTimeout(() => setTick((n) => n + 1), view.recheckIn);
    return () => clearTimeout(timer);
  }, [entries, view.recheckIn]);

  useEffect(() => {
    if (open) list.markActivitiesSeen();
  }, [open, entries, list]);

  useOutsideClose(open, root, () => setOpen(false));

  useCoverNativeViews(open, ".activity-pop");

  if (!view.shown) return null;
  const ringValue = view.ring.kind === "arc" ? view.ring.value : view.ring.kind === "spin" ? 28 : 100;
  return (
    <div className="activity" ref={root}>
      <button
        type="button"
        className="activity-btn"
        data-state={view.state}
        title={view.label}
        aria-label={view.label}
        onClick={() => setOpen((o) => !o)}
      >
        <svg
          className={view.ring.kind === "spin" ? "activity-ring spin" : "activity-ring"}
          viewBox="0 0 36 36"
          data-ring={view.ring.kind}
        >
          <circle cx="18" cy="18" r="15.9155" pathLength="100" strokeDasharray={`${ringValue} ${100 - ringValue}`} />
        </svg>
        {view.percent !== null ? (
          <span className="activity-percent">{view.percent + "%"}</span>
        ) : (
          <span className="activity-icon">{view.icon ? KIND_ICONS[view.icon] : ""}</span>
        )}
        {view.mark ? (
          <span className="activity-mark" data-mark={view.mark} aria-hidden="true">
            {MARKS[view.mark]}
          </span>
        ) : null}
        {view.badge !== null ? <span className="activity-badge">{view.badge}</span> : null}
      </button>
      {open ? (
        <div className="activity-pop popover" role="list">
          {entries.length === 0 ? <div className="activity-empty">Nothing running.</div> : null}
          {entries.map((e) => (
            <div key={e.id} className="activity-row" role="listitem" data-state={e.state}>
              <button
                type="button"
                className="activity-main"
                disabled={!e.open}
                onClick={() => {
                  e.open?.();
                  setOpen(false);
                }}
              >
                <span className="activity-icon">{KIND_ICONS[e.kind]}</span>
                <span className="activity-title">{e.title}</span>
                <span className="activity-state">{stateText(e, formatTime)}</span>
              </button>
              {e.state === "done" && e.also ? (
                <button
                  type="button"
                  className="btn"
                  onClick={() => {
                    e.also?.run();
                    setOpen(false);
                  }}
                >
                  {e.also.label}
                </button>
              ) : null}
              {e.state === "running" && e.cancel ? (
                <button
                  type="button"
                  className="icon-btn"
                  title="Cancel"
                  aria-label="Cancel"
                  onClick={() => e.cancel?.()}
                >
                  ■
                </button>
              ) : null}
              {e.state !== "running" ? (
                <button
                  type="button"
                  className="icon-btn"
                  title="Remove"
                  aria-label="Remove"
                  onClick={() => list.removeActivity(e.id)}
                >
                  ×
                </button>
              ) : null}
            </div>
          ))}
        </div>
      ) : null}
    </div>
  );
}
