import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GifResult } from "../../app/api";
import { GifSearch, linkPick, type GifSearchState } from "./gifSearch";

const gif = (id: string): GifResult => ({ id, preview: `p${id}`, url: `u${id}`, w: 10, h: 10 });

describe("GIF search", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("asks once, 220 ms after the last change", async () => {
    const search = vi.fn(async (q: string) => [gif(q)]);
    const states: GifSearchState[] = [];
    const s = new GifSearch(search, (st) => states.push(st));
    for (const t of ["c", "ca", "cat"]) {
      s.change(t);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(search).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(119);
    expect(search).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(search.mock.calls).toEqual([["cat"]]);
    expect(states.at(-1)).toEqual({ results: [gif("cat")], loading: false, message: null });
  });

  it("clearing asks at once and a late answer of an older text is dropped", async () => {
    let release!: (r: GifResult[]) => void;
    const search = vi.fn((q: string) =>
      q === "dog" ? new Promise<GifResult[]>((r) => (release = r)) : Promise.resolve([gif("top")]),
    );
    const states: GifSearchState[] = [];
    const s = new GifSearch(search, (st) => states.push(st));
    s.change("dog");
    await vi.advanceTimersByTimeAsync(220);
    s.change("");
    expect(search.mock.calls).toEqual([["dog"], [""]]);
    await vi.advanceTimersByTimeAsync(0);
    release([gif("dog")]);
    await vi.advanceTimersByTimeAsync(0);
    expect(states.at(-1)?.results).toEqual([gif("top")]);
  });

  it("a failure empties the grid with its text; an empty answer says so", async () => {
    const states: GifSearchState[] = [];
    const s = new GifSearch(
      async (q) =>
        q === "x" ? Promise.reject("GIF search is offline") : q === "y" ? Promise.reject(new Error("")) : [],
      (st) => states.push(st),
    );
    s.change("x");
    await vi.advanceTimersByTimeAsync(220);
    expect(states.at(-1)).toEqual({ results: [], loading: false, message: "GIF search is offline" });
    s.change("y");
    await vi.advanceTimersByTimeAsync(220);
    expect(states.at(-1)?.message).toBe("Couldn't load GIFs.");
    s.change("z");
    await vi.advanceTimersByTimeAsync(220);
    expect(states.at(-1)?.message).toBe("No GIFs for that.");
  });

  it("a pasted link is picked trimmed, without a size", () => {
    expect(linkPick("  https://x/y.gif ")).toEqual({
      id: "url",
      preview: "https://x/y.gif",
      url: "https://x/y.gif",
      w: 0,
      h: 0,
    });
  });
});
