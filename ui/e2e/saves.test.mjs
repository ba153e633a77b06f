// Saving a note whose file another program rewrote after it was opened: the
// notebook is opened from Home, the file changes behind the editor's back,
// Ctrl+S saves the editor's version and keeps the other one beside it as
// "<name> (changed on disk).note", and a toast names that copy.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { By, freshFolders, screenshot, startApp, tnInvoke, until, waitForAppFrame, writeSettings } from "./harness.mjs";

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

function textObject(id, y, text) {
  return { id, type: "text", x: 100, y, z: 1, width: 300, blocks: [{ kind: "p", runs: [{ text }] }] };
}

/** Another process (tn-invoke) writes the note with one more text window. */
function writeFromOutside(dirs, path, id, text) {
  const loaded = ok(tnInvoke(dirs, "load_note", { path }), "load_note");
  const objects = [
    ...(loaded.doc.canvas?.objects ?? []),
    textObject(id, 100 + 150 * loaded.doc.canvas.objects.length, text),
  ];
  const doc = { ...loaded.doc, canvas: { ...loaded.doc.canvas, objects } };
  ok(tnInvoke(dirs, "save_note_info", { payload: { ...loaded, doc } }), "save_note_info");
}

function noteText(path) {
  return execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" });
}

describe("a note changed on disk while it is open", () => {
  let app;
  let dirs;
  let book;
  let note;
  before(async () => {
    dirs = freshFolders();
    // Auto-save off, so that only Ctrl+S saves.
    writeSettings(dirs, { autosave: false });
    book = join(dirs.userProfile, "Physics");
    mkdirSync(book, { recursive: true });
    ok(tnInvoke(dirs, "add_to_home", { paths: [book], makeNotebook: true }), "add_to_home");
    note = join(book, "Lecture.note");
    writeFileSync(note, "");
    writeFromOutside(dirs, note, "t1", "Written before opening");
    app = await startApp({ folders: dirs });
  });
  after(async () => {
    await app?.stop();
  });

  test("Ctrl+S keeps both versions and a toast names the copy", async () => {
    const { driver } = app;
    await waitForAppFrame(driver);
    const tile = await driver.wait(until.elementLocated(By.css(`[data-tile-path="${book}"]`)), 15000);
    await tile.click();
    const row = await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${note}"]`)), 20000);
    await row.click();
    await driver.wait(until.elementLocated(By.css(".nl-row.open")), 10000);
    await driver.wait(async () => (await driver.findElements(By.css(".text-window"))).length === 1, 10000);

    writeFromOutside(dirs, note, "t2", "Written by another program");
    const theirs = noteText(note);
    assert.ok(theirs.includes("Written by another program"));

    await driver.executeScript(
      "window.dispatchEvent(new CustomEvent('tn:insert-markdown', { detail: 'Typed in the editor' }))",
    );
    const status = () => driver.executeScript("return document.querySelector('.save-status')?.textContent ?? ''");
    await driver.wait(async () => (await status()) === "Unsaved", 5000);
    await driver.executeScript("document.activeElement?.blur()");
    await driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform();

    const copy = join(book, "Lecture (changed on disk).note");
    const toast = await driver.wait(
      until.elementLocated(
        By.xpath(`//*[contains(text(), 'the version on disk was kept as "Lecture (changed on disk).note"')]`),
      ),
      10000,
    );
    assert.match(
      await toast.getAttribute("textContent"),
      /^This note had changed on disk since it was opened\. Your version was saved;/,
    );
    await screenshot(driver, "saves-changed-on-disk");

    assert.ok(existsSync(copy), "the version on disk is kept beside the note");
    assert.equal(noteText(copy), theirs);
    const mine = noteText(note);
    assert.ok(mine.includes("Typed in the editor"), "the editor's version is saved");
    assert.ok(!mine.includes("Written by another program"));
    await driver.wait(async () => (await status()) !== "Unsaved", 5000);
    // The copy is a note of the notebook now.
    await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${copy}"]`)), 10000);
  });
});
