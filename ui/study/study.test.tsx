// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import type { PresetResult, Settings } from "../app/api";
import { invoke } from "../app/bridge";
import { buttonByText, click, render } from "../app/testing/render";
import { StudySetup } from "./StudySetup";
import { shownRelative } from "./studyPaths";

const invokeMock = vi.mocked(invoke);
const base = { version: 2, theme: "mix", autosave: true } as Settings;
const info = { name: "KORVEL", notebooks: [], folders: [], thumbnail_data_url: null, default_root: "/h/KORVEL" };
let calls: [string, Record<string, unknown>][];

function backend(result: PresetResult, failing: Record<string, string> = {}) {
  invokeMock.mockImplementation(async (cmd: string, args?: unknown) => {
    calls.push([cmd, (args ?? {}) as Record<string, unknown>]);
    if (cmd in failing) throw failing[cmd];
    if (cmd === "study_preset_info") return info as never;
    if (cmd === "create_study_preset") return result as never;
    return null as never;
  });
}

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

const argsOf = (cmd: string) => calls.filter(([c]) => c === cmd).map(([, a]) => a);

describe("the study setup", () => {
  beforeEach(() => {
    invokeMock.mockReset();
    calls = [];
  });
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it("with the first box off creates nothing and keeps the preset and root, saving the rest", async () => {
    backend({ root: "/h/KORVEL", created_notebooks: [], created_folders: [], skipped: [] });
    const onChange = vi.fn();
    const settings = { ...base, study_preset: "old-preset", study_root: "/old/root" };
    const view = render(
      <StudySetup settings={settings} onChange={onChange} onClose={() => undefined} onOpenHome={() => undefined} />,
    );
    await settle();
    // A stored root stays instead of the default one.
    expect(document.querySelector<HTMLInputElement>(".study-location input")!.value).toBe("/old/root");
    const [createBox, moodleBox] = document.querySelectorAll<HTMLInputElement>(".study-check input");
    click(createBox);
    expect(createBox.checked).toBe(false);
    expect(moodleBox.checked).toBe(true);
    click(buttonByText(document.body, "Yes, set it up"));
    await settle();
    expect(argsOf("create_study_preset")).toEqual([
      { presetId: "korvel-aerospace", root: "/old/root", createFolders: false },
    ]);
    const saved = { ...settings, study_prompted: true, moodle_enabled: true };
    expect(argsOf("save_settings")).toEqual([{ settings: saved }]);
    expect(onChange).toHaveBeenCalledWith(saved);
    expect(document.body.textContent).toContain("Nothing new was written.");
    expect(document.body.textContent).toContain("Anything already there was left as it is.");
    view.unmount();
  });

  it("shows created paths relative to the root it answers, and records the preset", async () => {
    backend({
      root: "/h/KORVEL/",
      created_notebooks: ["/h/KORVEL/Lectures/Aero", "/h/korvel/Lectures/Other", "/h/KORVEL/"],
      created_folders: ["/h/KORVEL/Exercises/Aero"],
      skipped: [],
    });
    const onOpenHome = vi.fn();
    const view = render(
      <StudySetup settings={base} onChange={() => undefined} onClose={() => undefined} onOpenHome={onOpenHome} />,
    );
    await settle();
    expect(document.querySelector<HTMLInputElement>(".study-location input")!.value).toBe("/h/KORVEL");
    click(buttonByText(document.body, "Yes, set it up"));
    await settle();
    expect(argsOf("save_settings")[0]).toEqual({
      settings: {
        ...base,
        study_prompted: true,
        moodle_enabled: true,
        study_preset: "korvel-aerospace",
        study_root: "/h/KORVEL/",
      },
    });
    expect(document.querySelector(".modal-title")?.textContent).toBe("Created in /h/KORVEL/");
    const lists = [...document.querySelectorAll(".study-created")].map((ul) =>
      [...ul.querySelectorAll("li")].map((li) => li.textContent),
    );
    expect(lists).toEqual([["Lectures/Aero", "/h/korvel/Lectures/Other", "/h/KORVEL/"], ["Exercises/Aero"]]);
    click(buttonByText(document.body, "Open Home"));
    expect(onOpenHome).toHaveBeenCalledTimes(1);
    view.unmount();
  });

  it("shows a failure in its error line and stays open", async () => {
    backend(
      { root: "", created_notebooks: [], created_folders: [], skipped: [] },
      { create_study_preset: "/h/KORVEL is a file" },
    );
    const onClose = vi.fn();
    const view = render(
      <StudySetup settings={base} onChange={() => undefined} onClose={onClose} onOpenHome={() => undefined} />,
    );
    await settle();
    click(buttonByText(document.body, "Yes, set it up"));
    await settle();
    expect(document.querySelector(".study-error")?.textContent).toBe("/h/KORVEL is a file");
    expect(argsOf("save_settings")).toEqual([]);
    expect(buttonByText(document.body, "Yes, set it up").disabled).toBe(false);
    expect(onClose).not.toHaveBeenCalled();
    view.unmount();
  });

  it("No records the question as answered and closes; Ask me later saves nothing", async () => {
    backend({ root: "", created_notebooks: [], created_folders: [], skipped: [] });
    const onClose = vi.fn();
    const view = render(
      <StudySetup settings={base} onChange={() => undefined} onClose={onClose} onOpenHome={() => undefined} />,
    );
    await settle();
    click(buttonByText(document.body, "Ask me later"));
    expect(argsOf("save_settings")).toEqual([]);
    click(buttonByText(document.body, "No"));
    await settle();
    expect(argsOf("save_settings")).toEqual([{ settings: { ...base, study_prompted: true } }]);
    expect(onClose).toHaveBeenCalledTimes(2);
    view.unmount();
  });
});

describe("created paths", () => {
  it.each([
    ["/h/KORVEL/Lectures/Aero", "/h/KORVEL/", "Lectures/Aero"],
    ["/h/KORVEL/Lectures/Aero/", "/h/KORVEL", "Lectures/Aero"],
    ["/h/KORVEL", "/h/KORVEL/", "/h/KORVEL"],
    ["/h/KORVELX/a", "/h/KORVEL", "/h/KORVELX/a"],
    ["/h/korvel/a", "/h/KORVEL", "/h/korvel/a"],
    ["/a/b", "/", "a/b"],
    ["KORVEL/a", "KORVEL", "a"],
  ])("%s under %s shows as %s", (path, root, shown) => {
    expect(shownRelative(path, root)).toBe(shown);
  });
});
