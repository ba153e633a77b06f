// The calculator card in the real application: opened from Home's top bar
// and from the notebook header, typing a fraction, the history kept across
// closing and opening, the error display and a damaged saved state.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { By, freshFolders, screenshot, startApp, tnInvoke, until, waitForAppFrame } from "./harness.mjs";

const CARD = ".calc-card";

async function openFromHome(driver) {
  const button = await driver.wait(
    until.elementLocated(By.css(".home-bar .qa-field button[title='Calculator']")),
    15000,
  );
  await button.click();
  return driver.wait(until.elementLocated(By.css(CARD)), 10000);
}

async function typeKeys(driver, ...keys) {
  await driver
    .actions()
    .sendKeys(...keys)
    .perform();
}

const text = (driver, selector) =>
  driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", selector);

async function closeCard(driver) {
  await driver.findElement(By.css(`${CARD} .calc-close`)).click();
  await driver.wait(async () => (await driver.findElements(By.css(CARD))).length === 0, 10000);
}

describe("the calculator from Home", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForAppFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("types 1/2= into a fraction and keeps it in the history across closing", async () => {
    const { driver } = app;
    await openFromHome(driver);
    await typeKeys(driver, "1/2=");
    await driver.wait(until.elementLocated(By.css(`${CARD} .calc-result .cs-frac`)), 10000);
    await driver.sleep(300);
    await screenshot(driver, "calculator-fraction");

    await closeCard(driver);
    await openFromHome(driver);
    assert.equal(await text(driver, `${CARD} .calc-expr`), "");
    await typeKeys(driver, Key.ARROW_UP);
    await driver.wait(until.elementLocated(By.css(`${CARD} .calc-expr .cs-frac`)), 10000);
    assert.equal(await text(driver, `${CARD} .calc-result`), "12");

    const saved = JSON.parse(await driver.executeScript("return localStorage.getItem('tn.calc.v3')"));
    assert.equal(saved.history.length, 1);
    assert.deepEqual(saved.history[0].expr, [["frac", ["1"], ["2"]]]);
    assert.equal(saved.history[0].val.v, 0.5);
  });

  test("shows Math ERROR for 1÷0 and goes back to the expression with ◀", async () => {
    const { driver } = app;
    await typeKeys(driver, Key.DELETE, "1:0=");
    const error = await driver.wait(until.elementLocated(By.css(`${CARD} .calc-error`)), 10000);
    const lines = await error.getText();
    assert.match(lines, /Math ERROR/);
    assert.match(lines, /\[AC\] :Cancel/);
    assert.match(lines, /\[◀\]\[▶\]:Goto/);
    await typeKeys(driver, Key.ARROW_LEFT);
    await driver.wait(async () => (await driver.findElements(By.css(`${CARD} .calc-error`))).length === 0, 10000);
    assert.equal(await text(driver, `${CARD} .calc-expr`), "1÷0");
  });

  test("opens with the default setup when its saved state does not parse", async () => {
    const { driver } = app;
    await closeCard(driver);
    await driver.executeScript("localStorage.setItem('tn.calc.v3', '{')");
    await openFromHome(driver);
    const lit = await driver.executeScript(
      "return [...document.querySelectorAll('.calc-status .on')].map((e) => e.dataset.indicator)",
    );
    assert.deepEqual(lit, ["Math", "R", "☀"]);
    assert.equal((await driver.findElements(By.css(`${CARD} .calc-error`))).length, 0);
    await typeKeys(driver, "2+3=");
    await driver.wait(async () => (await text(driver, `${CARD} .calc-result`)) === "5", 10000);
  });

  test("Escape closes the card", async () => {
    const { driver } = app;
    await typeKeys(driver, Key.ESCAPE);
    await driver.wait(async () => (await driver.findElements(By.css(CARD))).length === 0, 10000);
  });
});

describe("the calculator from the notebook header", () => {
  let app;
  let notebook;
  before(async () => {
    const dirs = freshFolders();
    notebook = join(dirs.userProfile, "Physics");
    mkdirSync(notebook, { recursive: true });
    const added = tnInvoke(dirs, "add_to_home", { paths: [notebook], makeNotebook: true });
    assert.ok(added.ok, JSON.stringify(added));
    app = await startApp({ folders: dirs });
    await waitForAppFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("opens the notebook from Home and toggles the card with the header's button", async () => {
    const { driver } = app;
    const tile = await driver.wait(until.elementLocated(By.css(`[data-tile-path="${notebook}"]`)), 15000);
    await tile.click();
    const button = await driver.wait(until.elementLocated(By.css(".nb-header button[title='Calculator']")), 20000);
    await button.click();
    await driver.wait(until.elementLocated(By.css(CARD)), 10000);
    await typeKeys(driver, "6:2(1+2)=");
    await driver.wait(async () => (await text(driver, `${CARD} .calc-result`)) === "1", 10000);
    // The display paints a moment after the text is in place.
    await driver.sleep(300);
    await screenshot(driver, "calculator-notebook");
    await button.click();
    await driver.wait(async () => (await driver.findElements(By.css(CARD))).length === 0, 10000);
  });
});
