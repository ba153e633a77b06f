import { beforeEach, describe, expect, it } from "vitest";
import { markdownToBlocks, renderAnswer, resetRendererForTest } from "./answerRenderer";

let now = 0;
beforeEach(() => {
  now = 10_000;
  resetRendererForTest(() => now);
});

describe("rendering answers", () => {
  it("numbers a list from its first item and keeps it across a blank line", () => {
    expect(renderAnswer("2. a\n\n3. b")).toBe('<ol start="2"><li>a</li><li>b</li></ol>');
    expect(renderAnswer("1. a\n- b")).toBe("<ol><li>a</li></ol><ul><li>b</li></ul>");
    expect(renderAnswer("- a\n  - b\n  more")).toBe("<ul><li>a<ul><li>b more</li></ul></li></ul>");
  });

  it("typesets single-dollar math only without inner spaces", () => {
    expect(renderAnswer("$x$")).toContain('class="katex"');
    expect(renderAnswer("$ x $")).toBe("<p>$ x $</p>");
    expect(renderAnswer("costs $5 and $6")).not.toContain("katex");
  });

  it("takes an unterminated fence as code to the end", () => {
    expect(renderAnswer("a\n```\n<b>\n# not a heading")).toBe(
      "<p>a</p><pre><code>&lt;b&gt;\n# not a heading</code></pre>",
    );
  });

  it("escapes outside text and styles it", () => {
    expect(renderAnswer('# T <i>\n**b** *i* `c` 2*3*4 "q"')).toBe(
      "<h3>T &lt;i&gt;</h3><p><strong>b</strong> <em>i</em> <code>c</code> 2*3*4 &quot;q&quot;</p>",
    );
    expect(renderAnswer("---")).toBe("<hr>");
  });

  it("does not run scripts or links that a formula asks for", () => {
    const html = renderAnswer("$\\href{javascript:alert(1)}{x}$");
    expect(html).not.toContain("javascript:");
  });

  it("shows display math in its own block, even over several lines", () => {
    expect(renderAnswer("$$a\n+b$$")).toMatch(/^<div class="brief-math"><span class="katex-display">/);
  });

  it("while streaming, shows a second formula within 400 ms as code", () => {
    const first = renderAnswer("$a$", true);
    expect(first).toContain("katex");
    now += 100;
    expect(renderAnswer("$a$ and $b$", true)).toBe("<p>" + first.slice(3, -4) + " and <code>b</code></p>");
    now += 400;
    expect(renderAnswer("$a$ and $b$", true)).toContain('and <span class="katex">');
  });
});

describe("Markdown to text blocks", () => {
  it("makes headings, bullets, numbers and math runs", () => {
    expect(markdownToBlocks("# T\n- a\n\n2) two $x^2$ **b** *i*\n## S")).toEqual([
      { kind: "p", bullet: null, align: "left", runs: [{ text: "T", size: 18, b: true }] },
      { kind: "p", bullet: "disc", align: "left", runs: [{ text: "a", size: 12 }] },
      {
        kind: "p",
        bullet: null,
        align: "left",
        runs: [
          { text: "2. two ", size: 12 },
          { text: "x^2", size: 12, math: true },
          { text: " ", size: 12 },
          { text: "b", size: 12, b: true },
          { text: " ", size: 12 },
          { text: "i", size: 12, i: true },
        ],
      },
      { kind: "p", bullet: null, align: "left", runs: [{ text: "S", size: 14, b: true }] },
    ]);
  });
});
