import { describe, expect, it } from "vitest";
import {
  hsvToHex,
  lastTextColor,
  parseHexField,
  readColorHistory,
  readTextPrefs,
  recordColor,
  recordLastTextColor,
  sizeEntry,
  type Storage,
} from "./prefs";

function memory(init: Record<string, string> = {}): Storage & { data: Map<string, string> } {
  const data = new Map(Object.entries(init));
  return { data, getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) };
}

describe("text preferences", () => {
  it("falls back per value and as a whole", () => {
    const s = memory({ "tessarine-text-prefs": JSON.stringify({ font: " ", size: 300, color: "red", hl: "#ABC" }) });
    expect(readTextPrefs(s)).toEqual({ font: "Segoe UI", size: 11, color: null, hl: "#ABC" });
    expect(readTextPrefs(memory({ "tessarine-text-prefs": "{broken" }))).toEqual({
      font: "Segoe UI",
      size: 11,
      color: null,
      hl: "#ffe066",
    });
    expect(
      readTextPrefs(
        memory({ "tessarine-text-prefs": JSON.stringify({ font: "Georgia", size: 5, color: "#12345678" }) }),
      ),
    ).toMatchObject({ font: "Georgia", size: 5, color: "#12345678" });
  });
});

describe("colour history", () => {
  it("puts a new colour first, moves an equal one, keeps 12 and ignores other forms", () => {
    const s = memory({ "tessarine-color-history": JSON.stringify(["#111111", "red", "#ABCDEF", 4]) });
    expect(readColorHistory(s)).toEqual(["#111111", "#ABCDEF"]);
    expect(recordColor("#abcdef", s)).toEqual(["#abcdef", "#111111"]);
    for (let i = 0; i < 20; i++) recordColor(`#0000${i.toString(16).padStart(2, "0")}`, s);
    expect(readColorHistory(s)).toHaveLength(12);
    expect(readColorHistory(s)[0]).toBe("#000013");
  });

  it("only a colour that is not a swatch becomes the last used text colour", () => {
    const s = memory();
    recordLastTextColor("#D64545", s);
    expect(lastTextColor(s)).toBeNull();
    recordLastTextColor("#123456", s);
    expect(lastTextColor(s)).toBe("#123456");
  });
});

describe("fields", () => {
  it.each([
    ["300", null],
    ["12", 12],
    ["4", null],
    ["10.5", 10.5],
    ["abc", null],
    ["", null],
  ])("size entry %s is %s", (t, n) => {
    expect(sizeEntry(t)).toBe(n);
  });
  it("hex field and HSV colours", () => {
    expect(parseHexField("D64545")).toBe("#d64545");
    expect(parseHexField("#12345")).toBeNull();
    expect([hsvToHex(0, 1, 1), hsvToHex(120, 1, 1), hsvToHex(240, 1, 0.5), hsvToHex(0, 0, 1)]).toEqual([
      "#ff0000",
      "#00ff00",
      "#000080",
      "#ffffff",
    ]);
  });
});
