import { describe, expect, it } from "vitest";
import { slotsClipPath } from "../static/clip";
import { fetchRange, openSource, type Fetcher } from "./fetchPlan";
import { candidates, detectPageNumbers, neededPages, pageNumberOf, type PageRuns } from "./pageNumbers";
import { resolutionFactor } from "./resolution";

const run = (text: string, yFrac: number, xFrac = 0.5) => ({
  text,
  x: xFrac * 600 - 10,
  y: yFrac * 800 - 6,
  w: 20,
  h: 12,
});
const page = (...runs: ReturnType<typeof run>[]): PageRuns => ({ runs, width: 600, height: 800 });

describe("page numbers", () => {
  it.each([
    ["12", 12],
    ["Page 3", 3],
    ["3/10", 3],
    ["- 4 -", 4],
    ["iv", 4],
    ["PAGE12", 12],
    ["12345", null],
    ["iiiiiiiii", null],
    ["3a", null],
  ])("%s reads %s", (text, n) => {
    expect(pageNumberOf(text)).toBe(n);
  });

  it("takes candidates at the top and foot, never in the middle band", () => {
    for (const text of ["12", "Page 3", "3/10", "- 4 -", "iv"]) {
      expect(candidates(0, page(run(text, 0.95)))).toHaveLength(1);
      expect(candidates(0, page(run(text, 0.05)))).toHaveLength(1);
      for (const y of [0.23, 0.5, 0.77]) expect(candidates(0, page(run(text, y)))).toHaveLength(0);
    }
  });

  it("needs max(2, ceil(0.4 n)) pages of numbers growing with the position", () => {
    expect([1, 2, 5, 6, 10].map(neededPages)).toEqual([2, 2, 2, 3, 4]);
    const numbered = (n: number, of: number) =>
      Array.from({ length: of }, (_, i) =>
        i < n ? page(run(String(i + 5), 0.96), run("7", 0.5)) : page(run("text", 0.96)),
      );
    expect(detectPageNumbers(numbered(4, 10)).map((c) => c.page)).toEqual([0, 1, 2, 3]);
    expect(detectPageNumbers(numbered(3, 10))).toEqual([]);
    // The same number on every page does not grow with the position.
    expect(detectPageNumbers(Array.from({ length: 4 }, () => page(run("3", 0.96))))).toEqual([]);
    expect(detectPageNumbers([page(run("1", 0.96))])).toEqual([]);
  });

  it("keeps to one place on the page, one run per page", () => {
    const pages = [page(run("1", 0.96), run("1", 0.96, 0.9)), page(run("2", 0.96)), page(run("3", 0.96, 0.9))];
    const found = detectPageNumbers(pages);
    expect(found.map((c) => [c.page, Math.round(c.cx * 10) / 10])).toEqual([
      [0, 0.5],
      [1, 0.5],
    ]);
  });
});

describe("render resolution", () => {
  it("never exceeds 12,000,000 pixels or 8,192 on the longer side, never below 0.35", () => {
    for (const [w, h, s, zoom, dpr] of [
      [612, 792, 1, 8, 2],
      [5000, 100, 1, 4, 1],
      [612, 792, 0.01, 0.1, 1],
      [612, 792, 1, 0, 0],
      [20000, 20000, 1, 1, 1],
    ]) {
      const f = resolutionFactor(w, h, s, zoom, dpr);
      expect(f).toBeGreaterThanOrEqual(0.35);
      if (f > 0.35) {
        expect(w * s * f * h * s * f).toBeLessThanOrEqual(12_000_000 * 1.000001);
        expect(Math.max(w, h) * s * f).toBeLessThanOrEqual(8192 * 1.000001);
      }
    }
    expect(resolutionFactor(612, 792, 1, 1, 1)).toBe(1);
    expect(resolutionFactor(612, 792, 1, 0, 0)).toBe(1);
  });
});

describe("reading the file", () => {
  const fake = (fail = 0) => {
    const calls: (string | null)[] = [];
    let failures = fail;
    const fetcher: Fetcher = async (_url, init) => {
      calls.push(init?.headers?.Range ?? null);
      if (failures-- > 0) throw new Error("network");
      return { ok: true, arrayBuffer: async () => new ArrayBuffer(4) };
    };
    return { calls, fetcher };
  };

  it("reads 2,097,152 bytes whole and one byte more by ranges from bytes=0-262143", async () => {
    const small = fake();
    expect((await openSource(small.fetcher, "u", "media/a.pdf", 2_097_152)).kind).toBe("whole");
    expect(small.calls).toEqual([null]);
    const big = fake();
    const src = await openSource(big.fetcher, "u", "media/a.pdf", 2_097_153);
    expect(src.kind).toBe("ranges");
    expect(big.calls).toEqual(["bytes=0-262143"]);
    if (src.kind === "ranges") await src.range(2_097_000, 2_097_200);
    expect(big.calls[1]).toBe("bytes=2097000-2097152");
  });

  it("tries a failed range once more, and a second failure rejects", async () => {
    const once = fake(1);
    await expect(fetchRange(once.fetcher, "u", 0, 10)).resolves.toHaveLength(4);
    expect(once.calls).toHaveLength(2);
    const twice = fake(2);
    await expect(fetchRange(twice.fetcher, "u", 0, 10)).rejects.toThrow("network");
  });

  it("a missing small file is media-missing", async () => {
    const fetcher: Fetcher = async () => ({ ok: false, arrayBuffer: async () => new ArrayBuffer(0) });
    await expect(openSource(fetcher, "u", "media/x.pdf", 10)).rejects.toThrow("media-missing: media/x.pdf");
  });
});

describe("slot clip", () => {
  it("writes one closed rectangle per slot", () => {
    expect(slotsClipPath([[0, 0, 10, 20]])).toBe('path("M0 0H10V20H0Z")');
    expect(
      slotsClipPath([
        [1.5, 2, 3, 4],
        [10, 0, 5, 5],
      ]),
    ).toBe('path("M1.5 2H4.5V6H1.5ZM10 0H15V5H10Z")');
  });
});

describe("visible pages", () => {
  it("takes pages overlapping the view grown by the tallest page; a zero view shows the first", async () => {
    const { visiblePages } = await import("./PdfView");
    const boxes = [0, 1, 2, 3, 4].map((i) => ({ x: 0, y: i * 114, w: 100, h: 100 }));
    const obj = { x: 0, y: 0 };
    expect(visiblePages(obj, boxes, null)).toEqual([0, 1, 2, 3, 4]);
    expect(visiblePages(obj, boxes, { x: 0, y: 0, w: 0, h: 10 })).toEqual([0]);
    expect(visiblePages(obj, boxes, { x: 0, y: 240, w: 100, h: 10 })).toEqual([1, 2, 3]);
    expect(visiblePages(obj, boxes, { x: 200, y: 0, w: 100, h: 600 })).toEqual([]);
  });
});
