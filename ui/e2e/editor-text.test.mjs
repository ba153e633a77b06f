// Text windows of the canvas editor inside the real application: typing,
// formatting keys, commits, empty windows, bullets and tables.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { By, screenshot, startApp, until, waitForFrame } from "./harness.mjs";
import { noteJson, openNote, pressCtrl, saveNote, withObjects } from "./editorDriver.mjs";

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
    await driver.actions().move({ x: Math.round(r.x + x), y: Math.round(r.y + y) }).click().perform();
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
    await driver.wait(async () => (await driver.executeScript("return document.querySelectorAll('.text-window').length")) >= 1, 2000);
    await screenshot(driver, "editor-text-bold");
    await saveNote(driver);
    const runs = textsOf(noteJson(path)).flatMap((o) => o.blocks.flatMap((b) => b.runs ?? []));
    assert.deepEqual(runs.map((r) => [r.text, r.b === true]), [["abc", false], ["d", true]]);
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
    await driver.wait(async () => (await driver.executeScript("return window.__editor.note().doc.canvas.objects.length")) === 0, 3000);
    assert.equal((await driver.findElements(By.css(".text-window"))).length, 0);
  });

  test("Enter on an empty bulleted line removes the bullet", async () => {
    const { driver } = app;
    const path = await openNote(driver, (doc) => withObjects(doc, [textObject("t_bul", [para([{ text: "one" }], { bullet: "disc", indent: 2 })])]));
    const content = await driver.findElement(By.css('.text-window[data-oid="t_bul"] .content'));
    await content.click();
    await driver.actions().sendKeys(Key.END, Key.ENTER).perform();
    const bullets = () => driver.executeScript("return [...document.querySelectorAll('.text-window .content div.p')].map((p) => p.dataset.bullet || null)");
    assert.deepEqual(await bullets(), ["disc", "disc"]);
    await driver.actions().sendKeys(Key.ENTER).perform();
    assert.deepEqual(await bullets(), ["disc", null]);
    await driver.executeScript("document.activeElement.blur()");
    await saveNote(driver);
    const blocks = textsOf(noteJson(path))[0].blocks;
    assert.deepEqual(blocks.map((b) => [b.bullet ?? null, b.indent ?? 0]), [["disc", 2], [null, 0]]);
  });

  test("Tab in the last cell of a table adds a row", async () => {
    const { driver } = app;
    const cell = (t) => ({ blocks: [para([{ text: t }])] });
    const table = { kind: "table", col_widths: [120, 120, 120], borders: true, rows: [{ cells: [cell("a"), cell("b"), cell("c")] }, { cells: [cell("d"), cell("e"), cell("f")] }] };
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
});
