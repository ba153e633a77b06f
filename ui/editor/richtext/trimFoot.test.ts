// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { CanvasObject, TextObject } from "../model";
import { blocksToMarkup, plainText } from "./markup";
import { trimTrailingParagraphs, trimWindowFoot } from "./trimFoot";

const LINE = 20;
const blank = '<div class="p" data-indent="0"><br></div>';
const para = (inner: string) => `<div class="p" data-indent="0">${inner}</div>`;

function content(html: string): HTMLElement {
  const c = document.createElement("div");
  c.innerHTML = html;
  return c;
}
const tall = (c: Element) => () => c.childNodes.length * LINE;

describe("trimming empty paragraphs at a text window's foot", () => {
  it.each([
    ["sheds blank lines only while the window stays taller", [para("a"), blank, blank, blank], 45, 2],
    ["stops within half a pixel", [para("a"), blank, blank], 39.6, 2],
    ["keeps one paragraph", [blank, blank, blank], 0, 1],
    ["leaves a window no taller than its foot alone", [para("a"), blank], 40, 2],
    ["stops at text", [blank, para("b"), blank], 0, 2],
    ["stops at a space", [para("a"), para(" "), blank], 0, 2],
    ["stops at math", [para("a"), para('<span class="tn-math" data-tex="x"></span>'), blank], 0, 2],
    ["stops at a picture", [para("a"), para('<img src="m.png">'), blank], 0, 2],
    ["stops at a table", [para("a"), '<table class="tnt"><tbody><tr><td></td></tr></tbody></table>', blank], 0, 2],
  ])("%s", (_name, blocks, least, left) => {
    const c = content(blocks.join(""));
    const removed = trimTrailingParagraphs(c, least, tall(c));
    expect([c.childNodes.length, removed]).toEqual([left, left < blocks.length]);
    expect(c.innerHTML).toBe(blocks.slice(0, left).join(""));
  });

  it("keeps text typed after the last paragraph", () => {
    const c = content(para("a") + blank + "tail");
    expect(trimTrailingParagraphs(c, 0, tall(c))).toBe(false);
    expect(c.textContent).toBe("atail");
  });

  it("reads the blocks back and sets the new least height on the window at once", () => {
    const t: TextObject = {
      id: "t_1",
      type: "text",
      x: 0,
      y: 0,
      z: 1,
      width: 200,
      min_height: 50,
      blocks: [
        { kind: "p", runs: [{ text: "Cells" }] },
        { kind: "p", runs: [{ text: "Mitochondria" }] },
        { kind: "p", runs: [] },
      ],
    };
    const other = { ...t, id: "t_2" };
    const root = document.createElement("div");
    root.innerHTML = `<div class="text-window" data-oid="t_1"><div class="drag-bar"></div><div class="content">${blocksToMarkup(t.blocks)}${blank}</div></div>`;
    const box = root.querySelector<HTMLElement>(".text-window")!;
    const c = box.querySelector(".content")!;
    Object.defineProperty(box, "offsetHeight", {
      get: () => Math.max(c.children.length * LINE, parseFloat(box.style.minHeight)),
    });
    const list: CanvasObject[] = [t, other];
    const [out, same] = trimWindowFoot(list, "t_1", root) as TextObject[];
    // Four lines (80) over a foot of 50: both blank lines go, the window then stands at 50.
    expect(box.style.minHeight).toBe("50px");
    expect(out.blocks.map((b) => plainText([b]))).toEqual(["Cells", "Mitochondria"]);
    expect([out.min_height, same]).toEqual([50, other]);
    // Nothing left to shed: the list comes back as it was.
    expect(trimWindowFoot(list, "t_1", root)).toBe(list);
  });
});
