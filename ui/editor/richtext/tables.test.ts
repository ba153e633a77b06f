// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { blocksToMarkup } from "./markup";
import { markupToBlocks } from "./read";
import {
  cellAt,
  cellPosition,
  deleteColumn,
  deleteRow,
  insertColumn,
  insertRow,
  markRect,
  newTableMarkup,
  setColumnWidth,
  tableWidth,
  toggleBorders,
} from "./tables";
import { contentIsEmpty } from "./TextWindow";

function tableIn(html: string): { content: HTMLElement; table: HTMLElement } {
  const content = document.createElement("div");
  content.innerHTML = html;
  return { content, table: content.querySelector("table")! };
}

describe("table operations", () => {
  it("rows and columns come and go; the last one leaves an empty paragraph", () => {
    const { content, table } = tableIn(newTableMarkup(2, 3));
    insertRow(table, 1);
    expect(table.querySelectorAll("tr")).toHaveLength(3);
    insertColumn(table, 0);
    expect(table.querySelectorAll("col")).toHaveLength(4);
    expect(table.style.width).toBe("480px");
    expect(cellPosition(cellAt(table, 2, 3)!)).toEqual({ row: 2, col: 3 });
    deleteColumn(table, 0);
    expect(table.style.width).toBe("360px");
    deleteRow(table, 0);
    deleteRow(table, 0);
    const p = deleteRow(table, 0);
    expect(p?.outerHTML).toBe('<div class="p" data-indent="0"><br></div>');
    expect(content.querySelector("table")).toBeNull();
  });

  it("columns stay at least 40 wide and a column without a width counts 120", () => {
    const { table } = tableIn(
      '<table class="tnt"><colgroup><col style="width:abc"><col style="width:60px"></colgroup><tbody><tr><td>a</td><td>b</td></tr></tbody></table>',
    );
    expect(tableWidth(table)).toBe(180);
    expect(setColumnWidth(table, 1, 10)).toBe(160);
  });

  it("marks a rectangle of cells and toggles borders; a table round-trips through the blocks", () => {
    const { content, table } = tableIn(newTableMarkup(3, 3));
    markRect(table, { row: 2, col: 0 }, { row: 1, col: 1 });
    expect(table.querySelectorAll("td.tnt-sel")).toHaveLength(4);
    toggleBorders(table);
    const blocks = markupToBlocks(content);
    expect(blocks[0]).toMatchObject({ kind: "table", borders: false, col_widths: [120, 120, 120] });
    expect(blocksToMarkup(blocks)).toContain('data-borders="false"');
  });
});

describe("empty windows", () => {
  it.each([
    ['<div class="p">\u2003 </div>', true],
    ['<div class="p"><br></div>', true],
    ['<div class="p">a</div>', false],
    ['<div class="p"><span class="tn-math" data-tex=""></span></div>', false],
    [newTableMarkup(1, 1), false],
  ])("%s empty: %s", (html, empty) => {
    const c = document.createElement("div");
    c.innerHTML = html;
    expect(contentIsEmpty(c)).toBe(empty);
  });
});
