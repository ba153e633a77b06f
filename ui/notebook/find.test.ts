// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { countText, findInContent, readingOrder, stepMatch } from "./find";

function content(html: string): HTMLElement {
  const div = document.createElement("div");
  div.className = "content";
  div.innerHTML = html;
  document.body.appendChild(div);
  return div;
}

describe("finding in a text window", () => {
  it("never matches across two paragraphs, list items or cells", () => {
    expect(findInContent(content("<p>ends with ab</p><p>cd starts</p>"), "abcd")).toHaveLength(0);
    expect(findInContent(content("<ul><li>ab</li><li>cd</li></ul>"), "ab cd")).toHaveLength(0);
    expect(findInContent(content("<table><tr><td>ab</td><td>cd</td></tr></table>"), "abcd")).toHaveLength(0);
  });

  it("matches across formatting inside one paragraph, ignoring case", () => {
    const ranges = findInContent(content("<p>Hel<b>LO</b> wor<i>ld</i></p>"), "lo wor");
    expect(ranges).toHaveLength(1);
    expect(ranges[0].toString()).toBe("LO wor");
  });

  it("skips math and finds non-overlapping matches left to right", () => {
    const el = content('<p>x <span class="tn-math">area x</span> area</p><p>aaaa</p>');
    expect(findInContent(el, "area").map((r) => r.toString())).toEqual(["area"]);
    expect(findInContent(el, "aa")).toHaveLength(2);
  });
});

describe("stepping and counting", () => {
  it("wraps from the last match to the first and back", () => {
    expect(stepMatch(2, 3, 1)).toBe(0);
    expect(stepMatch(0, 3, -1)).toBe(2);
    expect(stepMatch(7, 3, 1)).toBe(0); // a stale index is clamped first
    expect(stepMatch(0, 0, 1)).toBe(0);
  });

  it("reads 'i / n', '0 / 0' without matches and nothing for an empty query", () => {
    expect(countText(1, 2, "x")).toBe("2 / 2");
    expect(countText(0, 0, "x")).toBe("0 / 0");
    expect(countText(0, 0, "  ")).toBe("");
  });

  it("orders windows by line (4 px tolerance), then left to right", () => {
    const rects = {
      a: { top: 100, left: 300 },
      b: { top: 102, left: 10 },
      c: { top: 50, left: 500 },
      d: { top: 105, left: 0 },
    };
    expect(readingOrder(Object.keys(rects), (k) => rects[k as keyof typeof rects])).toEqual(["c", "b", "a", "d"]);
  });
});
