// What a close request of the main window does. The host never closes the
// window itself: it hides it and asks the page, which finishes the last git
// sync, installs a fetched update when the user wants that, and then ends
// the program or leaves it running in the tray.

import type { UpdateOffer, Updater } from "../framework";
import type { UpdateFlow } from "./updateFlow";

export const EXIT_SYNC_LIMIT_MS = 30000;

export interface CloseFlowDeps {
  window: { hide(): Promise<unknown>; destroy(): Promise<unknown> };
  commands: {
    isForceQuit(): Promise<boolean>;
    showExitTray(): Promise<unknown>;
    exitApp(): Promise<unknown>;
    gitSyncOnExit(): Promise<unknown>;
    recordUpdateNote(version: string, notes: string, date: string): Promise<unknown>;
  };
  updates: UpdateFlow;
  updater: () => Promise<Updater>;
  /** Read afresh at every close: the settings may change while running. */
  stayInTray(): boolean;
  installOnClose(): boolean;
  /** The sync state last reported; "off" means git sync is not in use. */
  syncState(): string | undefined;
  /** The notebook shell holds unsaved changes and handles this close itself. */
  closeHeldForDirty(): boolean;
  now(): Date;
}

export type CloseOutcome = "installing" | "held" | "tray" | "exit" | "updated";

function swallow(work: () => Promise<unknown>): Promise<void> {
  try {
    return work().then(
      () => undefined,
      () => undefined,
    );
  } catch {
    return Promise.resolve();
  }
}

/** Lets every other handler of the same notification run first. */
function yieldOnce(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

function waitAtMost(work: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    work.then(
      () => {
        clearTimeout(timer);
        resolve();
      },
      () => {
        clearTimeout(timer);
        resolve();
      },
    );
  });
}

export interface CloseFlow {
  onCloseRequested(): Promise<CloseOutcome>;
  isInstalling(): boolean;
}

export function createCloseFlow(deps: CloseFlowDeps): CloseFlow {
  let installing = false;

  async function takeUpdate(): Promise<UpdateOffer | null> {
    const { updates } = deps;
    let update = updates.downloaded();
    const pending = updates.pending();
    if (!update && pending) update = await pending;
    if (!update) {
      updates.forgetPending();
      update = await updates.prefetchUpdate();
    }
    return update;
  }

  async function onCloseRequested(): Promise<CloseOutcome> {
    const forced = await deps.commands.isForceQuit().catch(() => false);
    if (installing) return "installing";
    await yieldOnce();
    if (deps.closeHeldForDirty()) return "held";

    await swallow(() => deps.window.hide());
    await swallow(() => deps.commands.showExitTray());
    const stayInTray = deps.stayInTray() && !forced;

    const update = deps.installOnClose() ? await takeUpdate() : null;

    if (deps.syncState() !== "off")
      await waitAtMost(
        swallow(() => deps.commands.gitSyncOnExit()),
        EXIT_SYNC_LIMIT_MS,
      );

    if (!update) {
      if (stayInTray) return "tray";
      await swallow(() => deps.commands.exitApp());
      await swallow(() => deps.window.destroy());
      return "exit";
    }

    // Installed on every close that finds one, also when the program would stay in the tray.
    installing = true;
    await swallow(() =>
      deps.commands.recordUpdateNote(update.version, update.body ?? "", update.date ?? deps.now().toISOString()),
    );
    deps.updates.forgetDownloaded();
    await swallow(async () => (await deps.updater()).install(update));
    await swallow(() => deps.commands.exitApp());
    await swallow(() => deps.window.destroy());
    return "updated";
  }

  return { onCloseRequested, isInstalling: () => installing };
}
