// The Edit section's text controls on the editor's test page.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { By, startApp, until, waitForFrame } from "./harness.mjs";
import { openNote, withObjects } from "./editorDriver.mjs";

const para = (text) => ({ kind: "p", indent: 0, bullet: null, align: "left", runs: [{ text }] });

/// Waits until the math editor's field is there and has the focus.
async function mathFieldReady(driver) {
  await driver.wait(until.elementLocated(By.css(".math-pop math-field")), 10000);
  await driver.wait(async () => driver.executeScript("return document.activeElement?.tagName === 'MATH-FIELD'"), 5000);
}

/// Opens an empty note and clicks a new text window onto its paper; answers the paper's rectangle.
async function newTextWindow(driver) {
  await openNote(driver);
  const r = await driver.findElement(By.css(".canvas-wrap")).getRect();
  await driver
    .actions()
    .move({ x: Math.round(r.x + 200), y: Math.round(r.y + 150) })
    .click()
    .perform();
  await driver.wait(until.elementLocated(By.css(".text-window .content:focus")), 5000);
  return r;
}

describe("the Edit section", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("Bold without a text window toasts", async () => {
    const { driver } = app;
    await openNote(driver);
    await driver.findElement(By.css('.edit-ribbon [data-command="bold"]')).click();
    await driver.wait(until.elementLocated(By.css(".toast")), 3000);
    assert.deepEqual(
      await driver.executeScript("return [...document.querySelectorAll('.toast')].map((t) => t.textContent)"),
      ["Click into a text window first"],
    );
  });

  test("300 typed in the size field changes nothing and empties the field", async () => {
    const { driver } = app;
    await openNote(driver, (doc) =>
      withObjects(doc, [{ id: "t_a", type: "text", x: 200, y: 200, z: 1, width: 300, blocks: [para("hello")] }]),
    );
    const before = await driver.executeScript("return JSON.stringify(window.__editor.note().doc)");
    const field = await driver.findElement(By.css(".edit-ribbon .rb-size"));
    await field.click();
    await driver.actions().keyDown(Key.CONTROL).sendKeys("a").keyUp(Key.CONTROL).sendKeys("300", Key.ENTER).perform();
    assert.equal(await field.getAttribute("value"), "");
    assert.equal(await driver.executeScript("return JSON.stringify(window.__editor.note().doc)"), before);
    assert.equal(
      await driver.executeScript(
        "return JSON.parse(localStorage.getItem('tessarine-text-prefs') || '{}').size ?? null",
      ),
      null,
    );
  });

  // Runs before any other formula of this start, so MathLive is loaded
  // while the keys arrive, as on a student's first formula.
  test("∑ then typing at once: every key lands in the formula; a press outside keeps it", async () => {
    const { driver } = app;
    const r = await newTextWindow(driver);
    await driver.actions().sendKeys("Formula: ").perform();
    const sum = await driver.findElement(By.css('.edit-ribbon [title="Insert math (Ctrl+M)"]'));
    await driver.actions().click(sum).sendKeys("v=at", Key.ENTER).perform();
    await driver.wait(async () => (await driver.findElements(By.css(".math-pop"))).length === 0, 10000);
    const shown = () =>
      driver.executeScript(`const c = document.querySelector('.text-window .content');
        return { tex: [...c.querySelectorAll('span.tn-math')].map((s) => s.dataset.tex),
          text: (() => { const k = c.cloneNode(true); k.querySelectorAll('span.tn-math').forEach((m) => m.replaceWith('[math]')); return k.textContent; })() }`);
    const first = await shown();
    assert.deepEqual(first.tex, ["v=at"]);
    assert.match(first.text.replace(/\u00a0/g, " "), /^Formula: \[math\] ?$/);

    // Shift+Enter does not finish; a press on the paper outside does, keeping what was typed.
    await driver.actions().click(sum).perform();
    await mathFieldReady(driver);
    assert.equal(
      await driver.executeScript(
        "return !!document.querySelector('.math-pop math-field').shadowRoot.getElementById('tn-math-caret')",
      ),
      true,
    );
    await driver.actions().sendKeys("x").keyDown(Key.SHIFT).sendKeys(Key.ENTER).keyUp(Key.SHIFT).perform();
    assert.equal((await driver.findElements(By.css(".math-pop"))).length, 1);
    await driver
      .actions()
      .move({ x: Math.round(r.x + r.width - 60), y: Math.round(r.y + r.height - 60) })
      .press()
      .release()
      .perform();
    await driver.wait(async () => (await driver.findElements(By.css(".math-pop"))).length === 0, 5000);
    // The second formula follows the first, where the caret was left.
    const second = (await shown()).tex;
    assert.equal(second.length, 2, JSON.stringify(second));
    assert.equal(second[0], "v=at", JSON.stringify(second));
    assert.match(second[1], /^x/, JSON.stringify(second));
  });

  test("math: Ctrl+M, a / b, Enter makes a fraction; Escape leaves none; an edit cancelled restores the TeX", async () => {
    const { driver } = app;
    await newTextWindow(driver);
    await driver.actions().sendKeys("x ").perform();
    const texes = () =>
      driver.executeScript(
        "return [...document.querySelectorAll('.text-window span.tn-math')].map((s) => s.dataset.tex)",
      );

    await driver.actions().keyDown(Key.CONTROL).sendKeys("m").keyUp(Key.CONTROL).perform();
    await mathFieldReady(driver);
    await driver.actions().sendKeys("a", "/", "b", Key.ENTER).perform();
    await driver.wait(async () => (await driver.findElements(By.css(".math-pop"))).length === 0, 5000);
    assert.deepEqual(await texes(), ["\\frac{a}{b}"]);

    await driver.actions().keyDown(Key.CONTROL).sendKeys("m").keyUp(Key.CONTROL).perform();
    await mathFieldReady(driver);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.css(".math-pop"))).length === 0, 5000);
    assert.deepEqual(await texes(), ["\\frac{a}{b}"]);

    const formula = await driver.findElement(By.css(".text-window span.tn-math"));
    await driver.actions().doubleClick(formula).perform();
    await mathFieldReady(driver);
    await driver.actions().sendKeys("c", Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.css(".math-pop"))).length === 0, 5000);
    assert.deepEqual(await texes(), ["\\frac{a}{b}"]);
  });

  test("a window selected as a whole takes a swatch as its own colour, on every run after the commit", async () => {
    const { driver } = app;
    const blocks = [para("one"), { ...para("two"), runs: [{ text: "tw" }, { text: "o", b: true, color: "#3f7fd6" }] }];
    await openNote(driver, (doc) =>
      withObjects(doc, [{ id: "t_c", type: "text", x: 200, y: 200, z: 1, width: 300, blocks }]),
    );
    const r = await driver.findElement(By.css(".canvas-wrap")).getRect();
    const [a, b] = await driver.executeScript(
      "const h = window.__editor.handle; return [h.point(0, 0), h.point(100, 0)]",
    );
    const z = (b.x - a.x) / 100;
    const client = (wx, wy) => ({ x: Math.round(r.x + (wx - a.x) / z), y: Math.round(r.y + (wy - a.y) / z) });
    await driver
      .actions()
      .move(client(150, 150))
      .press()
      .move({ ...client(400, 300), duration: 100 })
      .move({ ...client(560, 320), duration: 100 })
      .release()
      .perform();
    await driver.wait(until.elementLocated(By.css('.text-window.selected[data-oid="t_c"]')), 3000);
    await driver.findElement(By.css('.edit-ribbon .swatch[data-color="#d64545"]')).click();
    const own = await driver.executeScript(
      "return document.querySelector('.text-window[data-oid=\"t_c\"] .content').style.color",
    );
    assert.equal(own, "rgb(214, 69, 69)");
    await driver.wait(async () => {
      const runs = await driver.executeScript(
        "return window.__editor.note().doc.canvas.objects[0].blocks.flatMap((b) => b.runs)",
      );
      return runs.every((run) => run.color === "#d64545");
    }, 3000);
  });

  test("bullets toggle on the selected paragraphs and off again; a picked font and highlight reach the runs", async () => {
    const { driver } = app;
    await openNote(driver, (doc) =>
      withObjects(doc, [
        { id: "t_b", type: "text", x: 200, y: 200, z: 1, width: 300, blocks: [para("one"), para("two")] },
      ]),
    );
    const content = await driver.findElement(By.css('.text-window[data-oid="t_b"] .content'));
    await content.click();
    await driver.actions().keyDown(Key.CONTROL).sendKeys("a").keyUp(Key.CONTROL).perform();
    const bullets = () =>
      driver.executeScript(
        "return [...document.querySelectorAll('.text-window .content div.p')].map((p) => p.dataset.bullet || null)",
      );
    await driver.findElement(By.css('.edit-ribbon [title="Toggle bullets"]')).click();
    assert.deepEqual(await bullets(), ["disc", "disc"]);
    await driver.findElement(By.css('.edit-ribbon [title="Toggle bullets"]')).click();
    assert.deepEqual(await bullets(), [null, null]);

    await driver.findElement(By.css(".edit-ribbon .font-picker")).click();
    await driver.findElement(By.xpath("//div[contains(@class,'font-pop')]/button[text()='Georgia']")).click();
    await driver.findElement(By.css(".edit-ribbon .text-highlight .color-caret")).click();
    await driver.findElement(By.css('.text-highlight .color-pop .swatch[data-color="#ffe066"]')).click();
    await driver.executeScript("document.activeElement.blur()");
    await driver.wait(async () => {
      const runs = await driver.executeScript(
        "return window.__editor.note().doc.canvas.objects[0].blocks.flatMap((b) => b.runs)",
      );
      return runs.every((r) => r.font === "Georgia" && r.hl === "#ffe066");
    }, 3000);
    assert.equal(
      await driver.executeScript("return JSON.parse(localStorage.getItem('tessarine-text-prefs')).font"),
      "Georgia",
    );
  });
});
