import { describe, expect, it } from "vitest";
import { nameColour, nameColours, nameHue } from "./nameColour";

describe("nameHue", () => {
  it.each([
    // "A" = 65; "Ab" = 65·31 + 98 = 2113 → 313.
    ["A", 65],
    ["Ab", 313],
    // An empty name counts as "?" (63).
    ["", 63],
    ["?", 63],
  ])("%j has hue %i", (name, hue) => {
    expect(nameHue(name)).toBe(hue);
  });

  it("keeps the hash to 32 unsigned bits on long names", () => {
    // Computed with exact integers and reduced modulo 2^32 at every step.
    const name = "Mechanics of Materials – Lecture notes 2026";
    let hash = 0n;
    for (const unit of name.split("").map((c) => BigInt(c.charCodeAt(0)))) hash = (hash * 31n + unit) % 2n ** 32n;
    expect(nameHue(name)).toBe(Number(hash % 360n));
  });

  it("hashes UTF-16 code units, so an astral character counts twice", () => {
    const pair = "😀"; // 0xD83D 0xDE00
    expect(nameHue(pair)).toBe(((0xd83d * 31 + 0xde00) >>> 0) % 360);
  });
});

describe("nameColour", () => {
  it("goes from the hue to hue + 40, wrapping past 360", () => {
    expect(nameColours("Ab")).toEqual({ hue: 313, from: "hsl(313, 42%, 52%)", to: "hsl(353, 46%, 38%)" });
    // "Zz" = 90·31 + 122 = 2912 → hue 32; "Ba" = 66·31 + 97 = 2143 → hue 343, which wraps.
    expect(nameColours("Ba")).toMatchObject({ hue: 343, to: "hsl(23, 46%, 38%)" });
  });

  it("is a 135-degree gradient", () => {
    expect(nameColour("Ab")).toBe("linear-gradient(135deg, hsl(313, 42%, 52%), hsl(353, 46%, 38%))");
  });
});
