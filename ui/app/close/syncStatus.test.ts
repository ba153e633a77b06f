import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../bridge", () => ({ invoke: vi.fn(), listen: vi.fn() }));

import { invoke, listen } from "../bridge";
import { createSyncStatusStore } from "../../sync/syncStatus";
import type { GitSyncStatus } from "../api";

const status = (state: string): GitSyncStatus => ({ state, code: "", detail: "", at: null, conflicts: [] });
let emit: (payload: unknown) => void = () => undefined;

beforeEach(() => {
  vi.mocked(listen).mockImplementation(async (_event: string, handler: (payload: never) => void) => {
    emit = handler as (payload: unknown) => void;
    return () => undefined;
  });
});

describe("the sync status store", () => {
  it("keeps the asked status until an event reports a newer one", async () => {
    vi.mocked(invoke).mockResolvedValue(status("idle"));
    const store = createSyncStatusStore();
    const heard: (string | undefined)[] = [];
    store.subscribe((s) => heard.push(s?.state));
    const stop = store.start();
    await vi.waitFor(() => expect(store.current()?.state).toBe("idle"));
    emit(status("syncing"));
    expect(store.current()?.state).toBe("syncing");
    expect(heard).toEqual(["idle", "syncing"]);
    expect(vi.mocked(invoke)).toHaveBeenCalledWith("git_sync_status", {});
    stop();
  });

  it("lets an event that came first win over a late answer", async () => {
    let answer: (s: GitSyncStatus) => void = () => undefined;
    vi.mocked(invoke).mockReturnValue(new Promise((r) => (answer = r as (s: GitSyncStatus) => void)));
    const store = createSyncStatusStore();
    store.start();
    await vi.waitFor(() => expect(listen).toHaveBeenCalled());
    emit(status("off"));
    answer(status("idle"));
    await Promise.resolve();
    await Promise.resolve();
    expect(store.current()?.state).toBe("off");
  });
});
