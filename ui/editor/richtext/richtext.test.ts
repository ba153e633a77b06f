// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { Block, Run } from "../model";
import { ladderStep } from "./ladder";
import { blocksToMarkup, plainText } from "./markup";
import { markupToBlocks } from "./read";

function content(html: string, style = ""): HTMLElement {
  const el = document.createElement("div");
  el.className = "content";
  if (style) el.setAttribute("style", style);
  el.innerHTML = html;
  return el;
}
const read = (html: string) => markupToBlocks(content(html));
const runsOf = (html: string): Run[] => (read(html)[0] as { runs: Run[] }).runs;

describe("blocks to markup and back", () => {
  it("an empty list is one empty paragraph, and an empty content reads as one empty paragraph", () => {
    expect(blocksToMarkup([])).toBe('<div class="p" data-indent="0"><br></div>');
    expect(JSON.stringify(read(""))).toBe(
      '[{"kind":"p","indent":0,"bullet":null,"align":"left","runs":[{"text":""}]}]',
    );
  });

  it("a styled run with flags renders innermost first and reads back equal", () => {
    const blocks: Block[] = [
      {
        kind: "p",
        indent: 0,
        bullet: null,
        align: "left",
        runs: [{ text: "a<b", b: true, i: true, color: "#ff0000" }],
      },
    ];
    const html = blocksToMarkup(blocks);
    expect(html).toBe('<div class="p" data-indent="0"><span style="color:#ff0000;"><b><i>a&lt;b</i></b></span></div>');
    expect(markupToBlocks(content(html))).toEqual(blocks);
  });

  it("keeps indent, bullet, align, sizes, fonts and highlights through a round trip", () => {
    const blocks: Block[] = [
      {
        kind: "p",
        indent: 3,
        bullet: "dash",
        align: "center",
        runs: [
          { text: "x ", size: 14, font: "Georgia" },
          { text: "y", hl: "#ffe066", u: true },
        ],
      },
      {
        kind: "p",
        indent: 0,
        bullet: null,
        align: "left",
        runs: [
          { text: "", math: true },
          { text: "z", sub: true },
        ],
      },
    ];
    expect(markupToBlocks(content(blocksToMarkup(blocks)))).toEqual(blocks);
  });

  it("a math run with underline and colour is wrapped in a span of its colour and reads back whole", () => {
    const blocks: Block[] = [
      {
        kind: "p",
        indent: 0,
        bullet: null,
        align: "left",
        runs: [
          { text: "x^2", math: true, u: true, color: "#3f7fd6" },
          { text: "x^2", math: true, u: true, color: "#3f7fd6" },
        ],
      },
    ];
    const html = blocksToMarkup(blocks);
    expect(
      html.startsWith('<div class="p" data-indent="0"><span style="color:#3f7fd6;"><u><span class="tn-math"'),
    ).toBe(true);
    expect(markupToBlocks(content(html))).toEqual(blocks);
  });

  it.each([
    ['<div class="p" data-indent="12">a</div>', 8],
    ['<div class="p" data-indent="-3">a</div>', 0],
    ['<div class="p" data-indent="x">a</div>', 0],
  ])("%s reads indent %d", (html, indent) => {
    expect(read(html)[0]).toMatchObject({ indent });
  });

  it.each([
    ['<font size="5">a</font>', { size: 18 }],
    ['<font size="9">a</font>', {}],
    ["<mark>a</mark>", { hl: "#ffe066" }],
    ['<span style="font-size:16px">a</span>', { size: 12 }],
    ['<span style="font-size:10.55pt">a</span>', { size: 10.6 }],
    ['<span style="font-size:1.2em">a</span>', {}],
    ['<span style="color:rgb(1, 2, 255)">a</span>', { color: "#0102ff" }],
    ['<span style="color:red">a</span>', {}],
  ])("%s reads as %o", (html, attrs) => {
    expect(runsOf(html)).toEqual([{ text: "a", ...attrs }]);
  });

  it("merges equal neighbours, never math, and drops line breaks", () => {
    expect(runsOf('<div class="p">a<b>b</b><b>c</b><br>d</div>')).toEqual([
      { text: "a" },
      { text: "bc", b: true },
      { text: "d" },
    ]);
    const math = runsOf('<span class="tn-math" data-tex="a"></span><span class="tn-math" data-tex="b"></span>');
    expect(math).toEqual([
      { text: "a", math: true },
      { text: "b", math: true },
    ]);
  });

  it("splits pasted block elements holding tables", () => {
    const top = read("<p>a</p><table><tr><td>1</td></tr></table>");
    expect(top.map((b) => b.kind)).toEqual(["p", "table"]);
    const nested = read('<div data-bullet="disc">x<table><tr><td>1</td></tr></table>y</div>');
    expect(nested.map((b) => b.kind)).toEqual(["p", "table", "p"]);
    expect(nested.filter((b) => b.kind === "p").map((b) => b.bullet)).toEqual(["disc", "disc"]);
  });

  it("a table without col elements gets 120 per column; borders off survive", () => {
    const t = read('<table data-borders="false"><tr><td>a</td><td>b</td><td>c</td></tr><tr></tr></table>')[0];
    expect(t).toMatchObject({ kind: "table", col_widths: [120, 120, 120], borders: false });
    expect((t as { rows: unknown[] }).rows).toHaveLength(1);
    const back = markupToBlocks(content(blocksToMarkup([t])));
    expect(back).toEqual([t]);
  });

  it("plain text joins cells with ' | ' and math runs give their TeX", () => {
    const blocks = read(
      '<div class="p">a<span class="tn-math" data-tex="x"></span></div><table><tr><td>1</td><td>2</td></tr></table>',
    );
    expect(plainText(blocks)).toBe("ax\n1 | 2");
  });
});

describe("markup injection", () => {
  it("escapes every attribute and leaves unsafe style values out", () => {
    const evil = 'x" onmouseover="alert(1)';
    const blocks: Block[] = [
      {
        kind: "p",
        indent: 0,
        bullet: evil,
        align: 'left" onclick="x',
        runs: [{ text: "t", font: "Arial;background:url(http://127.0.0.1:9/t)" }],
      },
      {
        kind: "p",
        indent: 0,
        bullet: null,
        align: "left",
        runs: [{ text: "u", color: "#f00;background:url(x)", hl: "red}" }],
      },
    ];
    const doc = new DOMParser().parseFromString(`<body>${blocksToMarkup(blocks)}</body>`, "text/html");
    expect(doc.querySelector("[onmouseover], [onclick]")).toBeNull();
    for (const el of Array.from(doc.querySelectorAll("[style]")))
      expect(el.getAttribute("style")).not.toContain("url(");
    expect(doc.querySelector("[data-bullet]")?.getAttribute("data-bullet")).toBe(evil);
    expect(doc.body.children).toHaveLength(2);
  });

  it("TeX is kept in data-tex as written and rendered without trust", () => {
    const tex = '\\href{javascript:alert(1)}{x}"><img src=x onerror=alert(1)>';
    const html = blocksToMarkup([
      { kind: "p", indent: 0, bullet: null, align: "left", runs: [{ text: tex, math: true }] },
    ]);
    const doc = new DOMParser().parseFromString(`<body>${html}</body>`, "text/html");
    expect(doc.querySelector("img, a[href]")).toBeNull();
    expect(doc.querySelector(".tn-math")?.getAttribute("data-tex")).toBe(tex);
  });
});

describe("size ladder", () => {
  it.each([
    [11, -1, 10],
    [11, 1, 12],
    [13, -1, 12],
    [13, 1, 16],
    [5, -1, 5],
    [200, 1, 200],
    [300, -1, 160],
    [15, 1, 18],
    [15, -1, 14],
  ] as const)("(%d, %d) = %d", (size, step, out) => {
    expect(ladderStep(size, step)).toBe(out);
  });
});
