// The outside sites unreachable (the fixture proxy stopped, so every child
// view's connection is refused), from Home on a note: a quick ask and the Ask
// pane each say within 10 s that the site could not be reached, never to
// sign in; the AI notebook's "Add notes" fails the same way instead of
// counting a note as sent; the Moodle pane's status line says it too.
// Needs the end-to-end build (fixture hosts, proxy and test certificate).

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { ok, openNoteFromHome, writeNote } from "./chatNote.mjs";
import { startChatSites } from "./chatSites.mjs";
import { By, freshFolders, invokeFromPage, startApp, tnInvoke, until, writeSettings } from "./harness.mjs";

const unreachable = (site) => `Couldn't reach ${site}. Check the connection, then try again.`;
const text = (driver, css) =>
  driver.executeScript(`return [...document.querySelectorAll(${JSON.stringify(css)})].map((e) => e.textContent)`);

async function ctrl(driver, key) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

/** Waits until one element of `css` reads `wanted`, at most `ms`; fails with what was shown. */
async function shows(driver, css, wanted, ms = 10000) {
  const started = Date.now();
  await driver
    .wait(async () => (await text(driver, css)).some((t) => t.includes(wanted)), ms)
    .catch(async () => assert.fail(`"${wanted}" in ${css}; shown: ${JSON.stringify(await text(driver, css))}`));
  return Date.now() - started;
}

test("with the sites unreachable, each pane and a quick ask say so plainly and soon", async () => {
  // The proxy that serves the fixture sites is started and stopped at once:
  // nothing listens on its port any more.
  const sites = await startChatSites();
  await sites.stop();
  const dirs = freshFolders();
  writeSettings(dirs, { autosave: false, moodle_enabled: true });
  const book = join(dirs.userProfile, "Physics");
  mkdirSync(book, { recursive: true });
  ok(tnInvoke(dirs, "add_to_home", { paths: [book], makeNotebook: true }), "add_to_home");
  const note = join(book, "Lecture.note");
  writeNote(dirs, note, "Newton: F = m a");
  const app = await startApp({ folders: dirs });
  let step = "the note from Home";
  try {
    const { driver } = app;
    await openNoteFromHome(driver, book, note);

    // A quick ask: its card says the site could not be reached.
    step = "a quick ask";
    await driver.executeScript("document.activeElement?.blur()");
    await ctrl(driver, "k");
    await driver.wait(() => driver.executeScript("return document.activeElement?.matches('.qa-field input')"), 5000);
    await driver.actions().sendKeys("What is 2+2?", Key.ENTER).perform();
    await shows(driver, ".qa-card", unreachable("Claude"));
    assert.ok(!(await text(driver, ".qa-card")).some((t) => /Sign in/.test(t)));
    for (const button of await driver.findElements(By.css(".qa-card [title='Close (Esc)']"))) await button.click();

    // The Ask pane: its status says so once the page fails, and a send too.
    step = "the Ask pane";
    await ctrl(driver, "j");
    await driver.actions().sendKeys("a").perform();
    const pane = await driver.wait(until.elementLocated(By.css(".ask-pane")), 5000);
    await shows(driver, ".ask-status", unreachable("Claude"));
    await pane.findElement(By.css(".ask-send")).click();
    await driver.wait(async () => !/Attaching|Sending/.test((await text(driver, ".ask-status")).join("")), 30000);
    assert.deepEqual(await text(driver, ".ask-status"), [unreachable("Claude")]);
    await driver.findElement(By.css(".ask-pane [title='Close (Ctrl+J, then A)']")).click();
    await driver.wait(async () => (await driver.findElements(By.css(".ask-pane"))).length === 0, 5000);

    // The AI notebook: the pane says so, and "Add notes" fails instead of counting a note as sent.
    step = "the AI notebook";
    await driver.findElement(By.css(".nb-study")).click();
    await driver.wait(until.elementLocated(By.css('.study-menu [data-key="N"]')), 5000).click();
    await shows(driver, ".side-panel .ask-status", unreachable("Gemini Notebook"));
    // What "Add notes" sends: the command fails instead of counting the note as sent.
    assert.deepEqual(await invokeFromPage(driver, "gnb_add_notes", { notePaths: [note] }), {
      err: unreachable("Gemini Notebook"),
    });
    await driver.findElement(By.css(".side-panel [title='Close']")).click();

    // The Moodle pane: the app's status line says the site could not be reached.
    step = "the Moodle pane";
    await driver.wait(until.elementLocated(By.css(".nb-moodle")), 15000).click();
    await shows(driver, ".moodle-status", unreachable("moodle.uni.test"));
  } catch (error) {
    error.message = `${step}: ${error.message}`;
    throw error;
  } finally {
    await app.stop();
  }
});
