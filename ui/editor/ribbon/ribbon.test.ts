import { describe, expect, it } from "vitest";
import { hexToHsv, wheelSwatch } from "./ColorControl";
import { fieldTex, paletteInsertion } from "./MathPopover";
import { cycle, fontChoices } from "./Pickers";
import { hsvToHex, SWATCHES } from "./prefs";
import { formatShortcut, tableTextObject } from "./textActions";

const key = (k: string, mods: Partial<{ ctrlKey: boolean; shiftKey: boolean; altKey: boolean }> = {}) => ({
  key: k,
  ctrlKey: true,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe("Edit section pieces", () => {
  it("maps the formatting shortcuts and nothing else", () => {
    expect(
      [key("-"), key("="), key("=", { shiftKey: true }), key("+", { shiftKey: true }), key(" ")].map(formatShortcut),
    ).toEqual(["strikeThrough", "subscript", "superscript", "superscript", "removeFormat"]);
    expect(
      [key("-", { altKey: true }), key("=", { ctrlKey: false }), key("b"), key(" ", { shiftKey: true })].map(
        formatShortcut,
      ),
    ).toEqual([null, null, null, null]);
  });

  it("a 2 × 3 table with no window is 384 wide, 192 left of the centre and 32 above it", () => {
    const t = tableTextObject(2, 3, { x: 500, y: 300 }, 4, "t_x");
    expect([t.width, t.x, t.y, t.z]).toEqual([384, 308, 268, 4]);
    const table = t.blocks[0];
    expect(
      table.kind === "table" && [table.col_widths, table.rows.length, table.rows[0].cells.length, table.borders],
    ).toEqual([[120, 120, 120], 2, 3, true]);
    expect([tableTextObject(1, 2, null, 1).x, tableTextObject(1, 2, null, 1).y]).toEqual([120 + 120 - 132, 124]);
  });

  it("HSV round trips through hex, and the wheel steps the swatches from 0 when off the list", () => {
    for (const c of ["#d64545", "#3f7fd6", "#000000", "#ffffff"]) expect(hsvToHex(...hexToHsv(c))).toBe(c);
    expect(wheelSwatch("#D64545", true)).toBe(SWATCHES[5]);
    expect(wheelSwatch("#123456", false)).toBe(SWATCHES[15]);
  });

  it("cycles fonts and bullet styles, wrapping; an unknown font is offered first", () => {
    expect(cycle(["a", "b", "c"], "c", 1)).toBe("a");
    expect(cycle(["a", "b", "c"], "x", -1)).toBe("c");
    expect(fontChoices("Fira")[0]).toBe("Fira");
    expect(fontChoices("Arial")[0]).toBe("Segoe UI");
  });

  it("palette items get placeholders; the field's TeX reads back plain", () => {
    expect(paletteInsertion("\\frac{}{}")).toBe("\\frac{\\placeholder{}}{\\placeholder{}}");
    expect(fieldTex("\\mleft(\\frac{a}{\\placeholder{b}}\\mright)")).toBe("\\left(\\frac{a}{b}\\right)");
  });
});

describe("math popover place", () => {
  it("stands under the span, kept inside the window, or above it when the room below is short", async () => {
    const { popoverPlace } = await import("./MathPopover");
    expect(popoverPlace({ left: 100, top: 200, bottom: 220 }, 1600, 1000)).toEqual({ left: 100, top: 228 });
    expect(popoverPlace({ left: 1500, top: 200, bottom: 220 }, 1600, 1000).left).toBe(1132);
    expect(popoverPlace({ left: 2, top: 900, bottom: 920 }, 1600, 1000)).toEqual({ left: 8, top: 690 });
  });
});
