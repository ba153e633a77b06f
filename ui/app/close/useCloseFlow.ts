// Installs the close, tray and update flow for the life of the frame.

import { useEffect, useRef } from "react";
import { api, invokeDirect, type Settings } from "../api";
import { appWindow, onSessionEnding, updater as hostUpdater, type AppWindow, type Updater } from "../framework";
import { useListen } from "../useEvent";
import { syncStatus } from "../../sync/syncStatus";
import { createCloseFlow, type CloseFlow } from "./closeFlow";
import { createUpdateFlow, type UpdateFlow } from "./updateFlow";
import { endSession } from "../sessionEnd";

declare global {
  interface Window {
    /** Set by the notebook shell while it saves or asks before a close. */
    __tnCloseForDirty?: boolean;
  }
}

export function installOnClose(settings: Settings | null): boolean {
  return settings?.update_on_exit !== false;
}

export interface CloseFlowParts {
  updates: UpdateFlow;
  close: CloseFlow;
}

export function createFrameCloseFlow(
  settings: () => Settings | null,
  win: AppWindow = appWindow,
  loadUpdater: () => Promise<Updater> = async () => hostUpdater,
): CloseFlowParts {
  const setUpdateReady = (ready: boolean) => invokeDirect("set_update_ready", { ready });
  const updates = createUpdateFlow({
    updater: loadUpdater,
    setUpdateReady,
    installOnClose: () => installOnClose(settings()),
  });
  const close = createCloseFlow({
    window: win,
    commands: {
      isForceQuit: () => invokeDirect("is_force_quit"),
      showExitTray: () => invokeDirect("show_exit_tray"),
      exitApp: () => invokeDirect("exit_app"),
      gitSyncOnExit: () => api.gitSyncOnExit(),
      recordUpdateNote: (version, notes, date) => invokeDirect("record_update_note", { version, notes, date }),
    },
    updates,
    updater: loadUpdater,
    stayInTray: () => settings()?.tray === true,
    installOnClose: () => installOnClose(settings()),
    syncState: () => syncStatus.current()?.state,
    closeHeldForDirty: () => window.__tnCloseForDirty === true,
    now: () => new Date(),
  });
  return { updates, close };
}

/** Runs the flow on every close request, and the update prefetch as the settings change. */
export function useCloseFlow(settings: Settings | null): void {
  const latest = useRef(settings);
  latest.current = settings;
  const parts = useRef<CloseFlowParts | null>(null);
  if (!parts.current) parts.current = createFrameCloseFlow(() => latest.current);

  useEffect(() => syncStatus.start(), []);

  useListen(appWindow.onCloseRequested, () => {
    void parts.current?.close.onCloseRequested();
  });
  useListen(onSessionEnding, () => {
    void endSession(() => invokeDirect("exit_app"));
  });

  const wantsInstall = settings ? installOnClose(settings) : null;
  useEffect(() => {
    const flow = parts.current;
    if (wantsInstall === null || !flow) return;
    if (wantsInstall) {
      void flow.updates.prefetchUpdate();
      return;
    }
    flow.updates.forgetPending();
    flow.updates.forgetDownloaded();
    invokeDirect("set_update_ready", { ready: false }).catch(() => undefined);
  }, [wantsInstall, settings]);
}
