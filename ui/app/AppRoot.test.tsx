// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("./bridge", () => ({ invoke: vi.fn(), listen: vi.fn() }));

import { invoke, listen } from "./bridge";
import { AppRoot } from "./AppRoot";
import { setCoverSender } from "./dialogs/coverNativeViews";
import { render } from "./testing/render";

type Answer = unknown | ((args: Record<string, unknown>) => unknown);
const handlers = new Map<string, (payload: unknown) => void>();
let answers: Record<string, Answer>;
const calls: string[] = [];

function host(overrides: Record<string, Answer> = {}) {
  answers = {
    get_settings: { version: 1, theme: "dark", autosave: true, update_on_exit: false },
    get_home_tiles: [],
    list_recovery: [],
    get_window_state: { x: 0, y: 0, w: 100, h: 100, maximized: false },
    take_update_announcement: null,
    take_pending_open: null,
    git_sync_status: { state: "off", code: "", detail: "", at: null, conflicts: [] },
    "plugin:window|is_fullscreen": false,
    ...overrides,
  };
}

beforeEach(() => {
  calls.length = 0;
  handlers.clear();
  setCoverSender(() => Promise.resolve());
  host();
  vi.mocked(invoke).mockImplementation(async (cmd: string, args: unknown = {}) => {
    calls.push(cmd);
    if (!(cmd in answers)) return null;
    const answer = answers[cmd];
    if (answer instanceof Error) throw answer.message;
    return typeof answer === "function" ? (answer as (a: unknown) => unknown)(args) : answer;
  });
  vi.mocked(listen).mockImplementation(async (event: string, handler: (payload: never) => void) => {
    calls.push("listen " + event);
    handlers.set(event, handler as (payload: unknown) => void);
    return () => handlers.delete(event);
  });
  document.documentElement.dataset.theme = "mix";
});

afterEach(() => {
  vi.useRealTimers();
});

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

describe("the application frame", () => {
  it("shows the frame on Home with the settings' theme", async () => {
    const view = render(<AppRoot />);
    await settle();
    const frame = view.container.querySelector(".app-frame");
    expect(frame?.getAttribute("data-view")).toBe("home");
    expect(frame?.getAttribute("data-ready")).toBe("true");
    expect(document.documentElement.dataset.theme).toBe("dark");
    view.unmount();
  });

  it("keeps the placeholder with the error under it when the settings fail", async () => {
    host({ get_settings: new Error("The command get_settings is not available in this version of Tessarine yet.") });
    const view = render(<AppRoot />);
    await settle();
    expect(view.container.querySelector(".app-frame")).toBeNull();
    const placeholder = view.container.querySelector(".empty-state");
    expect(placeholder?.textContent).toContain("Loading Tessarine…");
    expect(placeholder?.querySelector("[role=alert]")?.textContent).toBe(
      "The command get_settings is not available in this version of Tessarine yet.",
    );
    expect(document.documentElement.dataset.theme).toBe("mix");
    view.unmount();
  });

  it.each([
    ["sepia", "bright"],
    ["mix", "mix"],
  ])("maps the theme %s to %s", async (theme, attribute) => {
    host({ get_settings: { version: 1, theme, autosave: true, update_on_exit: false } });
    const view = render(<AppRoot />);
    await settle();
    expect(document.documentElement.dataset.theme).toBe(attribute);
    view.unmount();
  });

  it("listens for open-file before taking the pending open, and opens what either hands over", async () => {
    host({
      take_pending_open: "/n/Maths/.notebook_data",
      classify_paths: ({ paths }: Record<string, unknown>) =>
        (paths as string[]).map((path) => ({ path, kind: path === "/n/Bio" ? "notebook" : "folder" })),
    });
    const view = render(<AppRoot />);
    await settle();
    expect(calls.indexOf("listen open-file")).toBeLessThan(calls.indexOf("take_pending_open"));
    const frame = () => view.container.querySelector(".app-frame");
    expect(frame()?.getAttribute("data-view")).toBe("notebook");

    await act(async () => handlers.get("open-file")?.(["tessarine", "/n/Bio/lecture.note"]));
    await settle();
    expect(frame()?.getAttribute("data-view")).toBe("notebook");

    // Back twice returns to Home through the first notebook.
    const back = () =>
      act(
        () =>
          void document.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft", altKey: true, bubbles: true })),
      );
    back();
    expect(frame()?.getAttribute("data-view")).toBe("notebook");
    back();
    expect(frame()?.getAttribute("data-view")).toBe("home");
    view.unmount();
  });

  it("opens the shortcuts sheet with ? and closes it with Escape", async () => {
    const view = render(<AppRoot />);
    await settle();
    act(() => void document.dispatchEvent(new KeyboardEvent("keydown", { key: "?", shiftKey: true, bubbles: true })));
    expect(view.container.querySelector(".modal-title")?.textContent).toBe("Keyboard shortcuts");
    expect(view.container.textContent).toContain("Change these in Settings, Controls.");
    const undo = view.container.querySelector('[data-action="undo"]');
    expect([...(undo?.querySelectorAll("kbd") ?? [])].map((k) => k.textContent)).toEqual(["Ctrl+Z", "Mouse back"]);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(view.container.querySelector(".modal")).toBeNull();
    view.unmount();
  });

  it("offers recovery entries and drops a recovered one", async () => {
    host({
      list_recovery: [
        {
          key: "k1",
          path: "/gone/a.note",
          title: "Alpha",
          written: "2025-01-02T03:04:05.000Z",
          exists: false,
          folder: false,
        },
        { key: "k2", path: "/n/b.note", title: "", written: "nonsense", exists: false, folder: true },
      ],
      recover_note: { path: "/home/u/Tessarine/Recovered/Alpha.note", notebook: null },
    });
    const view = render(<AppRoot />);
    await settle();
    expect(view.container.querySelector(".modal-title")?.textContent).toBe("Recover 2 unsaved notes?");
    const lines = [...view.container.querySelectorAll(".recovery-line")].map((l) => l.textContent);
    expect(lines[0]).toMatch(/ · its folder is gone; Recover puts it in your Tessarine Recovered folder$/);
    expect(lines[1]).toBe(" · /n/b.note (deleted since; Recover brings it back)");
    expect(view.container.querySelectorAll(".recovery-title")[1].textContent).toBe("Untitled note");

    const recover = [...view.container.querySelectorAll(".recovery-row")][0].querySelectorAll("button")[1];
    await act(async () => recover.dispatchEvent(new MouseEvent("click", { bubbles: true })));
    await settle();
    expect(view.container.querySelector(".toast")?.textContent).toBe(
      "Recovered Alpha to /home/u/Tessarine/Recovered/Alpha.note",
    );
    expect(view.container.querySelectorAll(".recovery-row")).toHaveLength(1);
    expect(view.container.querySelector(".modal-title")?.textContent).toBe("Recover an unsaved note?");
    // Two entries were there when Recover was pressed: nothing is opened.
    expect(view.container.querySelector(".app-frame")?.getAttribute("data-view")).toBe("home");
    view.unmount();
  });
});
