// The start the chat-assistant suites share: the fixture chat sites, a
// notebook on Home holding one note with a line of text, the application
// started and that note open from Home.

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startChatSites } from "./chatSites.mjs";
import { By, freshFolders, startApp, tnInvoke, until, waitForAppFrame, writeSettings } from "./harness.mjs";

export function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

export function writeNote(dirs, path, text) {
  writeFileSync(path, "");
  const loaded = ok(tnInvoke(dirs, "load_note", { path }), "load_note");
  const objects = [
    { id: "t1", type: "text", x: 120, y: 120, z: 1, width: 320, blocks: [{ kind: "p", runs: [{ text, size: 24 }] }] },
  ];
  const doc = { ...loaded.doc, canvas: { ...loaded.doc.canvas, objects } };
  ok(tnInvoke(dirs, "save_note_info", { payload: { ...loaded, doc } }), "save_note_info");
}

/** From Home: the notebook's tile, then the note in its list, until the note's one text window shows. */
export async function openNoteFromHome(driver, book, note) {
  await waitForAppFrame(driver);
  await driver.wait(until.elementLocated(By.css(`[data-tile-path="${book}"]`)), 15000).click();
  await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${note}"]`)), 20000).click();
  await driver.wait(() => driver.executeScript("return document.querySelectorAll('.text-window').length === 1"), 15000);
}

export async function startOnNote({ notebook, title, text }) {
  const sites = await startChatSites();
  let app = null;
  try {
    const dirs = freshFolders();
    writeSettings(dirs, { autosave: false });
    const book = join(dirs.userProfile, notebook);
    mkdirSync(book, { recursive: true });
    ok(tnInvoke(dirs, "add_to_home", { paths: [book], makeNotebook: true }), "add_to_home");
    const note = join(book, title + ".note");
    writeNote(dirs, note, text);
    app = await startApp({ folders: dirs });
    const { driver } = app;
    await openNoteFromHome(driver, book, note);
    return { sites, app, dirs, book, note };
  } catch (e) {
    // The caller's cleanup only starts once this returns.
    await app?.stop();
    await sites.stop();
    throw e;
  }
}
