// Text windows of the canvas editor inside the real application: typing,
// formatting keys, commits, empty windows, bullets and tables.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { By, screenshot, startApp, until, waitForFrame } from "./harness.mjs";
import { dragWith, noteJson, openNote, pressCtrl, saveNote, withObjects } from "./editorDriver.mjs";

const para = (runs, extra = {}) => ({ kind: "p", indent: 0, bullet: null, align: "left", runs, ...extra });
const textObject = (id, blocks, x = 200, y = 200) => ({ id, type: "text", x, y, z: 1, width: 300, blocks });
const textsOf = (doc) => (doc.canvas?.objects ?? []).filter((o) => o.type === "text");

describe("text windows", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  async function clickCanvas(driver, x, y) {
    const r = await driver.findElement(By.css(".canvas-wrap")).getRect();
    await driver
      .actions()
      .move({ x: Math.round(r.x + x), y: Math.round(r.y + y) })
      .click()
      .perform();
  }

  test("typed text with Ctrl+B commits on leaving and saves as runs", async () => {
    const { driver } = app;
    const path = await openNote(driver);
    await clickCanvas(driver, 200, 150);
    await driver.wait(until.elementLocated(By.css(".text-window .content:focus")), 5000);
    await driver.actions().sendKeys("abc").perform();
    await pressCtrl(driver, "b");
    await driver.actions().sendKeys("d").perform();
    await clickCanvas(driver, 700, 500);
    await driver.wait(
      async () => (await driver.executeScript("return document.querySelectorAll('.text-window').length")) >= 1,
      2000,
    );
    await screenshot(driver, "editor-text-bold");
    await saveNote(driver);
    const runs = textsOf(noteJson(path)).flatMap((o) => o.blocks.flatMap((b) => b.runs ?? []));
    assert.deepEqual(
      runs.map((r) => [r.text, r.b === true]),
      [
        ["abc", false],
        ["d", true],
      ],
    );
  });

  test("a window made by a click and left empty is gone after the blur", async () => {
    const { driver } = app;
    await openNote(driver);
    await clickCanvas(driver, 300, 200);
    await driver.wait(until.elementLocated(By.css(".text-window .content:focus")), 5000);
    await clickCanvas(driver, 800, 500);
    // The second click makes its own window; leaving that one too.
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.executeScript("document.activeElement && document.activeElement.blur()");
    await driver.wait(
      async () => (await driver.executeScript("return window.__editor.note().doc.canvas.objects.length")) === 0,
      3000,
    );
    assert.equal((await driver.findElements(By.css(".text-window"))).length, 0);
  });

  test("Enter on an empty bulleted line removes the bullet", async () => {
    const { driver } = app;
    const path = await openNote(driver, (doc) =>
      withObjects(doc, [textObject("t_bul", [para([{ text: "one" }], { bullet: "disc", indent: 2 })])]),
    );
    const content = await driver.findElement(By.css('.text-window[data-oid="t_bul"] .content'));
    await content.click();
    await driver.actions().sendKeys(Key.END, Key.ENTER).perform();
    const bullets = () =>
      driver.executeScript(
        "return [...document.querySelectorAll('.text-window .content div.p')].map((p) => p.dataset.bullet || null)",
      );
    assert.deepEqual(await bullets(), ["disc", "disc"]);
    await driver.actions().sendKeys(Key.ENTER).perform();
    assert.deepEqual(await bullets(), ["disc", null]);
    await driver.executeScript("document.activeElement.blur()");
    await saveNote(driver);
    const blocks = textsOf(noteJson(path))[0].blocks;
    assert.deepEqual(
      blocks.map((b) => [b.bullet ?? null, b.indent ?? 0]),
      [
        ["disc", 2],
        [null, 0],
      ],
    );
  });

  test("Tab in the last cell of a table adds a row", async () => {
    const { driver } = app;
    const cell = (t) => ({ blocks: [para([{ text: t }])] });
    const table = {
      kind: "table",
      col_widths: [120, 120, 120],
      borders: true,
      rows: [{ cells: [cell("a"), cell("b"), cell("c")] }, { cells: [cell("d"), cell("e"), cell("f")] }],
    };
    const path = await openNote(driver, (doc) => withObjects(doc, [textObject("t_tab", [table])]));
    const cells = await driver.findElements(By.css(".text-window td"));
    await cells[cells.length - 1].click();
    await driver.actions().sendKeys(Key.END, Key.TAB).perform();
    assert.equal((await driver.findElements(By.css(".text-window tr"))).length, 3);
    await driver.actions().sendKeys("g").perform();
    await driver.executeScript("document.activeElement.blur()");
    await saveNote(driver);
    const saved = textsOf(noteJson(path))[0].blocks;
    const rows = saved[0]?.rows;
    assert.ok(rows, JSON.stringify(saved));
    assert.equal(rows.length, 3);
    assert.equal(rows[2].cells[0].blocks[0].runs[0].text, "g");
  });

  test("a 2 × 3 table from the picker, in a typed window, gains a row on Tab in its last cell", async () => {
    const { driver } = app;
    const path = await openNote(driver);
    await clickCanvas(driver, 240, 200);
    await driver.wait(until.elementLocated(By.css(".text-window .content:focus")), 5000);
    await driver.actions().sendKeys("above").perform();
    await driver.findElement(By.css('.edit-ribbon [title="Insert table"]')).click();
    const cell = await driver.wait(
      until.elementLocated(By.css('.table-pop .table-grid-cell[data-rows="2"][data-cols="3"]')),
      3000,
    );
    await driver.actions().move({ origin: cell }).perform();
    assert.equal(await driver.findElement(By.css(".table-pop-title")).getText(), "Insert 2 × 3 table");
    await cell.click();
    await driver.wait(async () => (await driver.findElements(By.css(".text-window td"))).length === 6, 3000);
    const cells = await driver.findElements(By.css(".text-window td"));
    await cells[5].click();
    await driver.actions().sendKeys(Key.TAB).perform();
    assert.equal((await driver.findElements(By.css(".text-window tr"))).length, 3);
    await driver.executeScript("document.activeElement.blur()");
    await saveNote(driver);
    const blocks = textsOf(noteJson(path))[0].blocks;
    assert.equal(blocks[0].runs[0].text, "above");
    const table = blocks.find((b) => b.kind === "table");
    assert.deepEqual([table.rows.length, table.col_widths], [3, [120, 120, 120]]);
  });

  test("a table picked with no text window makes a window of its own at the view centre", async () => {
    const { driver } = app;
    await openNote(driver);
    await driver.findElement(By.css('.edit-ribbon [title="Insert table"]')).click();
    await driver.wait(until.elementLocated(By.css('.table-grid-cell[data-rows="2"][data-cols="3"]')), 3000).click();
    const made = await driver.executeScript(`
      const o = window.__editor.note().doc.canvas.objects.find((x) => x.type === "text");
      const c = window.__editor.handle.center();
      return o && { w: o.width, dx: Math.round(c.x - o.x), dy: Math.round(c.y - o.y), rows: o.blocks[0].rows.length, cols: o.blocks[0].col_widths.length };`);
    assert.deepEqual(made, { w: 384, dx: 192, dy: 32, rows: 2, cols: 3 });
  });

  test("dragging a window's foot up sheds the empty lines at its end, and the text stays", async () => {
    const { driver } = app;
    const blank = para([]);
    const path = await openNote(driver, (doc) =>
      withObjects(doc, [
        textObject("t_foot", [para([{ text: "Cells" }]), para([{ text: "divide" }]), blank, blank, blank]),
      ]),
    );
    const win = await driver.findElement(By.css('.text-window[data-oid="t_foot"]'));
    const before = (await win.getRect()).height;
    const bar = await driver.findElement(By.css('.text-window[data-oid="t_foot"] .drag-bar')).getRect();
    await driver
      .actions()
      .move({ x: Math.round(bar.x + bar.width / 2), y: Math.round(bar.y + bar.height / 2) })
      .click()
      .perform();
    const foot = await driver.wait(until.elementLocated(By.css('.text-window[data-oid="t_foot"] .edge.s')), 3000);
    const f = await foot.getRect();
    const fx = f.x + f.width / 2,
      fy = f.y + f.height / 2;
    await dragWith(driver, [
      [fx, fy],
      [fx, fy - 10],
      [fx, fy - before],
    ]);
    const lines = () =>
      driver.executeScript(
        "return window.__editor.note().doc.canvas.objects[0].blocks.map((b) => b.runs.map((r) => r.text).join(''))",
      );
    assert.deepEqual(await lines(), ["Cells", "divide"]);
    assert.ok((await win.getRect()).height < before, "the window got shorter");
    await saveNote(driver);
    const saved = textsOf(noteJson(path))[0];
    assert.deepEqual([saved.blocks.length, saved.min_height], [2, 28]);
  });

  test("a column grip drag widens its column and the table menu inserts a row", async () => {
    const { driver } = app;
    const cell = (t) => ({ blocks: [para([{ text: t }])] });
    const table = {
      kind: "table",
      col_widths: [120, 120],
      borders: true,
      rows: [{ cells: [cell("a"), cell("b")] }, { cells: [cell("c"), cell("d")] }],
    };
    const path = await openNote(driver, (doc) => withObjects(doc, [textObject("t_menu", [table])]));
    // The grip first: after a context menu the webview sends no pointer
    // press for the next button press of the same mouse.
    const first = await driver.findElement(By.css(".text-window td")).getRect();
    const x = Math.round(first.x + first.width - 2),
      y = Math.round(first.y + first.height / 2);
    await driver
      .actions()
      .move({ x, y })
      .press()
      .move({ x: x + 20, y, duration: 50 })
      .move({ x: x + 60, y, duration: 80 })
      .release()
      .perform();
    const cells = await driver.findElements(By.css(".text-window td"));
    await driver.actions().contextClick(cells[0]).perform();
    const item = await driver.wait(
      until.elementLocated(By.xpath("//button[contains(@class,'menu-item')][.//span[text()='Insert row below']]")),
      3000,
    );
    await item.click();
    assert.equal((await driver.findElements(By.css(".text-window tr"))).length, 3);
    await saveNote(driver);
    const saved = textsOf(noteJson(path))[0].blocks[0];
    assert.equal(saved.rows.length, 3);
    assert.ok(saved.col_widths[0] >= 170 && saved.col_widths[1] === 120, JSON.stringify(saved.col_widths));
  });
});
