// The notebook shell end to end: a notebook made with tn-invoke, opened in
// the application; creating, renaming and deleting notes from the list;
// auto-save and its recovery files; a save that fails; closing the window
// with unsaved changes; the find bar, the ribbon tabs and the PDF preview.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, unlinkSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import {
  appEnv,
  binary,
  By,
  endProcessesUsing,
  freshFolders,
  invokeFromPage,
  scaled,
  screenshot,
  startApp,
  tnInvoke,
  until,
  waitForAppFrame,
  writeSettings,
} from "./harness.mjs";
import { closeMainWindow, mainWindow, waitForMainWindow } from "./appWindow.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

function textObject(id, x, y, text) {
  return { id, type: "text", x, y, z: 1, width: 300, blocks: [{ kind: "p", runs: [{ text }] }] };
}

/** A notebook with two notes; the first holds two text windows with "apple". */
function makeNotebook(dirs) {
  const parent = join(dirs.root, "notes");
  mkdirSync(parent, { recursive: true });
  const nb = ok(tnInvoke(dirs, "create_notebook", { parent, name: "Course" }), "create_notebook");
  const first = ok(tnInvoke(dirs, "create_note", { notebookPath: nb }), "create_note");
  const second = ok(tnInvoke(dirs, "create_note", { notebookPath: nb }), "create_note");
  const loaded = ok(tnInvoke(dirs, "load_note", { path: first.path }), "load_note");
  const doc = {
    ...loaded.doc,
    canvas: {
      ...(loaded.doc.canvas ?? {}),
      objects: [textObject("t1", 100, 100, "An apple a day"), textObject("t2", 100, 400, "Apple pie")],
    },
  };
  ok(tnInvoke(dirs, "save_note_info", { payload: { ...loaded, doc } }), "save_note_info");
  return { nb, notes: [first.path, second.path] };
}

function noteJson(path) {
  return JSON.parse(execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" }));
}

function drawings(path) {
  return (noteJson(path).canvas?.objects ?? []).filter((o) => o.type === "drawing");
}

function recoveryFiles(dirs) {
  const folder = join(dirs.appData, "Tessarine", "recovery");
  return existsSync(folder) ? readdirSync(folder).filter((f) => f.endsWith(".json")) : [];
}

async function openNotebook(driver, nb) {
  await waitForAppFrame(driver);
  await driver.executeScript("window.__TESSARINE__.emit('open-file', JSON.stringify(['tessarine', arguments[0]]))", nb);
  await driver.wait(until.elementLocated(By.css(".notebook .nl-row")), 20000);
  await driver.wait(until.elementLocated(By.css(".nb-canvas .canvas-wrap")), 20000);
}

async function rowTitles(driver) {
  return driver.executeScript("return [...document.querySelectorAll('.nl-row .nl-title')].map((e) => e.textContent)");
}

async function openTitle(driver) {
  return driver.executeScript("return document.querySelector('.nl-row.open .nl-title')?.textContent ?? null");
}

async function status(driver) {
  return driver.executeScript("return document.querySelector('.save-status')?.textContent ?? ''");
}

/** Takes the focus out of any field, so keys reach the page's own handlers. */
async function focusPage(driver) {
  await driver.executeScript("document.activeElement?.blur()");
}

async function ctrl(driver, key) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

/** Picks the pen with its key and draws a short stroke in the middle of the canvas. */
async function drawStroke(driver, dx = 0) {
  await driver.executeScript("document.activeElement?.blur()");
  await driver.actions().sendKeys("p").perform();
  const wrap = await driver.findElement(By.css(".nb-canvas .canvas-wrap"));
  const r = await driver.executeScript(
    "const b = arguments[0].getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height };",
    wrap,
  );
  const x = Math.round(r.x + r.w / 2 + dx);
  const y = Math.round(r.y + r.h / 2);
  let chain = driver.actions().move({ x, y }).press();
  for (let i = 1; i <= 8; i++) chain = chain.move({ x: x + i * 12, y: y + (i % 2) * 10, duration: 40 });
  await chain.release().perform();
}

async function clickText(driver, selector, text) {
  const el = await driver.wait(async () => {
    const all = await driver.findElements(By.css(selector));
    for (const e of all) if ((await e.getText()).trim() === text) return e;
    return null;
  }, 10000);
  await el.click();
}

describe("the notebook shell with auto-save on", () => {
  let app;
  let dirs;
  let book;
  before(async () => {
    dirs = freshFolders();
    writeSettings(dirs, { autosave: true });
    book = makeNotebook(dirs);
    app = await startApp({ folders: dirs });
    await openNotebook(app.driver, book.nb);
  });
  after(async () => {
    await app?.stop();
  });

  test("lists the notes, adds one with Ctrl+N and renames it on disk", async () => {
    const { driver } = app;
    assert.equal((await rowTitles(driver)).length, 2);
    await focusPage(driver);
    await ctrl(driver, "n");
    await driver.wait(async () => (await rowTitles(driver)).length === 3, 10000);
    await driver.wait(
      async () => driver.executeScript("return document.activeElement?.classList.contains('title-input') === true"),
      5000,
    );
    await driver.actions().sendKeys("Week 1", Key.ENTER).perform();
    const renamed = join(book.nb, "Week 1.note");
    await driver.wait(() => existsSync(renamed), 10000, "Week 1.note appears on disk");
    await driver.wait(async () => (await openTitle(driver)) === "Week 1", 10000);
  });

  test("auto-saves a pen stroke 5 s after the last change and keeps the camera", async () => {
    const { driver } = app;
    const path = join(book.nb, "Week 1.note");
    await drawStroke(driver);
    await driver.wait(async () => (await status(driver)) === "Unsaved", 5000);
    await sleep(3500);
    assert.equal(drawings(path).length, 0, "nothing saved before 5 s");
    await driver.wait(() => drawings(path).length === 1, 6000, "the stroke is in note.json");
    await driver.wait(async () => (await status(driver)) === "Saved", 3000);
    // The camera is stored every 4 s.
    const uiState = join(dirs.appData, "Tessarine", "ui-state.json");
    await driver.wait(
      () =>
        existsSync(uiState) &&
        /"cams"/.test(readFileSync(uiState, "utf8")) &&
        readFileSync(uiState, "utf8").includes('"Week 1"'),
      10000,
    );
  });

  test("finds across text windows and keeps the only open tab open", async () => {
    const { driver } = app;
    const first = await driver.findElement(By.css(`.nl-row[data-path="${book.notes[0]}"]`));
    await first.click();
    await driver.wait(async () => (await driver.findElements(By.css(".text-window"))).length === 2, 10000);
    await focusPage(driver);
    await ctrl(driver, "f");
    const input = await driver.wait(until.elementLocated(By.css(".find-bar input")), 5000);
    await driver.wait(
      async () => driver.executeScript("return document.activeElement?.closest('.find-bar') != null"),
      3000,
    );
    await input.sendKeys("apple");
    const count = () => driver.executeScript("return document.querySelector('.find-count').textContent");
    await driver.wait(async () => (await count()) === "1 / 2", 5000);
    await input.sendKeys(Key.ENTER);
    await driver.wait(async () => (await count()) === "2 / 2", 5000);
    await input.sendKeys(Key.ENTER);
    await driver.wait(async () => (await count()) === "1 / 2", 5000);
    await input.sendKeys(Key.ESCAPE);

    const tab = await driver.findElement(By.css('.rb-tab[data-tab="Edit"]'));
    const openTabs = () =>
      driver.executeScript("return [...document.querySelectorAll('.rb-tab.on')].map((t) => t.dataset.tab)");
    await tab.click();
    await driver.wait(async () => JSON.stringify(await openTabs()) === '["Edit"]', 3000);
    await driver.actions().keyDown(Key.CONTROL).click(tab).keyUp(Key.CONTROL).perform();
    await sleep(300);
    assert.deepEqual(await openTabs(), ["Edit"]);
  });

  test("the PDF preview saves first, writes landscape and returns to the canvas", async () => {
    const { driver } = app;
    const probe = await invokeFromPage(driver, "compute_pdf_pages", { notePath: book.notes[0] });
    assert.ok(
      !(typeof probe.err === "string" && probe.err.includes("not available")),
      `compute_pdf_pages: ${probe.err}`,
    );
    await drawStroke(driver, 150);
    await screenshot(driver, "notebook-before-preview");
    await driver.wait(async () => (await status(driver)) === "Unsaved", 5000);
    await driver.findElement(By.css(".nb-pdf-tab")).click();
    await driver.wait(until.elementLocated(By.css(".pdf-sheet")), 10000);
    assert.equal(drawings(book.notes[0]).length, 1, "opening the preview saved the note");
    await clickText(driver, ".pdf-chip button", "Landscape");
    await focusPage(driver);
    await ctrl(driver, "s");
    await driver.wait(() => noteJson(book.notes[0]).page_orientation === "landscape", 10000);
    await screenshot(driver, "notebook-preview");
    await driver.findElement(By.css(".pdf-exit")).click();
    await driver.wait(until.elementLocated(By.css(".nb-canvas > .canvas-wrap")), 5000);
    // The first text window was on the first page; it is in view again.
    const inView = await driver.executeScript(`
      const wrap = document.querySelector('.nb-canvas > .canvas-wrap').getBoundingClientRect();
      return [...document.querySelectorAll('.text-window')].some((w) => {
        const r = w.getBoundingClientRect();
        return r.bottom > wrap.top && r.top < wrap.bottom && r.right > wrap.left && r.left < wrap.right;
      });`);
    assert.equal(inView, true);
  });

  test("deleting the last listed note opens the one before it", async () => {
    const { driver } = app;
    const titles = await rowTitles(driver);
    const paths = await driver.executeScript(
      "return [...document.querySelectorAll('.nl-row')].map((r) => r.dataset.path)",
    );
    const rows = await driver.findElements(By.css(".nl-row"));
    await rows[rows.length - 1].click();
    await driver.wait(
      async () =>
        (await driver.executeScript("return document.querySelector('.nl-row.open')?.dataset.path")) ===
        paths[paths.length - 1],
      10000,
    );
    await driver
      .actions()
      .contextClick(rows[rows.length - 1])
      .perform();
    await clickText(driver, ".menu .menu-item", "Delete");
    await clickText(driver, ".modal-actions button", "Delete");
    await driver.wait(async () => (await rowTitles(driver)).length === titles.length - 1, 10000);
    await driver.wait(
      async () =>
        (await driver.executeScript("return document.querySelector('.nl-row.open')?.dataset.path")) ===
        paths[paths.length - 2],
      10000,
    );
    assert.equal(existsSync(paths[paths.length - 1]), false, "the note file is gone");
  });

  test("a failed save toasts, writes recovery, stays unsaved and holds a close", async () => {
    const { driver } = app;
    const path = await driver.executeScript("return document.querySelector('.nl-row.open').dataset.path");
    const title = await openTitle(driver);
    unlinkSync(path);
    // A change through the shell's own insertion path (a right-click before
    // confuses the driver's pointer state for the next stroke).
    await driver.executeScript("window.dispatchEvent(new CustomEvent('tn:insert-markdown', { detail: 'a change' }))");
    await driver.wait(async () => (await status(driver)) === "Unsaved", 5000);
    await focusPage(driver);
    await ctrl(driver, "s");
    await driver.wait(
      until.elementLocated(By.xpath(`//*[contains(text(), "Save failed: This note was renamed or deleted.")]`)),
      10000,
    );
    await driver.wait(() => recoveryFiles(dirs).length > 0, 5000, "a recovery file appears");
    assert.equal(await status(driver), "Unsaved");
    assert.equal(await openTitle(driver), title);
    ok(await invokeFromPage(driver, "plugin:window|close"), "close");
    await sleep(1500);
    const shown = await invokeFromPage(driver, "plugin:window|is_visible");
    assert.deepEqual(shown, { ok: true }, "the window stays shown");
  });
});

describe("the notebook shell with auto-save off", () => {
  let app;
  let dirs;
  let book;
  before(async () => {
    dirs = freshFolders();
    writeSettings(dirs, { autosave: false });
    book = makeNotebook(dirs);
    app = await startApp({ folders: dirs });
    await openNotebook(app.driver, book.nb);
  });
  after(async () => {
    await app?.stop();
  });

  test("writes recovery after 6 s, asks before switching, and Discard removes it", async () => {
    const { driver } = app;
    await drawStroke(driver);
    await sleep(6000);
    assert.equal(recoveryFiles(dirs).length, 1, "a recovery file is written");
    const other = await driver.findElement(By.css(".nl-row:not(.open)"));
    const otherPath = await other.getAttribute("data-path");
    await other.click();
    const title = await driver.wait(until.elementLocated(By.css(".modal-title")), 5000);
    assert.equal(await title.getText(), "Unsaved changes");
    assert.equal(await driver.findElement(By.css(".modal-body")).getText(), "This note has unsaved changes.");
    await clickText(driver, ".modal-actions button", "Discard");
    await driver.wait(
      async () =>
        (await driver.executeScript("return document.querySelector('.nl-row.open')?.dataset.path")) === otherPath,
      10000,
    );
    await driver.wait(() => recoveryFiles(dirs).length === 0, 5000, "the recovery file is gone");
  });
});

describe("closing the window with unsaved changes", () => {
  let dirs;
  before(() => {
    dirs = freshFolders();
  });
  after(async () => {
    await endProcessesUsing(dirs.appData);
    rmSync(dirs.root, { recursive: true, force: true });
  });

  test("saves the note first and ends with status 0", async () => {
    writeSettings(dirs, { autosave: true, tray: false, update_on_exit: false });
    const book = makeNotebook(dirs);
    const child = spawn(binary, [book.nb], { env: appEnv(dirs), stdio: ["ignore", "pipe", "pipe"] });
    let output = "";
    child.stdout.on("data", (d) => (output += d));
    child.stderr.on("data", (d) => (output += d));
    const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
    await waitForMainWindow(dirs.appData);
    await sleep(6000);
    const g = mainWindow(dirs.appData);
    const x = g.x + Math.round(g.width * 0.6);
    const y = g.y + Math.round(g.height * 0.6);
    execFileSync("xdotool", ["windowactivate", "--sync", g.id]);
    execFileSync("xdotool", ["mousemove", String(x), String(y)]);
    await sleep(300);
    execFileSync("xdotool", ["key", "p"]);
    await sleep(300);
    execFileSync("xdotool", ["mousedown", "1"]);
    for (let i = 1; i <= 10; i++) {
      await sleep(40);
      execFileSync("xdotool", ["mousemove", String(x + i * 12), String(y + (i % 2) * 10)]);
    }
    execFileSync("xdotool", ["mouseup", "1"]);
    await sleep(500);
    closeMainWindow(dirs.appData);
    const outcome = await Promise.race([exited, sleep(scaled(20000)).then(() => null)]);
    assert.deepEqual(outcome, { code: 0, signal: null }, output);
    const saved = book.notes.some((p) => drawings(p).length === 1);
    assert.ok(saved, "the stroke was saved before the program ended");
  });
});
