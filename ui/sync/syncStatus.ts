// The sync panel's status store: the git sync status last reported by the
// backend, from the "git-sync" event or a `gitSyncStatus` answer. The close
// flow reads its state; the sync panel's screens subscribe to it.

import { api, subscribeBackend, type GitSyncStatus } from "../app/api";

type Listener = (status: GitSyncStatus | null) => void;

export interface SyncStatusStore {
  current(): GitSyncStatus | null;
  set(status: GitSyncStatus): void;
  subscribe(listener: Listener): () => void;
  /** Asks for the status once and follows "git-sync"; answers the stop function. */
  start(): () => void;
}

function isStatus(value: unknown): value is GitSyncStatus {
  return value !== null && typeof value === "object" && typeof (value as GitSyncStatus).state === "string";
}

export function createSyncStatusStore(): SyncStatusStore {
  let status: GitSyncStatus | null = null;
  const listeners = new Set<Listener>();

  function set(next: GitSyncStatus): void {
    if (!isStatus(next)) return;
    status = next;
    for (const listener of [...listeners]) listener(status);
  }

  return {
    current: () => status,
    set,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      let live = true;
      const stop = subscribeBackend("git-sync", set);
      api.gitSyncStatus().then(
        (answer) => {
          // An event that came first is newer than this answer.
          if (live && status === null) set(answer);
        },
        () => undefined,
      );
      return () => {
        live = false;
        stop();
      };
    },
  };
}

export const syncStatus: SyncStatusStore = createSyncStatusStore();
