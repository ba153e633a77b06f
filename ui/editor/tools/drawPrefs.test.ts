import { describe, expect, it } from "vitest";
import { DEFAULT_DRAW_PREFS, HL_WIDTHS, inkColor, pagePaint, parseDrawPrefs, PEN_WIDTHS, stepWidth } from "./drawPrefs";

describe("drawing preferences", () => {
  it("a bad field takes its default and the good ones stay", () => {
    const p = parseDrawPrefs(
      JSON.stringify({ width: 3, hlWidth: 22, eraserMode: "shape", arrowHead: "fancy", hlOpacity: 0.9, color: 5 }),
    );
    expect(p).toEqual({ ...DEFAULT_DRAW_PREFS, width: 2, hlWidth: 22, eraserMode: "shape", hlOpacity: 0.72 });
  });

  it.each(["not json", "[1,2]", "null", ""])("unreadable %j gives all defaults", (text) => {
    expect(parseDrawPrefs(text)).toEqual(DEFAULT_DRAW_PREFS);
  });

  it("width steps clamp at the ends; an unknown width counts as the first", () => {
    expect(stepWidth(PEN_WIDTHS, 8, 1)).toBe(8);
    expect(stepWidth(PEN_WIDTHS, 3, 1)).toBe(1);
    expect(stepWidth(HL_WIDTHS, 14, -1)).toBe(8);
  });

  it("the default pen's ink of either theme is painted with the page's ink; a chosen colour stays", () => {
    expect(inkColor(null, "dark")).toBe("#ece7df");
    expect(inkColor(null, "mix")).toBe("#23201c");
    for (const stored of ["#23201c", "#ECE7DF"]) expect(pagePaint(stored)).toBe("var(--page-ink)");
    expect(pagePaint("#d64545")).toBe("#d64545");
  });
});
