import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UpdateOffer, Updater } from "../framework";
import { createCloseFlow, EXIT_SYNC_LIMIT_MS, type CloseFlowDeps } from "./closeFlow";
import { createUpdateFlow } from "./updateFlow";
import { shouldAnnounce } from "./UpdateCard";

interface Setup {
  tray?: boolean;
  updateOnExit?: boolean;
  forced?: boolean;
  sync?: string;
  offer?: UpdateOffer | null;
  checkFails?: boolean;
  syncNeverAnswers?: boolean;
  dirty?: boolean;
}

/** A close flow whose every outside call is written to one ordered log. */
function setup(s: Setup = {}) {
  const log: string[] = [];
  const noted: unknown[][] = [];
  const ok = (name: string) => () => {
    log.push(name);
    return Promise.resolve(null);
  };
  const updater: Updater = {
    check: vi.fn(async () => {
      log.push("check");
      if (s.checkFails) throw "The command plugin:updater|check is not available in this version of Tessarine.";
      return s.offer ?? null;
    }),
    download: vi.fn(async () => void log.push("download")),
    install: vi.fn(async () => void log.push("install")),
  };
  const updates = createUpdateFlow({
    updater: async () => updater,
    setUpdateReady: async (ready) => log.push("set_update_ready " + ready),
    installOnClose: () => s.updateOnExit !== false,
  });
  const deps: CloseFlowDeps = {
    window: { hide: ok("hide"), destroy: ok("destroy") },
    commands: {
      isForceQuit: async () => {
        log.push("is_force_quit");
        return s.forced === true;
      },
      showExitTray: ok("show_exit_tray"),
      exitApp: ok("exit_app"),
      gitSyncOnExit: () => {
        log.push("git_sync_on_exit");
        return s.syncNeverAnswers ? new Promise(() => undefined) : Promise.resolve(null);
      },
      recordUpdateNote: async (...args) => {
        noted.push(args);
        log.push("record_update_note");
      },
    },
    updates,
    updater: async () => updater,
    stayInTray: () => s.tray === true,
    installOnClose: () => s.updateOnExit !== false,
    syncState: () => s.sync ?? "idle",
    closeHeldForDirty: () => s.dirty === true,
    now: () => new Date(),
  };
  return { flow: createCloseFlow(deps), updates, updater, log, noted };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2025-03-04T05:06:07.000Z"));
});
afterEach(() => {
  vi.useRealTimers();
});

async function close(flow: ReturnType<typeof setup>["flow"]) {
  const outcome = flow.onCloseRequested();
  await vi.runAllTimersAsync();
  return outcome;
}

describe("closing the main window", () => {
  it("stays in the tray after the exit sync when tray is on", async () => {
    const { flow, log } = setup({ tray: true, updateOnExit: false });
    expect(await close(flow)).toBe("tray");
    expect(log).toEqual(["is_force_quit", "hide", "show_exit_tray", "git_sync_on_exit"]);
  });

  it("ends the program when the tray's Quit forced the close", async () => {
    const { flow, log } = setup({ tray: true, forced: true, updateOnExit: false });
    expect(await close(flow)).toBe("exit");
    expect(log.slice(-3)).toEqual(["git_sync_on_exit", "exit_app", "destroy"]);
  });

  it("skips the exit sync when git sync is off", async () => {
    const { flow, log } = setup({ sync: "off", updateOnExit: false });
    await close(flow);
    expect(log).toEqual(["is_force_quit", "hide", "show_exit_tray", "exit_app", "destroy"]);
  });

  it("abandons an exit sync that never answers after 30 s", async () => {
    const { flow, log } = setup({ updateOnExit: false, syncNeverAnswers: true });
    let outcome: string | undefined;
    void flow.onCloseRequested().then((o) => (outcome = o));
    await vi.advanceTimersByTimeAsync(EXIT_SYNC_LIMIT_MS - 1);
    expect(outcome).toBeUndefined();
    expect(log).not.toContain("exit_app");
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome).toBe("exit");
    expect(log.at(-2)).toBe("exit_app");
  });

  it("leaves the window shown while the notebook holds unsaved changes", async () => {
    const { flow, log } = setup({ dirty: true });
    expect(await close(flow)).toBe("held");
    expect(log).toEqual(["is_force_quit"]);
  });

  it("installs an update without notes or date, recording the close time, then exits", async () => {
    const { flow, log, noted } = setup({ tray: true, offer: { rid: 1, version: "1.4.0" } });
    expect(await close(flow)).toBe("updated");
    expect(noted).toEqual([["1.4.0", "", "2025-03-04T05:06:07.000Z"]]);
    expect(log).toEqual([
      "is_force_quit",
      "hide",
      "show_exit_tray",
      "check",
      "set_update_ready true",
      "download",
      "git_sync_on_exit",
      "record_update_note",
      "install",
      "exit_app",
      "destroy",
    ]);
    expect(flow.isInstalling()).toBe(true);
    // Further close requests are ignored while installing.
    log.length = 0;
    expect(await close(flow)).toBe("installing");
    expect(log).toEqual(["is_force_quit"]);
  });

  it("waits for the background check already running instead of starting another", async () => {
    const { flow, updates, updater } = setup({
      offer: { rid: 2, version: "2.0.0", body: "Faster.", date: "2025-01-01" },
    });
    const prefetched = updates.prefetchUpdate();
    expect(await close(flow)).toBe("updated");
    expect(await prefetched).toMatchObject({ version: "2.0.0" });
    expect(updater.check).toHaveBeenCalledTimes(1);
  });

  it("takes the failure branch when the updater cannot check, and still closes", async () => {
    const { flow, log } = setup({ checkFails: true });
    expect(await close(flow)).toBe("exit");
    expect(log).toContain("set_update_ready false");
    expect(log).not.toContain("install");
  });

  it("never checks when installing on close is off", async () => {
    const { flow, updater, updates } = setup({ updateOnExit: false });
    expect(await updates.prefetchUpdate()).toBeNull();
    await close(flow);
    expect(updater.check).not.toHaveBeenCalled();
  });

  it("keeps a check that found nothing, so later fetches do not ask again", async () => {
    const { updates, updater } = setup({ offer: null });
    expect(await updates.prefetchUpdate()).toBeNull();
    expect(await updates.prefetchUpdate()).toBeNull();
    expect(updater.check).toHaveBeenCalledTimes(1);
  });
});

describe("the release note announcement", () => {
  it.each([
    [{ version: "1.3.28", notes: "New pens.", date: "" }, true],
    [{ version: "0.9.1", notes: "New pens.", date: "" }, false],
    [{ version: "1.3.28", notes: "   ", date: "" }, false],
    [null, false],
  ])("%o is shown: %s", (note, shown) => {
    expect(shouldAnnounce(note)).toBe(shown);
  });
});
