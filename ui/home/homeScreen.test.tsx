// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import type { HomeItem, HomeState, HomeTile, SearchHit } from "../app/api";
import { invoke } from "../app/bridge";
import { setCoverSender } from "../app/dialogs/coverNativeViews";
import { buttonByText, render } from "../app/testing/render";
import { detectRows, mergeDetect } from "./DetectDialog";
import { HomeScreen, setHomeToolPlace } from "./HomeScreen";
import { groupMenuEntries, tileMenuEntries, type GroupMenuActions, type TileMenuActions } from "./homeMenus";
import { rearrange } from "./homeRunner";
import { SearchEverywhere, SEARCH_DEBOUNCE_MS } from "./SearchEverywhere";

const invokeMock = vi.mocked(invoke);

function tile(name: string, extra: Partial<HomeTile> = {}): HomeTile {
  return {
    kind: "notebook",
    path: `/h/${name}`,
    name,
    description: null,
    cover_png_base64: null,
    missing: false,
    group_name: null,
    group_items: null,
    collapsed: false,
    ...extra,
  };
}

const labels = (entries: ReturnType<typeof tileMenuEntries>) => entries.map((e) => (e === "sep" ? "—" : e.label));

beforeEach(() => {
  vi.useFakeTimers();
  setCoverSender(() => Promise.resolve());
  invokeMock.mockReset();
});
afterEach(() => {
  vi.useRealTimers();
});

async function settle() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

describe("the rearrange runner", () => {
  const home = (): HomeState => ({ version: 7, items: [{ kind: "notebook", path: "/a" }] });

  it("saves version 1 with the edited items and fetches the tiles, only after a change", async () => {
    const saved: HomeState[] = [];
    const reload = vi.fn();
    const deps = {
      getHome: async () => home(),
      saveHome: async (h: HomeState) => void saved.push(h),
      reloadTiles: reload,
      onToast: vi.fn(),
    };
    expect(
      await rearrange(
        deps,
        () => false,
        (e) => e,
      ),
    ).toBe(false);
    expect(saved).toEqual([]);
    expect(reload).not.toHaveBeenCalled();
    expect(
      await rearrange(
        deps,
        (items: HomeItem[]) => (items.push({ kind: "note", path: "/b.note" }), true),
        (e) => e,
      ),
    ).toBe(true);
    expect(saved).toEqual([
      {
        version: 1,
        items: [
          { kind: "notebook", path: "/a" },
          { kind: "note", path: "/b.note" },
        ],
      },
    ]);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["reading", { getHome: async () => Promise.reject("disk gone") }],
    ["saving", { saveHome: async () => Promise.reject("disk gone") }],
  ])("toasts a failure while %s with the action's text", async (_, broken) => {
    const onToast = vi.fn();
    const deps = { getHome: async () => home(), saveHome: async () => null, reloadTiles: vi.fn(), onToast, ...broken };
    expect(
      await rearrange(
        deps,
        () => true,
        (e) => "Couldn't move: " + e,
      ),
    ).toBe(false);
    expect(onToast).toHaveBeenCalledWith("Couldn't move: disk gone");
    expect(deps.reloadTiles).not.toHaveBeenCalled();
  });
});

describe("menus", () => {
  const tileActs = Object.fromEntries(
    [
      "locate",
      "openGemini",
      "renameNotebook",
      "changeCover",
      "openMoodle",
      "exportNotebook",
      "changeDescription",
      "renameNote",
      "remove",
    ].map((k) => [k, vi.fn()]),
  ) as unknown as TileMenuActions;

  it.each([
    ["a missing notebook", tile("Gone", { missing: true }), ["Locate…", "—", "Remove from Home"]],
    [
      "a notebook with a Gemini link",
      tile("Course", { gemini_url: "https://x" }),
      [
        "Open Gemini Notebook",
        "Rename",
        "Change cover",
        "Open Moodle for this course",
        "Export…",
        "Change description",
        "—",
        "Remove from Home",
      ],
    ],
    ["a note", tile("n", { kind: "note", path: "/h/n.note" }), ["Rename", "—", "Remove from Home"]],
  ])("offers the right entries for %s", (_, t, expected) => {
    expect(labels(tileMenuEntries(t, tileActs))).toEqual(expected);
  });

  it("builds the group menu from the group's state and its pair", () => {
    const acts = Object.fromEntries(
      ["rename", "toggleFold", "pairWith", "moveTo", "rotate", "unpair", "ungroup"].map((k) => [k, vi.fn()]),
    ) as unknown as GroupMenuActions;
    const group = (id: string, extra: Partial<HomeTile>) =>
      tile(id, {
        kind: "group",
        path: "group:" + id,
        group_id: id,
        group_name: id.toUpperCase(),
        group_items: [tile("a"), tile("b")],
        ...extra,
      });
    const tiles = [
      group("ga", { pair: "gb", zone: "left" }),
      group("gb", { pair: "ga", zone: "right" }),
      group("gc", { collapsed: true }),
    ];
    expect(labels(groupMenuEntries(tiles, "ga", acts))).toEqual([
      "Rename group",
      "Fold away",
      "Pair with GC",
      "Move to the right",
      "Rotate left",
      "Rotate right",
      "Unpair",
      "—",
      "Ungroup",
    ]);
    expect(labels(groupMenuEntries(tiles, "gc", acts))).toEqual([
      "Rename group",
      "Open",
      "Pair with GA",
      "Pair with GB",
      "Move to the left",
      "Move to the right",
      "—",
      "Ungroup",
    ]);
  });
});

describe("detection lists", () => {
  it("keeps the user's ticks on items already listed when a full scan adds more", () => {
    const quick = detectRows([
      { kind: "notebook", path: "/p/nb", name: "nb", ignored: false },
      { kind: "note", path: "/p/a.note", name: "a", ignored: true },
    ]);
    expect(quick.map((r) => r.checked)).toEqual([true, false]);
    quick[0].checked = false;
    const merged = mergeDetect(quick, [
      { kind: "note", path: "/p/a.note", name: "a", ignored: true },
      { kind: "note", path: "/d/b.note", name: "b", ignored: false },
    ]);
    expect(merged.map((r) => [r.path, r.checked])).toEqual([
      ["/p/nb", false],
      ["/p/a.note", false],
      ["/d/b.note", true],
    ]);
  });
});

describe("search everywhere", () => {
  const hit: SearchHit = {
    note_path: "/n/a.note",
    note_title: "",
    notebook_name: "Algebra",
    notebook_path: "/n",
    snippet: "…limits…",
    score: 1,
  };

  function input(container: HTMLElement): HTMLInputElement {
    return container.querySelector("input") as HTMLInputElement;
  }

  function type(field: HTMLInputElement, text: string) {
    act(() => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
      setter?.call(field, text);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
  }

  it("asks once, 220 ms after the last keystroke, and opens the first hit on Enter", async () => {
    invokeMock.mockResolvedValue([hit]);
    const onOpen = vi.fn();
    const view = render(<SearchEverywhere onOpen={onOpen} onClose={() => undefined} />);
    type(input(view.container), "lim");
    await act(async () => void (await vi.advanceTimersByTimeAsync(100)));
    type(input(view.container), "limits");
    await act(async () => void (await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS - 1)));
    expect(invokeMock).not.toHaveBeenCalled();
    await act(async () => void (await vi.advanceTimersByTimeAsync(1)));
    expect(invokeMock).toHaveBeenCalledTimes(1);
    expect(invokeMock).toHaveBeenCalledWith("search_global", { query: "limits" });
    expect(view.container.textContent).toContain("Untitled — Algebra");
    act(() => input(view.container).dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    expect(onOpen).toHaveBeenCalledWith(hit, "limits");
    view.unmount();
  });

  it("shows a failed search's error in place of the hits, and nothing for a blank query", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    invokeMock.mockResolvedValueOnce([hit]).mockRejectedValueOnce("The search index is busy.");
    const view = render(<SearchEverywhere onOpen={() => undefined} onClose={() => undefined} />);
    type(input(view.container), "a");
    await act(async () => void (await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS)));
    expect(view.container.querySelectorAll(".home-search-hit")).toHaveLength(1);
    type(input(view.container), "ab");
    await act(async () => void (await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS)));
    expect(view.container.querySelectorAll(".home-search-hit")).toHaveLength(0);
    expect(view.container.querySelector("[role=alert]")?.textContent).toBe("The search index is busy.");
    expect(view.container.textContent).not.toContain("No matches.");
    type(input(view.container), "   ");
    await act(async () => void (await vi.advanceTimersByTimeAsync(SEARCH_DEBOUNCE_MS)));
    expect(invokeMock).toHaveBeenCalledTimes(2);
    expect(view.container.querySelector("[role=alert]")).toBeNull();
    expect(view.container.textContent).not.toContain("No matches.");
    view.unmount();
  });
});

describe("the Home screen", () => {
  function answer(handlers: Record<string, (args: Record<string, unknown>) => unknown>) {
    invokeMock.mockImplementation(async (cmd: string, args: unknown = {}) => {
      const handler = handlers[cmd];
      if (!handler) throw `unexpected ${cmd}`;
      return handler(args as Record<string, unknown>) as never;
    });
  }

  const props = () => ({
    reloadKey: 0,
    onToast: vi.fn(),
    onOpenSearch: vi.fn(),
    onBlankNote: vi.fn(),
    onOpenNotebook: vi.fn(),
    onOpenNote: vi.fn(),
    onOpenStandalone: vi.fn(),
    onExportNotebook: vi.fn(),
    onOpenCourseMoodle: vi.fn(),
    onOpenSettings: vi.fn(),
    onQuickAsk: vi.fn(),
    onCalc: vi.fn(),
    onAnalyze: vi.fn(),
  });

  it("shows the empty state with its three buttons when Home has no tiles", async () => {
    answer({ get_home_tiles: () => [] });
    const p = props();
    const view = render(<HomeScreen {...p} />);
    await settle();
    expect(view.container.textContent).toContain(
      "Nothing on Home yet. Start a new note, create a notebook, or scan your drive. Drop a notebook on another",
    );
    for (const label of [" New note", " New notebook", " Detect"]) {
      expect(
        [...view.container.querySelectorAll(".home-empty button")].some((b) => b.textContent?.endsWith(label)),
      ).toBe(true);
    }
    view.unmount();
  });

  it("asks for recent notes of the tiles that exist, and toasts the missing-tile text instead of opening", async () => {
    const tiles = [tile("Course"), tile("Gone", { missing: true })];
    const recentAsks: unknown[] = [];
    answer({
      get_home_tiles: () => tiles,
      home_recent: (args) => (recentAsks.push(args.paths), {}),
    });
    const p = props();
    const view = render(<HomeScreen {...p} />);
    await settle();
    await settle();
    expect(recentAsks).toEqual([["/h/Course"]]);
    act(() => (view.container.querySelector('[data-tile-path="/h/Gone"]') as HTMLElement).click());
    expect(p.onToast).toHaveBeenCalledWith("Missing on disk — right-click to locate or remove");
    act(() => (view.container.querySelector('[data-tile-path="/h/Course"]') as HTMLElement).click());
    expect(p.onOpenNotebook).toHaveBeenCalledWith("/h/Course");
    view.unmount();
  });

  it("mounts what stands in the tool place before the Study button", async () => {
    answer({ get_home_tiles: () => [] });
    setHomeToolPlace(() => <button type="button">Checklist</button>);
    const view = render(<HomeScreen {...props()} />);
    await settle();
    setHomeToolPlace(null);
    const labels = [...view.container.querySelectorAll(".home-bar button")].map((b) => b.textContent);
    expect(labels.indexOf("Checklist")).toBe(labels.indexOf("✦ Study") - 1);
    view.unmount();
  });

  it("sends the study menu request with the button's box", async () => {
    answer({ get_home_tiles: () => [] });
    const heard: CustomEvent[] = [];
    const listener = (e: Event) => heard.push(e as CustomEvent);
    window.addEventListener("tn:study-menu", listener);
    const view = render(<HomeScreen {...props()} />);
    await settle();
    act(() => buttonByText(view.container, "✦ Study").click());
    window.removeEventListener("tn:study-menu", listener);
    expect(heard).toHaveLength(1);
    expect(heard[0].detail.anchor).toMatchObject({ left: expect.any(Number), bottom: expect.any(Number) });
    view.unmount();
  });

  it("asks before making plain folders notebooks and counts every chosen folder", async () => {
    const calls: [string, unknown][] = [];
    answer({
      get_home_tiles: () => [],
      "plugin:dialog|open": (args) => (calls.push(["open", args]), ["/d/nb1", "/d/nb2", "/d/plain"]),
      classify_paths: (args) =>
        (args.paths as string[]).map((path) => ({ path, kind: path.endsWith("plain") ? "folder" : "notebook" })),
      add_to_home: (args) => (calls.push(["add", args]), { version: 1, items: [] }),
    });
    const p = props();
    const view = render(<HomeScreen {...p} />);
    await settle();
    act(() => buttonByText(view.container, "Add ▾").click());
    act(() => buttonByText(document.body, "Add notebook folders…").click());
    await settle();
    expect(calls[0]).toEqual(["open", { title: "Select notebook folders", directory: true, multiple: true }]);
    expect(document.body.querySelector(".modal-title")?.textContent).toBe("Make this folder a notebook?");
    expect(calls.some(([what]) => what === "add")).toBe(false);
    act(() => buttonByText(document.body, "Make notebook").click());
    await settle();
    expect(calls[1]).toEqual(["add", { paths: ["/d/nb1", "/d/nb2", "/d/plain"], makeNotebook: true }]);
    expect(p.onToast).toHaveBeenCalledWith("Added 3 notebook(s)");
    view.unmount();
  });

  it("keeps the ticks of the quick scan when the full scan adds more, and sends the choice as it stands", async () => {
    let applied: Record<string, unknown> | null = null;
    answer({
      get_home_tiles: () => [],
      detect_notes: () => [
        { kind: "notebook", path: "/p/nb", name: "nb", ignored: false },
        { kind: "note", path: "/p/a.note", name: "a", ignored: false },
      ],
      detect_notes_full_scan: () => [{ kind: "note", path: "/q/b.note", name: "b", ignored: true }],
      apply_detect: (args) => ((applied = args), { version: 1, items: [] }),
    });
    const p = props();
    const view = render(<HomeScreen {...p} />);
    await settle();
    act(() => buttonByText(view.container, " Detect").click());
    await settle();
    const boxes = () => [...document.body.querySelectorAll<HTMLInputElement>(".home-detect input[type=checkbox]")];
    expect(boxes().map((b) => b.checked)).toEqual([true, true]);
    act(() => boxes()[1].click());
    act(() => buttonByText(document.body, " Scan entire computer (slower)").click());
    await settle();
    expect(boxes().map((b) => b.checked)).toEqual([true, false, false]);
    act(() => buttonByText(document.body, "Add selected").click());
    await settle();
    expect(applied).toEqual({
      add: [{ kind: "notebook", path: "/p/nb", name: "nb", ignored: false, checked: true }],
      ignore: ["/p/a.note", "/q/b.note"],
    });
    expect(p.onToast).toHaveBeenCalledWith("Added 1, ignored 2");
    view.unmount();
  });
});
