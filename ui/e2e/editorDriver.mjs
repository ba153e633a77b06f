// Helpers for the canvas editor's end-to-end suites: open a note in the
// editor's test page, save it and read the saved file back, drive the
// pointer and keys, and reach the X server's real pointer through xdotool.

import { execFileSync } from "node:child_process";
import { Key } from "selenium-webdriver";
import { By, invokeFromPage, scaled, until } from "./harness.mjs";

export function harnessUrl(notePath) {
  return `tessarine://app/editor/harness/index.html?note=${encodeURIComponent(notePath)}`;
}

function answer(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

/// Makes a blank note, lets `edit` change its document first (saved through
/// save_note_info), opens it in the test page and waits for the editor.
/// Answers the note's path.
export async function openNote(driver, edit) {
  const path = answer(await invokeFromPage(driver, "create_blank_note", {}), "create_blank_note");
  if (edit) {
    const note = answer(await invokeFromPage(driver, "load_note", { path }), "load_note");
    answer(
      await invokeFromPage(driver, "save_note_info", { payload: { ...note, doc: edit(note.doc) } }),
      "save_note_info",
    );
  }
  await driver.get(harnessUrl(path));
  await driver.wait(until.elementLocated(By.css(".canvas-wrap")), 20000);
  await driver.wait(
    async () => driver.executeScript("return !!(window.__editor && window.__editor.handle && window.__editor.note())"),
    10000,
  );
  return path;
}

/// A note document with its canvas objects replaced.
export function withObjects(doc, objects) {
  return { ...doc, canvas: { ...(doc.canvas ?? {}), objects } };
}

/// The note's document as saved on disk.
export function noteJson(path) {
  return JSON.parse(execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" }));
}

/// Ctrl+S in the page, then waits until the save has finished.
export async function saveNote(driver) {
  const before = await driver.executeScript("return window.__editor.saves");
  await pressCtrl(driver, "s");
  await driver.wait(async () => {
    const state = await driver.executeScript("return { saves: window.__editor.saves, error: window.__editor.error }");
    if (state.error) throw new Error(`save failed: ${state.error}`);
    return state.saves > before;
  }, 10000);
}

export async function pressCtrl(driver, key) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

/// A left-button drag through client points.
export async function dragWith(driver, points) {
  const at = ([x, y]) => ({ x: Math.round(x), y: Math.round(y) });
  let chain = driver.actions().move(at(points[0])).press();
  for (const p of points.slice(1)) chain = chain.move({ ...at(p), duration: 60 });
  await chain.release().perform();
}

export function xdo(...args) {
  execFileSync("xdotool", args, { timeout: scaled(5000) });
}

/// The screen point of a client point: moves the real pointer once and reads
/// where the page saw it.
export async function clientPoint(driver, x, y) {
  await driver.executeScript(
    "window.__seen = null; window.addEventListener('pointermove', (e) => { window.__seen = [e.clientX, e.clientY]; }, { once: true });",
  );
  const probe = [600, 450];
  xdo("mousemove", String(probe[0]), String(probe[1]));
  await driver.sleep(100);
  xdo("mousemove", String(probe[0] + 1), String(probe[1] + 1));
  let seen = null;
  await driver.wait(async () => (seen = await driver.executeScript("return window.__seen")) !== null, 5000);
  return { x: Math.round(x + probe[0] + 1 - seen[0]), y: Math.round(y + probe[1] + 1 - seen[1]) };
}
