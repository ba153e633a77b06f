// The desktop session ends (logout, shutdown: SIGTERM; a closed terminal:
// SIGHUP) two seconds after the student typed a line: the program saves the
// note before it ends, or, when it may not save unasked (auto-save off),
// writes the line to a recovery file that the next start offers.

import { after, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, readlinkSync } from "node:fs";
import { basename, join } from "node:path";
import { By, freshFolders, startApp, tnInvoke, until, waitForAppFrame, writeSettings } from "./harness.mjs";

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

function noteText(path) {
  return execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" });
}

/** The program's own process (not its web processes) running with these folders. */
function programPid(dirs) {
  const marker = `APPDATA=${dirs.appData}`;
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (basename(readlinkSync(`/proc/${name}/exe`)) !== "tessarine") continue;
      if (readFileSync(`/proc/${name}/environ`, "latin1").split("\0").includes(marker)) return Number(name);
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

async function waitGone(pid, ms) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    try {
      process.kill(pid, 0);
    } catch {
      return true;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

/** A notebook on Home with one empty note; answers the note's path. */
function notebookWithNote(dirs) {
  const book = join(dirs.userProfile, "Physics");
  mkdirSync(book, { recursive: true });
  ok(tnInvoke(dirs, "add_to_home", { paths: [book], makeNotebook: true }), "add_to_home");
  return { book, note: ok(tnInvoke(dirs, "create_note", { notebookPath: book }), "create_note").path };
}

/** From Home: opens the note, types a line and waits until it shows as unsaved. */
async function typeUnsavedLine(driver, book, note, line) {
  await waitForAppFrame(driver);
  await (await driver.wait(until.elementLocated(By.css(`[data-tile-path="${book}"]`)), 15000)).click();
  await (await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${note}"]`)), 20000)).click();
  await driver.wait(until.elementLocated(By.css(".nl-row.open")), 10000);
  await driver.executeScript(
    `window.dispatchEvent(new CustomEvent('tn:insert-markdown', { detail: ${JSON.stringify(line)} }))`,
  );
  await driver.wait(async () => (await driver.findElements(By.css(".text-window"))).length === 1, 10000);
  const status = () => driver.executeScript("return document.querySelector('.save-status')?.textContent ?? ''");
  await driver.wait(async () => (await status()) === "Unsaved", 5000);
}

describe("the end of the desktop session", () => {
  const apps = [];
  after(async () => {
    for (const app of apps) await app.stop();
  });

  for (const { signal, autosave } of [
    { signal: "SIGTERM", autosave: true },
    { signal: "SIGHUP", autosave: false },
  ]) {
    test(`${signal} with auto-save ${autosave ? "on" : "off"} keeps the line typed just before`, async () => {
      const dirs = freshFolders();
      writeSettings(dirs, { autosave });
      const { book, note } = notebookWithNote(dirs);
      const line = `Typed just before the ${signal}`;
      const first = await startApp({ folders: dirs });
      await typeUnsavedLine(first.driver, book, note, line);
      const pid = programPid(dirs);
      assert.ok(pid, "the program runs");
      process.kill(pid, signal);
      assert.ok(await waitGone(pid, 15000), "the program ends");
      await first.stop({ keepFolders: true });

      const again = await startApp({ folders: dirs });
      apps.push(again);
      const { driver } = again;
      await waitForAppFrame(driver);
      if (autosave) {
        assert.ok(noteText(note).includes(line), "the save reached the file before the program ended");
        return;
      }
      assert.ok(!noteText(note).includes(line), "nothing was saved unasked");
      const row = await driver.wait(until.elementLocated(By.css(".recovery-row")), 15000);
      await driver.wait(until.elementIsVisible(row), 10000);
      await row.findElement(By.css("button.primary")).click();
      await driver.wait(() => noteText(note).includes(line), 10000, "Recover writes the line into the note");
    });
  }
});
