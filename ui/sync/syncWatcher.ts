// What the sync watcher does with each new status: keep the one "sync"
// entry of the activity list in step, and open the conflict dialog once when
// conflicts appear (not again while the list shrinks as files are resolved).

import type { ActivityList } from "../app/activity/activityList";
import type { GitSyncStatus } from "../app/api";
import { strings } from "../app/strings";
import { syncErrorLine } from "./syncText";

export const SYNC_ACTIVITY_ID = "sync";

export interface SyncWatcherActions {
  openSettings(): void;
  /** Shows (true) or hides (false) the conflict dialog. */
  showConflicts(open: boolean): void;
}

export interface SyncWatcher {
  update(status: GitSyncStatus | null): void;
}

export function createSyncWatcher(list: ActivityList, actions: SyncWatcherActions): SyncWatcher {
  let remembered = "";

  function ensureEntry(): void {
    if (!list.hasActivity(SYNC_ACTIVITY_ID))
      list.startActivity(SYNC_ACTIVITY_ID, { kind: "sync", title: strings.gitSync, open: actions.openSettings });
  }

  function followConflicts(status: GitSyncStatus): void {
    if (status.state !== "conflict") {
      actions.showConflicts(false);
      remembered = "";
      return;
    }
    const names = status.conflicts.map((c) => c.name).join("\n");
    if (names && names !== remembered) {
      if (!remembered) actions.showConflicts(true);
      remembered = names;
    }
  }

  return {
    update(status) {
      const state = status?.state ?? "";
      if (status && state === "syncing") {
        list.removeActivity(SYNC_ACTIVITY_ID);
        list.startActivity(SYNC_ACTIVITY_ID, { kind: "sync", title: strings.gitSync, open: actions.openSettings });
      } else if (status && state === "ok") {
        if (status.detail) {
          ensureEntry();
          list.warnActivity(SYNC_ACTIVITY_ID, status.detail, actions.openSettings);
        } else if (list.list().some((e) => e.id === SYNC_ACTIVITY_ID && e.state === "running")) {
          list.finishActivity(SYNC_ACTIVITY_ID, { detail: strings.gitSyncDone });
        }
      } else if (status && state === "error") {
        ensureEntry();
        list.failActivity(SYNC_ACTIVITY_ID, syncErrorLine(status), actions.openSettings);
      } else if (status && state === "conflict") {
        ensureEntry();
        list.failActivity(SYNC_ACTIVITY_ID, strings.gitSyncConflictLine(status.conflicts.length), () =>
          actions.showConflicts(true),
        );
      } else {
        list.removeActivity(SYNC_ACTIVITY_ID);
      }
      if (status) followConflicts(status);
    },
  };
}
