// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FOLD_RESET_MS, FOLD_SEND_MS, foldClusters, playMoves, recordPositions } from "./gridMotion";

function box(left: number, top: number, width = 100, height = 100): DOMRect {
  return {
    left,
    top,
    width,
    height,
    right: left + width,
    bottom: top + height,
    x: left,
    y: top,
    toJSON: () => ({}),
  } as DOMRect;
}

function element(html: string): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = html;
  document.body.appendChild(root);
  return root;
}

let reduced = false;
beforeEach(() => {
  vi.useFakeTimers();
  reduced = false;
  window.matchMedia = ((query: string) => ({
    matches: reduced && query.includes("reduce"),
  })) as typeof window.matchMedia;
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("moves", () => {
  it("moves each element from its recorded box, and brings tiles out of a folded group's centre", () => {
    const root = element('<div data-anim="tile:/a"></div><div data-anim="tile:/b" data-group="g"></div>');
    const [a, b] = [...root.querySelectorAll<HTMLElement>("[data-anim]")];
    a.getBoundingClientRect = () => box(0, 0);
    const animations: [string, Keyframe[], KeyframeAnimationOptions][] = [];
    for (const el of [a, b])
      el.animate = ((frames: Keyframe[], options: KeyframeAnimationOptions) => (
        animations.push([el.dataset.anim as string, frames, options]),
        {}
      )) as never;
    const before = recordPositions(root);
    // /b was inside the folded group, so it had no box of its own.
    before.delete("tile:/b");
    before.set("folded:g", box(500, 500, 20, 20));
    a.getBoundingClientRect = () => box(30, 40);
    b.getBoundingClientRect = () => box(100, 100);
    playMoves(root, before);
    expect(animations[0]).toEqual([
      "tile:/a",
      [{ transform: "translate(-30px, -40px)" }, { transform: "none" }],
      expect.objectContaining({ duration: 280 }),
    ]);
    expect(animations[1][1][0]).toEqual({ transform: "translate(360px, 360px) scale(0.3)", opacity: 0 });
    expect(animations[1][2]).toMatchObject({ duration: 200 });
  });

  it("does nothing when the system asks for reduced motion", () => {
    reduced = true;
    const root = element('<div data-anim="tile:/a"></div>');
    const a = root.firstElementChild as HTMLElement;
    a.animate = vi.fn() as never;
    const before = new Map([["tile:/a", box(500, 0)]]);
    playMoves(root, before);
    expect(a.animate).not.toHaveBeenCalled();
  });
});

describe("folding", () => {
  it("sends the fold 190 ms in and restores the tiles after 1.5 s", () => {
    const cluster = element('<div data-tile-path="/a"></div>');
    const tile = cluster.firstElementChild as HTMLElement;
    const cancel = vi.fn();
    tile.animate = vi.fn(() => ({ cancel })) as never;
    const send = vi.fn();
    foldClusters([cluster], send);
    expect(send).not.toHaveBeenCalled();
    vi.advanceTimersByTime(FOLD_SEND_MS);
    expect(send).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(FOLD_RESET_MS - FOLD_SEND_MS);
    expect(cancel).toHaveBeenCalledTimes(1);
  });

  it("sends at once without animations", () => {
    reduced = true;
    const cluster = element('<div data-tile-path="/a"></div>');
    const send = vi.fn();
    foldClusters([cluster], send);
    expect(send).toHaveBeenCalledTimes(1);
  });
});
