// A quick-ask card pinned to a note belongs to that note also after the note
// is renamed through the note list: reopened in the same run and after a new
// start, the card shows on its area, and a save keeps its record in the
// file, with a stored record this version cannot restore left as it was.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { By, freshFolders, startApp, tnInvoke, until, waitForAppFrame, writeSettings } from "./harness.mjs";

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

function canvasOf(path) {
  return JSON.parse(execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" })).canvas;
}

const unrestorable = { question: "stored without an id", host: "claude" };

function cardRecord(notePath) {
  return {
    id: "card-1",
    question: "What does the arrow show?",
    selection: "",
    host: "claude",
    turns: [
      { role: "user", text: "What does the arrow show?" },
      { role: "model", text: "The net force." },
    ],
    url: null,
    custom: false,
    anchor: { x: 300, y: 300, w: 200, h: 100 },
    area: { key: notePath, x: 100, y: 100, w: 200, h: 100 },
    place: { pinned: true, rel: { side: "right", gap: 14, oy: 0, w: 360, h: null }, zBase: 1 },
  };
}

/** The notebook's notes "Forces" (holding the card) and "Other". */
function notebook(dirs) {
  const book = join(dirs.userProfile, "Physics");
  mkdirSync(book, { recursive: true });
  ok(tnInvoke(dirs, "add_to_home", { paths: [book], makeNotebook: true }), "add_to_home");
  const made = [];
  for (const title of ["Forces", "Other"]) {
    const created = ok(tnInvoke(dirs, "create_note", { notebookPath: book }), "create_note");
    made.push(ok(tnInvoke(dirs, "rename_note", { path: created.path, newTitle: title }), "rename_note"));
  }
  const [forces, other] = made;
  const loaded = ok(tnInvoke(dirs, "load_note", { path: forces }), "load_note");
  const canvas = {
    ...loaded.doc.canvas,
    objects: [
      { id: "t1", type: "text", x: 100, y: 100, z: 1, width: 200, blocks: [{ kind: "p", runs: [{ text: "F = ma" }] }] },
    ],
    quickCards: [unrestorable, cardRecord(forces)],
  };
  ok(tnInvoke(dirs, "save_note_info", { payload: { ...loaded, doc: { ...loaded.doc, canvas } } }), "save_note_info");
  return { book, forces, other };
}

async function openRow(driver, path) {
  await (await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${path}"]`)), 20000)).click();
  await driver.wait(
    async () => (await driver.executeScript("return document.querySelector('.nl-row.open')?.dataset.path")) === path,
    10000,
  );
}

/** The card is drawn, and its middle is the card itself (not hidden under anything). */
async function cardShown(driver) {
  return driver.wait(
    () =>
      driver.executeScript(`
        const card = document.querySelector('.qa-card[data-card="card-1"]');
        if (!card) return false;
        const r = card.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + Math.min(r.height / 2, 20));
        return r.width > 0 && !!hit && card.contains(hit);`),
    15000,
    "the pinned card shows",
  );
}

describe("a pinned quick-ask card of a renamed note", () => {
  let dirs;
  let book;
  let forces;
  let other;
  const renamed = () => join(book, "mechanics.note");
  let app;
  before(() => {
    dirs = freshFolders();
    writeSettings(dirs);
    ({ book, forces, other } = notebook(dirs));
  });
  after(async () => {
    await app?.stop();
  });

  test("shows again after a rename through the note list", async () => {
    app = await startApp({ folders: dirs });
    const { driver } = app;
    await waitForAppFrame(driver);
    await (await driver.wait(until.elementLocated(By.css(`[data-tile-path="${book}"]`)), 15000)).click();
    await openRow(driver, forces);
    await cardShown(driver);

    const row = await driver.findElement(By.css(`.nl-row[data-path="${forces}"]`));
    await driver.actions().contextClick(row).perform();
    // The item shows its key ("F2") beside its label.
    const rename = By.xpath("//*[contains(@class, 'menu-item')][starts-with(normalize-space(.), 'Rename')]");
    await (await driver.wait(until.elementLocated(rename), 5000)).click();
    const field = await driver.wait(until.elementLocated(By.css(".nl-rename")), 5000);
    await field.click();
    await driver
      .actions()
      .keyDown(Key.CONTROL)
      .sendKeys("a")
      .keyUp(Key.CONTROL)
      .sendKeys("mechanics", Key.ENTER)
      .perform();
    await driver.wait(() => existsSync(renamed()) && !existsSync(forces), 10000, "the note is renamed");

    await openRow(driver, other);
    await openRow(driver, renamed());
    await cardShown(driver);
    await app.stop({ keepFolders: true });
    app = null;
  });

  test("shows after a new start, and a save keeps its record and the one it cannot restore", async () => {
    app = await startApp({ folders: dirs });
    const { driver } = app;
    await waitForAppFrame(driver);
    await (await driver.wait(until.elementLocated(By.css(`[data-tile-path="${book}"]`)), 15000)).click();
    await openRow(driver, renamed());
    await cardShown(driver);

    await driver.executeScript("window.dispatchEvent(new CustomEvent('tn:insert-markdown', { detail: 'A new line' }))");
    const status = () => driver.executeScript("return document.querySelector('.save-status')?.textContent ?? ''");
    await driver.wait(async () => (await status()) === "Unsaved", 5000);
    // The restored card writes its re-keyed record into the note a moment
    // after it opens; a save that came first leaves the note unsaved again,
    // and the next save takes the record along.
    const save = async () => {
      await driver.executeScript("document.activeElement?.blur()");
      await driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform();
    };
    await save();
    await driver.wait(
      async () => {
        const canvas = canvasOf(renamed());
        const saved =
          JSON.stringify(canvas.objects ?? []).includes("A new line") &&
          (canvas.quickCards ?? []).some((card) => card?.area?.key === renamed());
        if (!saved && (await status()) === "Unsaved") await save();
        return saved;
      },
      10000,
      "the save reached the file",
    );
    const cards = canvasOf(renamed()).quickCards ?? [];
    assert.deepEqual(cards[0], unrestorable);
    assert.equal(cards.length, 2, JSON.stringify(cards));
    assert.equal(cards[1].id, "card-1");
    assert.equal(cards[1].area.key, renamed());
    assert.deepEqual(cards[1].turns, cardRecord(forces).turns);
  });
});
