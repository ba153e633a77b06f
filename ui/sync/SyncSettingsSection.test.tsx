// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import type { GitRemoteCheck, GitSyncStatus, Settings } from "../app/api";
import { invoke } from "../app/bridge";
import { buttonByText, click, render } from "../app/testing/render";
import { SyncSettingsSection } from "./SyncSettingsSection";
import { syncStatus } from "./syncStatus";

const base: Settings = {
  version: 2,
  theme: "mix",
  autosave: true,
  export_defaults: { page_numbers: true, title_headers: true, export_date: false, geometry_block: false },
} as Settings;
const status = (state: string, code = ""): GitSyncStatus => ({ state, code, detail: "", at: null, conflicts: [] });

function answer(check: GitRemoteCheck, damaged: string[] = []) {
  vi.mocked(invoke).mockImplementation(async (name: string, args?: unknown) => {
    if (name === "git_sync_check") return check as never;
    if (name === "git_sync_damaged") return damaged as never;
    if (name === "git_sync_restore_synced") {
      const path = (args as { path: string }).path;
      damaged.splice(damaged.indexOf(path), 1);
      return path.replace(".note", " (damaged).note") as never;
    }
    return status("idle") as never;
  });
}

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe("the Sync section", () => {
  beforeEach(() => {
    vi.mocked(invoke).mockReset();
    // Every command answers like an idle sync unless a test says otherwise.
    vi.mocked(invoke).mockResolvedValue(status("idle") as never);
    syncStatus.set(status("idle"));
  });

  it("shows a folder that is no repository in the danger colour and disables Sync now", async () => {
    answer({ code: "not-repo", detail: "fatal: not a git repository", remote: "" });
    syncStatus.set(status("ok"));
    const view = render(
      <SyncSettingsSection
        settings={{ ...base, git_sync: true, git_sync_dir: "/n" }}
        onSave={() => undefined}
        pickFolder={async () => null}
      />,
    );
    await settle();
    const line = view.container.querySelector<HTMLElement>(".sync-status-line")!;
    expect(line.textContent).toBe("This folder isn't a git repository. Pick the folder you cloned.");
    expect(line.style.color).toBe("var(--danger)");
    expect(line.title).toBe("fatal: not a git repository");
    expect(buttonByText(view.container, "Sync now").disabled).toBe(true);
    expect(view.container.querySelector(".sync-remote")).toBeNull();
    view.unmount();
  });

  it("offers Undo only for a refused big file", async () => {
    answer({ code: "", detail: "", remote: "https://example.invalid/r.git" });
    const view = render(
      <SyncSettingsSection
        settings={{ ...base, git_sync: true, git_sync_dir: "/n" }}
        onSave={() => undefined}
        pickFolder={async () => null}
      />,
    );
    await settle();
    expect(view.container.querySelector(".sync-remote")?.textContent).toBe("Remote: https://example.invalid/r.git");
    const undo = () =>
      [...view.container.querySelectorAll("button")].some((b) => b.textContent === "Undo the unpushed commit");
    for (const [state, code, shown] of [
      ["error", "too-big", true],
      ["error", "rejected", false],
      ["ok", "too-big", false],
    ] as const) {
      act(() => syncStatus.set(status(state, code)));
      expect(undo()).toBe(shown);
    }
    expect(buttonByText(view.container, "Sync now").disabled).toBe(false);
    act(() => syncStatus.set(status("syncing")));
    expect(buttonByText(view.container, "Sync now").disabled).toBe(true);
    view.unmount();
  });

  it("restores the synced version of a damaged note and names the kept file", async () => {
    answer({ code: "", detail: "", remote: "" }, ["/n/Physics/Forces.note"]);
    syncStatus.set({ ...status("ok"), detail: "Forces.note is damaged and was not synced." });
    const view = render(
      <SyncSettingsSection
        settings={{ ...base, git_sync: true, git_sync_dir: "/n" }}
        onSave={() => undefined}
        pickFolder={async () => null}
      />,
    );
    await settle();
    expect(view.container.querySelector(".sync-damaged .sync-status-line")?.textContent).toBe(
      "Forces.note is damaged on this computer.",
    );
    click(buttonByText(view.container, "Restore the synced version"));
    await settle();
    expect(vi.mocked(invoke)).toHaveBeenCalledWith("git_sync_restore_synced", { path: "/n/Physics/Forces.note" });
    expect(view.container.querySelector(".sync-damaged")?.textContent).toBe(
      "Forces.note is back to its synced version. The damaged file is kept as Forces (damaged).note.",
    );
    view.unmount();
  });

  it("leaves sync off when the folder picker is cancelled", async () => {
    const saved: Settings[] = [];
    const view = render(
      <SyncSettingsSection settings={base} onSave={(s) => void saved.push(s)} pickFolder={async () => null} />,
    );
    click(view.container.querySelector('input[type="checkbox"]'));
    await settle();
    expect(saved).toEqual([]);
    view.unmount();

    // The same click with a folder chosen turns sync on with it.
    const chosen = render(
      <SyncSettingsSection settings={base} onSave={(s) => void saved.push(s)} pickFolder={async () => "/n"} />,
    );
    click(chosen.container.querySelector('input[type="checkbox"]'));
    await settle();
    expect(saved.map((s) => [s.git_sync, s.git_sync_dir])).toEqual([[true, "/n"]]);
    chosen.unmount();
  });
});
