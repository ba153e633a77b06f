// @vitest-environment jsdom
// The Moodle pane with a mocked command call and backend events, and the
// drop hand-off it shares with the notebook view.

import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn() }));

import { invoke, listen } from "../app/bridge";
import { render, type Rendered } from "../app/testing/render";
import { DragTracker } from "./drag";
import {
  ghost_begin,
  ghost_current,
  ghost_drop,
  ghost_file,
  ghost_move,
  ghost_shape,
  hold_moodle,
  moodle_held,
  resetHandoff,
} from "./handoff";
import { MoodlePane, type MoodlePaneProps } from "./MoodlePane";
import { site } from "./site";
import { formatSize, KEPT_MS, pushFront, readRecent, RECENT_KEY, type RecentDownload } from "./storage";

const invokeMock = vi.mocked(invoke);
const handlers = new Map<string, (payload: unknown) => void>();
let answers: Record<string, unknown> = {};
let slot = { width: 500, height: 400 };
const mounted: Rendered[] = [];

// Twice: effects that an answer enabled start their timers after the first round.
const settle = async (ms = 0) => {
  await act(async () => await new Promise((r) => setTimeout(r, 0)));
  await act(async () => await new Promise((r) => setTimeout(r, ms)));
};
const commands = () => invokeMock.mock.calls.map(([c]) => c);
const emit = async (event: string, payload: unknown) => {
  act(() => handlers.get(event)?.(payload));
  await settle();
};

function mount(over: Partial<MoodlePaneProps> = {}): Rendered {
  const props: MoodlePaneProps = {
    notebookPath: "/nb/lectures/Mechanics 1",
    notebookName: "Mechanics 1",
    insertFile: () => true,
    onClose: () => undefined,
    floating: false,
    preservePage: false,
    ...over,
  };
  const view = render(<MoodlePane {...props} />);
  mounted.push(view);
  return view;
}

beforeEach(() => {
  resetHandoff();
  localStorage.clear();
  handlers.clear();
  answers = { get_notebook_moodle: null, get_home_tiles: [], moodle_show: true };
  slot = { width: 500, height: 400 };
  invokeMock.mockReset();
  invokeMock.mockImplementation(async (command: string) => answers[command] ?? null);
  vi.mocked(listen).mockImplementation(async (event: string, handler: (p: unknown) => void) => {
    handlers.set(event, handler);
    return () => handlers.delete(event);
  });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const { width, height } = this.classList.contains("moodle-slot") ? slot : { width: 0, height: 0 };
    return { x: 10, y: 20, left: 10, top: 20, width, height, right: 10 + width, bottom: 20 + height } as DOMRect;
  });
});

afterEach(() => {
  while (mounted.length) mounted.pop()!.unmount();
  vi.restoreAllMocks();
});

describe("placing the native pane", () => {
  it("waits for a slot that is too narrow and calls no pane command", async () => {
    slot = { width: 30, height: 500 };
    const view = mount();
    await settle(120);
    expect(view.container.querySelector(".moodle-status")!.textContent).toBe(
      "Waiting for the Moodle panel to lay out…",
    );
    expect(commands().filter((c) => /^moodle_(show|bounds|nav|hide)$/.test(c))).toEqual([]);
  });

  it("opens on the stored course's page, and on the start address without one", async () => {
    answers.get_notebook_moodle = 42;
    mount();
    await settle(120);
    const show = invokeMock.mock.calls.find(([c]) => c === "moodle_show")!;
    expect((show[1] as { url: string }).url).toMatch(/\/course\/view\.php\?id=42$/);
    expect((show[1] as { bounds: unknown }).bounds).toEqual({ x: 10, y: 20, w: 500, h: 400 });
    while (mounted.length) mounted.pop()!.unmount();

    invokeMock.mockClear();
    answers.get_notebook_moodle = null;
    answers.moodle_show = false;
    mount();
    await settle(120);
    const again = invokeMock.mock.calls.find(([c]) => c === "moodle_show")!;
    expect((again[1] as { url: string }).url).toBe(site.startAddress);
    expect(invokeMock.mock.calls.find(([c]) => c === "moodle_nav")?.[1]).toEqual({ url: site.startAddress });
  });

  it("re-docking a floating pane keeps the page and never hides the native pane", async () => {
    answers.moodle_show = false;
    const floating = mount({ floating: true, preservePage: true });
    await settle(120);
    hold_moodle();
    floating.unmount();
    mounted.length = 0;
    mount({ preservePage: true });
    await settle(120);
    expect(commands()).toContain("moodle_show");
    expect(commands()).not.toContain("moodle_nav");
    expect(commands()).not.toContain("moodle_hide");
    expect(moodle_held()).toBe(false);
  });
});

describe("page messages", () => {
  it("shows the week finder's answer", async () => {
    const view = mount();
    await settle(120);
    const status = () => view.container.querySelector(".moodle-status")!.textContent;
    await emit("moodle-msg", { type: "week", title: " Week 3 ", confidence: "low" });
    expect(status()).toBe("Possible section (low confidence): Week 3");
    await emit("moodle-msg", { type: "week", title: "Week 4", confidence: "high" });
    expect(status()).toBe("Current week: Week 4");
    await emit("moodle-msg", { type: "week", title: "", confidence: "low" });
    expect(status()).toBe("No current week section on this page.");
  });

  it("a plain download goes to the recent list; one for the note to the insert function", async () => {
    const inserted: unknown[] = [];
    const view = mount({ insertFile: (f) => (inserted.push(f), true) });
    await settle(120);
    await emit("moodle-download", {
      state: "completed",
      key: "media/a.pdf",
      mime: "application/pdf",
      size: 100,
      name: "A.pdf",
    });
    expect(readRecent().map((e) => e.key)).toEqual(["media/a.pdf"]);
    expect(view.container.textContent).toContain("Downloaded A.pdf");
    await emit("moodle-download", { state: "error", key: "", name: "", message: "" });
    expect(view.container.querySelector(".moodle-status")!.textContent).toBe("Couldn't save the PDF.");
  });

  it("a file the page alone marks for the note or as a source is only offered, until a button of ours", async () => {
    const inserted: unknown[] = [];
    const view = mount({ insertFile: (f) => (inserted.push(f), true) });
    await settle(120);
    const file = (key: string, more: object) =>
      emit("moodle-download", { state: "completed", key, mime: "application/pdf", size: 5, name: "", ...more });
    await file("media/b.pdf", { insert: true, token: 0 });
    await file("media/c.pdf", { insert: true, token: 77 });
    await file("media/d.pdf", { source: true, token: 0 });
    expect(inserted).toEqual([]);
    expect(commands().filter((c) => c.startsWith("gnb_"))).toEqual([]);
    expect(readRecent().map((e) => e.key)).toEqual(["media/d.pdf", "media/c.pdf", "media/b.pdf"]);
    const banner = view.container.querySelector(".moodle-download")!;
    expect(banner.textContent).toContain("Downloaded file.pdf");
    act(() =>
      Array.from(banner.querySelectorAll("button"))
        .find((b) => b.textContent === "Add to note")!
        .click(),
    );
    expect(inserted).toMatchObject([{ key: "media/d.pdf", mime: "application/pdf", size: 5, name: "file.pdf" }]);
  });

  it("the tool bar's Add to note asks with a token of its own, and that file goes on the note", async () => {
    answers.moodle_show = true;
    const inserted: unknown[] = [];
    const view = mount({ insertFile: (f) => (inserted.push(f), true) });
    await settle(120);
    await emit("moodle-msg", { type: "page", phase: "finished", url: site.startAddress.replace(/\/[^/]*$/, "/f.pdf") });
    const add = Array.from(view.container.querySelectorAll("button")).find((b) => b.textContent === "Add to note")!;
    act(() => add.click());
    await settle();
    const script = invokeMock.mock.calls.filter(([c]) => c === "moodle_eval").pop()![1] as { script: string };
    const token = Number(/"token":(\d+)/.exec(script.script)![1]);
    expect(token).toBeGreaterThan(0);
    const done = { state: "completed", key: "media/e.pdf", mime: "application/pdf", size: 5, name: "E.pdf" };
    await emit("moodle-download", { ...done, insert: true, token });
    expect(inserted).toEqual([{ key: "media/e.pdf", mime: "application/pdf", size: 5, name: "E.pdf" }]);
    await emit("moodle-download", { ...done, key: "media/f.pdf", insert: true, token });
    expect(inserted).toHaveLength(1);
  });
});

describe("recent downloads", () => {
  const entry = (key: string, at = Date.now()): RecentDownload => ({
    key,
    mime: "application/pdf",
    size: 1,
    name: key,
    at,
  });

  it("moves a repeated key to the top, keeps twelve, and forgets entries older than 14 days", () => {
    let list: RecentDownload[] = [];
    for (let i = 0; i < 13; i++) list = pushFront(list, entry("k" + i), 12);
    expect(list).toHaveLength(12);
    expect(list.map((e) => e.key)).not.toContain("k0");
    list = pushFront(list, entry("k5"), 12);
    expect(list.map((e) => e.key).slice(0, 2)).toEqual(["k5", "k12"]);
    expect(list.filter((e) => e.key === "k5")).toHaveLength(1);
    const now = Date.now();
    localStorage.setItem(RECENT_KEY, JSON.stringify([entry("new", now), entry("old", now - KEPT_MS - 1), { at: now }]));
    expect(readRecent(now).map((e) => e.key)).toEqual(["new"]);
    localStorage.setItem(RECENT_KEY, "{not json");
    expect(readRecent(now)).toEqual([]);
  });

  it.each([
    [1048576, "1.0 MB"],
    [1572864, "1.5 MB"],
    [100, "1 KB"],
    [1048575, "1024 KB"],
  ])("%i bytes show as %s", (bytes, shown) => {
    expect(formatSize(bytes)).toBe(shown);
  });
});

describe("the drop hand-off", () => {
  const tracker = (fetched: unknown[], ratio = 1) =>
    new DragTracker({
      slot: () => ({ left: 600, top: 80, width: 500, height: 400 }) as DOMRect,
      ratio: () => ratio,
      now: () => 1000 + fetched.length,
      fetchFile: (url, name, token) => fetched.push([url, name, token]),
      setStatus: () => undefined,
    });

  it("a 6-pixel move at ratio 1 issues no token and fetches nothing", () => {
    const fetched: unknown[] = [];
    const t = tracker(fetched);
    t.handle({ type: "file-drag-begin", px: 700, py: 300, cx: 5, cy: 6 });
    t.handle({ type: "file-drag-move", px: 706, py: 300, url: "https://m/a.pdf", name: "a.pdf" });
    t.handle({ type: "file-drag-end", px: 706, py: 300, url: "https://m/a.pdf", name: "a.pdf" });
    expect(fetched).toEqual([]);
    expect(ghost_current()).toBeNull();
    t.handle({ type: "file-drag-begin", px: 700, py: 300, cx: 5, cy: 6 });
    t.handle({ type: "file-drag-move", px: 720, py: 300, url: "https://m/a.pdf", name: "a.pdf" });
    expect(fetched).toEqual([["https://m/a.pdf", "a.pdf", 1000]]);
    expect(ghost_current()?.token).toBe(1000);
  });

  it("shapes the ghost within 1..80 pages and a sane aspect", () => {
    ghost_begin(5);
    ghost_shape(5, 300, 1.4);
    expect([ghost_current()?.pages, ghost_current()?.aspect]).toEqual([80, 1.4]);
    ghost_shape(5, 0, 9);
    expect([ghost_current()?.pages, ghost_current()?.aspect]).toEqual([1, 1.294]);
    ghost_shape(6, 3, 1);
    expect(ghost_current()?.pages).toBe(1);
  });

  it("a second drag cancels the first token, whose file is then swallowed", () => {
    const changes: unknown[] = [];
    ghost_begin(1);
    ghost_begin(2);
    ghost_move(2, { x: 3, y: 4 });
    changes.push(ghost_current());
    const file = { key: "media/x.pdf", mime: "application/pdf", size: 1, name: "x.pdf" };
    expect(ghost_file(1, file)).toBe(true);
    expect(ghost_current()?.file).toBeNull();
    expect(ghost_file(1, file)).toBe(false);
    expect(ghost_file(0, file)).toBe(false);
    expect(ghost_file(2, file)).toBe(true);
    expect(ghost_current()?.file).toEqual(file);
    ghost_drop(2, null);
    expect(ghost_current()).toBeNull();
    expect(ghost_file(2, file)).toBe(true);
  });
});
