// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HomeTile } from "../app/api";
import { render } from "../app/testing/render";
import { HomeGrid, type HomeGridProps } from "./HomeGrid";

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

const group = (id: string, members: HomeTile[], extra: Partial<HomeTile> = {}) =>
  tile(id, { kind: "group", path: "group:" + id, group_id: id, group_name: id, group_items: members, ...extra });

function props(tiles: HomeTile[], extra: Partial<HomeGridProps> = {}): HomeGridProps {
  return {
    tiles,
    baseSize: 240,
    recent: {},
    onOpenTile: vi.fn(),
    onOpenNote: vi.fn(),
    onTileMenu: vi.fn(),
    onGroupMenu: vi.fn(),
    onMoveTile: vi.fn(async () => true),
    onMoveGroup: vi.fn(async () => true),
    onToggleFold: vi.fn(),
    ...extra,
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the grid", () => {
  it("draws a pair in the left and right zones with the right names shortened", () => {
    const p = props([
      tile("Loose"),
      group("lectures", [tile("Algebra"), tile("Stats")], { pair: "exercises" }),
      group("exercises", [tile("Stats – Tutorial"), tile("Algebra - Exercises")], { pair: "lectures" }),
    ]);
    const view = render(<HomeGrid {...p} />);
    const zone = (z: string) => view.container.querySelector(`[data-zone="${z}"]`);
    expect(zone("left")?.querySelector("[data-cluster]")?.getAttribute("data-cluster")).toBe("lectures");
    expect(zone("right")?.querySelector("[data-cluster]")?.getAttribute("data-cluster")).toBe("exercises");
    const right = [...(zone("right")?.querySelectorAll("[data-tile-path]") ?? [])];
    expect(right.map((t) => [t.querySelector(".home-tile-name")?.textContent, t.getAttribute("title")])).toEqual([
      ["Algebra", "Algebra - Exercises"],
      ["Stats", "Stats – Tutorial"],
    ]);
    expect(zone("center")?.querySelector('[data-tile-path="/h/Loose"]')).not.toBeNull();
    view.unmount();
  });

  it("opens tiles on click and on Enter, menus on right-click, and folds from the hub", () => {
    const p = props([tile("A"), group("g", [tile("B"), tile("C")])]);
    const view = render(<HomeGrid {...p} />);
    const a = view.container.querySelector('[data-tile-path="/h/A"]') as HTMLElement;
    act(() => a.click());
    act(() => a.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    expect(p.onOpenTile).toHaveBeenCalledTimes(2);
    act(() => a.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 5, clientY: 6 })));
    expect(p.onTileMenu).toHaveBeenCalledWith(expect.objectContaining({ path: "/h/A" }), 5, 6);
    const hub = view.container.querySelector(".home-hub") as HTMLElement;
    expect(hub.textContent).toBe("g2");
    act(() => hub.click());
    expect(p.onToggleFold).toHaveBeenCalledWith("g");
    act(() => hub.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 1, clientY: 2 })));
    expect(p.onGroupMenu).toHaveBeenCalledWith("g", 1, 2);
    view.unmount();
  });

  it("shows a folded group as one button that opens it", () => {
    const p = props([group("g", [tile("B")], { collapsed: true })]);
    const view = render(<HomeGrid {...p} />);
    const folded = view.container.querySelector("[data-folded]") as HTMLElement;
    expect(folded.getAttribute("title")).toBe("g: 1 item. Click to open");
    expect(view.container.querySelector("[data-tile-path]")).toBeNull();
    act(() => folded.click());
    expect(p.onToggleFold).toHaveBeenCalledWith("g");
    view.unmount();
  });

  it("opens a notebook's satellites after 300 ms of hover, with its recent notes", () => {
    const p = props([tile("A", { description: "Linear maps" })], {
      recent: { "/h/A": [{ path: "/h/A/x.note", title: "", modified: Date.now() }] },
    });
    const view = render(<HomeGrid {...p} />);
    const a = view.container.querySelector('[data-tile-path="/h/A"]') as HTMLElement;
    act(() => a.dispatchEvent(new PointerEvent("pointerover", { bubbles: true, pointerType: "mouse" })));
    act(() => a.dispatchEvent(new PointerEvent("pointerenter", { pointerType: "mouse" })));
    act(() => vi.advanceTimersByTime(299));
    expect(view.container.querySelector(".home-satellites")).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    const satellites = view.container.querySelector(".home-satellites") as HTMLElement;
    expect(satellites.textContent).toContain("Linear maps");
    expect(satellites.textContent).toContain("UntitledToday");
    act(() => (satellites.querySelector("button") as HTMLElement).click());
    expect(p.onOpenNote).toHaveBeenCalledWith("/h/A", "/h/A/x.note");
    expect(p.onOpenTile).not.toHaveBeenCalled();
    view.unmount();
  });

  function pointer(type: string, target: EventTarget, x: number, y: number, pointerType = "mouse") {
    act(() => {
      target.dispatchEvent(
        new PointerEvent(type, {
          bubbles: true,
          clientX: x,
          clientY: y,
          pointerId: 1,
          pointerType,
          isPrimary: true,
          button: 0,
        }),
      );
    });
  }

  it("drags a grouped tile out to open space only after it moved 5 pixels", async () => {
    const p = props([group("g", [tile("B"), tile("C")])]);
    const view = render(<HomeGrid {...p} />);
    const b = view.container.querySelector('[data-tile-path="/h/B"]') as HTMLElement;
    pointer("pointerdown", b, 100, 100);
    pointer("pointermove", window, 103, 102);
    expect(b.classList.contains("lifted")).toBe(false);
    pointer("pointermove", window, 140, 100);
    expect(b.classList.contains("lifted")).toBe(true);
    expect(b.style.transform).toBe("translate(40px, 0px) scale(1.04)");
    pointer("pointerup", window, 140, 100);
    // The click the browser sends right after a drag opens nothing.
    act(() => b.click());
    expect(p.onOpenTile).not.toHaveBeenCalled();
    expect(p.onMoveTile).toHaveBeenCalledWith("/h/B", { kind: "loose" });
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    act(() => b.click());
    expect(p.onOpenTile).toHaveBeenCalledTimes(1);
    view.unmount();
  });

  it("lets a loose tile dropped on open space glide back without an edit", async () => {
    const p = props([tile("A")]);
    const view = render(<HomeGrid {...p} />);
    const a = view.container.querySelector('[data-tile-path="/h/A"]') as HTMLElement;
    pointer("pointerdown", a, 10, 10);
    pointer("pointermove", window, 60, 60);
    pointer("pointerup", window, 60, 60);
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    expect(p.onMoveTile).not.toHaveBeenCalled();
    expect(a.style.transform).toBe("");
    view.unmount();
  });

  it("needs a touch to be held before it drags; moving first is a scroll", async () => {
    const p = props([group("g", [tile("B")])]);
    const view = render(<HomeGrid {...p} />);
    const b = view.container.querySelector('[data-tile-path="/h/B"]') as HTMLElement;
    pointer("pointerdown", b, 100, 100, "touch");
    pointer("pointermove", window, 100, 115, "touch");
    act(() => vi.advanceTimersByTime(400));
    pointer("pointermove", window, 100, 160, "touch");
    expect(b.classList.contains("lifted")).toBe(false);
    pointer("pointerup", window, 100, 160, "touch");

    pointer("pointerdown", b, 100, 100, "touch");
    act(() => vi.advanceTimersByTime(400));
    // The hold opens the satellites with "More".
    expect(view.container.querySelector('.home-satellites [aria-label="More"]')).not.toBeNull();
    pointer("pointermove", window, 100, 105, "touch");
    expect(b.classList.contains("lifted")).toBe(true);
    pointer("pointerup", window, 100, 105, "touch");
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    expect(p.onMoveTile).toHaveBeenCalledWith("/h/B", { kind: "loose" });
    view.unmount();
  });
});
