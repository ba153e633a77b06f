// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import type { Settings } from "../app/api";
import { invoke } from "../app/bridge";
import type { SettingsTab } from "../app/screens";
import { buttonByText, click, render } from "../app/testing/render";
import { SettingsDialog } from "./SettingsDialog";
import { createSaveStep } from "./settingsRules";

const invokeMock = vi.mocked(invoke);

const base: Settings = {
  version: 2,
  theme: "mix",
  autosave: true,
  export_defaults: { page_numbers: true, title_headers: true, export_date: false, geometry_block: false },
} as Settings;

/** Every command and page event in the order they happened. */
let log: string[];
let calls: [string, Record<string, unknown>][];

function backend(answers: Record<string, unknown> = {}, failing: Record<string, string> = {}) {
  invokeMock.mockImplementation(async (cmd: string, args?: unknown) => {
    calls.push([cmd, (args ?? {}) as Record<string, unknown>]);
    // The page's own bookkeeping calls are not part of what is checked.
    if (cmd !== "plugin:app|version" && cmd !== "native_views_cover") log.push(cmd);
    if (cmd in failing) throw failing[cmd];
    return (cmd in answers ? answers[cmd] : null) as never;
  });
}

function Frame({
  initial,
  tab = "general",
  onToast,
}: {
  initial: Settings;
  tab?: SettingsTab;
  onToast: (m: string) => void;
}) {
  const [settings, setSettings] = useState(initial);
  return (
    <SettingsDialog
      settings={settings}
      firstTab={tab}
      onChange={setSettings}
      onToast={onToast}
      onStudyHome={() => undefined}
      onClose={() => undefined}
    />
  );
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

function switchNamed(label: string): HTMLInputElement {
  const row = [...document.querySelectorAll(".switch-row")].find((r) => r.querySelector("span")?.textContent === label);
  if (!row) throw new Error(`no switch "${label}"`);
  return row.querySelector("input")!;
}

const onEvent = () => log.push("settings-changed");

describe("the settings dialog", () => {
  beforeEach(() => {
    invokeMock.mockReset();
    log = [];
    calls = [];
    window.addEventListener("tessarine-settings-changed", onEvent);
  });
  afterEach(() => {
    window.removeEventListener("tessarine-settings-changed", onEvent);
    document.body.innerHTML = "";
  });

  it("saves the whole record, then announces it, then sets start at sign-in", async () => {
    backend({ "plugin:app|version": "1.3.28" });
    const toasts: string[] = [];
    const view = render(<Frame initial={{ ...base, autostart: true }} onToast={(m) => toasts.push(m)} />);
    await settle();
    const tray = switchNamed("Keep running in the tray");
    expect(tray.checked).toBe(false);
    click(tray);
    await settle();
    expect(log).toEqual(["save_settings", "settings-changed", "plugin:autostart|enable"]);
    expect(calls.find(([c]) => c === "save_settings")![1]).toEqual({
      settings: { ...base, autostart: true, tray: true },
    });
    expect(switchNamed("Keep running in the tray").checked).toBe(true);
    expect(toasts).toEqual([]);

    // Turning start at sign-in off disables it after the save.
    log = [];
    click(switchNamed("Start at sign-in"));
    await settle();
    expect(log).toEqual(["save_settings", "settings-changed", "plugin:autostart|disable"]);
    view.unmount();
  });

  it("toasts a failed save and does nothing after it", async () => {
    backend({}, { save_settings: "Couldn't write settings.json: Is a directory" });
    const toasts: string[] = [];
    const view = render(<Frame initial={{ ...base, autostart: true }} onToast={(m) => toasts.push(m)} />);
    await settle();
    click(switchNamed("Keep running in the tray"));
    await settle();
    expect(toasts).toEqual(["Couldn't write settings.json: Is a directory"]);
    expect(log).toEqual(["save_settings"]);
    // The new value stays on screen.
    expect(switchNamed("Keep running in the tray").checked).toBe(true);
    view.unmount();
  });

  it("presses no theme button for an unknown theme, and applies a picked one at once", async () => {
    backend();
    const view = render(<Frame initial={{ ...base, theme: "sepia" }} onToast={() => undefined} />);
    await settle();
    const buttons = [...document.querySelectorAll(".segmented[aria-label=Theme] button")];
    expect(buttons.map((b) => b.textContent)).toEqual(["Bright", "Mix", "Dark"]);
    expect(buttons.map((b) => b.getAttribute("aria-pressed"))).toEqual(["false", "false", "false"]);
    click(buttons[2]);
    await settle();
    expect(document.documentElement.dataset.theme).toBe("dark");
    expect(calls.find(([c]) => c === "save_settings")![1]).toEqual({ settings: { ...base, theme: "dark" } });
    expect(
      [...document.querySelectorAll(".segmented[aria-label=Theme] button")].map((b) => b.getAttribute("aria-pressed")),
    ).toEqual(["false", "false", "true"]);
    view.unmount();
  });

  it.each([
    ["/x/list", "/x/list.md"],
    ["/x/L.MD", "/x/L.MD"],
  ])("stores the checklist file %s as %s through the save dialog", async (picked, stored) => {
    backend({ "plugin:dialog|save": picked });
    const view = render(<Frame initial={base} tab="files" onToast={() => undefined} />);
    await settle();
    expect(document.querySelector(".settings-tab.active")?.textContent).toBe("Files");
    click(buttonByText(document.body, "Choose file…"));
    await settle();
    expect(calls.find(([c]) => c === "plugin:dialog|save")![1]).toEqual({
      title: "Checklist Markdown file",
      defaultPath: "checklist.md",
      filters: [{ name: "Markdown", extensions: ["md"] }],
    });
    expect(calls.find(([c]) => c === "save_settings")![1]).toEqual({ settings: { ...base, checklist_path: stored } });
    expect(document.querySelector(".checklist-file-path")?.textContent).toBe(stored);
    view.unmount();
  });

  it("lists only the notes of real releases that say something", async () => {
    backend({
      update_note_history: [
        { version: "1.3.1", notes: "  Faster search.\nFewer clicks.  ", date: "" },
        { version: "0.9", notes: "early", date: "" },
        { version: "beta", notes: "testing", date: "" },
        { version: "1.3.0", notes: "   ", date: "" },
        { version: "2", notes: "Big one", date: "" },
      ],
      "plugin:app|version": "1.3.28",
    });
    const view = render(<Frame initial={base} tab="about" onToast={() => undefined} />);
    await settle();
    expect(document.querySelector(".settings-version")?.textContent).toBe("Version 1.3.28");
    expect([...document.querySelectorAll(".update-note h4")].map((h) => h.textContent)).toEqual([
      "Version 1.3.1",
      "Version 2",
    ]);
    expect(document.querySelector(".update-note p")?.textContent).toBe("Faster search.\nFewer clicks.");
    view.unmount();

    backend({ update_note_history: [{ version: "0.9", notes: "early", date: "" }] });
    const empty = render(<Frame initial={base} tab="about" onToast={() => undefined} />);
    await settle();
    expect(document.body.textContent).not.toContain("Update notes");
    expect(document.querySelector(".settings-version")?.textContent).toBe("Version…");
    empty.unmount();
  });

  it("counts a failed Moodle status as nothing saved", async () => {
    backend({}, { moodle_login_saved: "not available yet", moodle_totp_saved: "not available yet" });
    const view = render(<Frame initial={base} tab="general" onToast={() => undefined} />);
    await settle();
    click(buttonByText(document.body, "Study"));
    await settle();
    expect(document.body.textContent).toContain("No Moodle sign-in is saved on this computer.");
    expect(document.body.textContent).toContain("No automatic codes set up.");
    expect(() => buttonByText(document.body, "Forget Moodle sign-in")).toThrow();
    view.unmount();
  });

  it("opens the study setup above itself; Escape closes only the setup", async () => {
    backend({
      study_preset_info: { name: "", notebooks: [], folders: [], thumbnail_data_url: null, default_root: "/h/KORVEL" },
    });
    const closed = vi.fn();
    const view = render(
      <SettingsDialog
        settings={base}
        firstTab="study"
        onChange={() => undefined}
        onToast={() => undefined}
        onStudyHome={() => undefined}
        onClose={closed}
      />,
    );
    await settle();
    click(buttonByText(document.body, "Create the KORVEL Aerospace setup…"));
    await settle();
    expect(document.querySelectorAll(".modal")).toHaveLength(2);
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    expect(document.querySelectorAll(".modal")).toHaveLength(1);
    expect(closed).not.toHaveBeenCalled();
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    expect(closed).toHaveBeenCalledTimes(1);
    view.unmount();
  });
});

describe("the save step", () => {
  it("saves changes one after another, in the order they were made", async () => {
    const order: string[] = [];
    let finishFirst: (() => void) | undefined;
    const save = createSaveStep({
      show: (s) => order.push("show " + s.theme),
      save: (s) => {
        order.push("save " + s.theme);
        return s.theme === "dark" ? new Promise<void>((resolve) => (finishFirst = resolve)) : Promise.resolve();
      },
      announce: () => order.push("announce"),
      enableAutostart: async () => undefined,
      disableAutostart: async () => order.push("autostart off"),
      toast: (m) => order.push("toast " + m),
    });
    const first = save({ ...base, theme: "dark" });
    const second = save({ ...base, theme: "bright" });
    await Promise.resolve();
    expect(order).toEqual(["show dark", "show bright", "save dark"]);
    finishFirst?.();
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(order.slice(3)).toEqual(["announce", "autostart off", "save bright", "announce", "autostart off"]);
  });
});
