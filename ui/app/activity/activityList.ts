// One shared list of long-running work (exports, sync, downloads, AI jobs),
// newest start first. It lives in the page's memory only.

export type ActivityKind = "ai" | "sync" | "export";
export type ActivityState = "running" | "done" | "error" | "warn";

export interface ActivityEntry {
  id: string;
  kind: ActivityKind;
  title: string;
  detail?: string;
  progress?: number;
  state: ActivityState;
  started: number;
  ended?: number;
  unseen?: boolean;
  open?: () => void;
  also?: { label: string; run: () => void };
  cancel?: () => void;
}

export type ActivityFields = Partial<Omit<ActivityEntry, "id" | "state" | "started" | "ended" | "unseen">>;
type StartFields = Pick<ActivityEntry, "kind" | "title"> & ActivityFields;

/** A finished entry that ran this long waits to be seen. */
export const UNSEEN_AFTER_MS = 4000;
export const DONE_KEPT_MS = 600000;

export interface ActivityList {
  startActivity(id: string, fields: StartFields): void;
  updateActivity(id: string, fields: ActivityFields): void;
  finishActivity(id: string, fields?: ActivityFields): void;
  failActivity(id: string, detail: string, open?: () => void): void;
  warnActivity(id: string, detail: string, open?: () => void): void;
  hasActivity(id: string): boolean;
  removeActivity(id: string): void;
  markActivitiesSeen(): void;
  list(): readonly ActivityEntry[];
  /** The listener hears the current list at once and after every change. */
  subscribe(listener: (entries: readonly ActivityEntry[]) => void): () => void;
}

export function createActivityList(now: () => number = () => Date.now()): ActivityList {
  let entries: readonly ActivityEntry[] = [];
  const listeners = new Set<(entries: readonly ActivityEntry[]) => void>();

  function replace(next: readonly ActivityEntry[]): void {
    entries = next;
    for (const listener of [...listeners]) listener(entries);
  }

  function change(id: string, edit: (entry: ActivityEntry) => ActivityEntry | null): void {
    const index = entries.findIndex((e) => e.id === id);
    if (index < 0) return;
    const edited = edit(entries[index]);
    if (!edited) return;
    replace(entries.map((e, i) => (i === index ? edited : e)));
  }

  function trouble(state: "error" | "warn", id: string, detail: string, open?: () => void): void {
    change(id, (e) => {
      const next: ActivityEntry = { ...e, state, detail, ended: now(), unseen: true };
      delete next.progress;
      if (open) next.open = open;
      return next;
    });
  }

  return {
    startActivity(id, fields) {
      const entry: ActivityEntry = { ...fields, id, state: "running", started: now() };
      replace([entry, ...entries.filter((e) => e.id !== id)]);
    },
    updateActivity(id, fields) {
      change(id, (e) => ({ ...e, ...fields }));
    },
    finishActivity(id, fields) {
      const ended = now();
      change(id, (e) => {
        if (e.state !== "running") return null;
        const next: ActivityEntry = { ...e, ...fields, state: "done", ended };
        delete next.progress;
        if (ended - e.started >= UNSEEN_AFTER_MS) next.unseen = true;
        return next;
      });
      setTimeout(() => {
        const e = entries.find((x) => x.id === id);
        // A newer run under the same id has its own end time and its own timer.
        if (e && e.state === "done" && e.ended === ended) replace(entries.filter((x) => x !== e));
      }, DONE_KEPT_MS);
    },
    failActivity: (id, detail, open) => trouble("error", id, detail, open),
    warnActivity: (id, detail, open) => trouble("warn", id, detail, open),
    hasActivity: (id) => entries.some((e) => e.id === id),
    removeActivity(id) {
      if (entries.some((e) => e.id === id)) replace(entries.filter((e) => e.id !== id));
    },
    markActivitiesSeen() {
      if (entries.some((e) => e.unseen)) replace(entries.map((e) => (e.unseen ? { ...e, unseen: false } : e)));
    },
    list: () => entries,
    subscribe(listener) {
      listeners.add(listener);
      listener(entries);
      return () => listeners.delete(listener);
    },
  };
}

export const activityList: ActivityList = createActivityList();
