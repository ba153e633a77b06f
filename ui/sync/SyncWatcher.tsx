// Mounted once for the page's life: follows the sync status into the
// activity list and shows the conflict dialog when conflicts appear.

import { useEffect, useRef, useState } from "react";

import { activityList } from "../app/activity/activityList";
import type { GitSyncStatus } from "../app/api";
import type { SyncIndicatorProps } from "../app/screens";
import { ConflictDialog } from "./ConflictDialog";
import { createSyncWatcher } from "./syncWatcher";
import { syncStatus } from "./syncStatus";

export function SyncWatcher({ onOpenSettings: openSettings, onOpenNote: openNote }: SyncIndicatorProps) {
  const [status, setStatus] = useState<GitSyncStatus | null>(syncStatus.current());
  const [open, setOpen] = useState(false);
  const settings = useRef(openSettings);
  settings.current = openSettings;

  useEffect(() => {
    const watcher = createSyncWatcher(activityList, {
      openSettings: () => settings.current(),
      showConflicts: setOpen,
    });
    const stopListening = syncStatus.subscribe((next) => {
      setStatus(next);
      watcher.update(next);
    });
    watcher.update(syncStatus.current());
    // The frame starts the store once for the page (the close flow reads it too).
    return () => {
      stopListening();
    };
  }, []);

  if (!open || status?.state !== "conflict") return null;
  return (
    <ConflictDialog
      conflicts={status.conflicts}
      detail={status.detail}
      onClose={() => setOpen(false)}
      openNote={openNote}
    />
  );
}
