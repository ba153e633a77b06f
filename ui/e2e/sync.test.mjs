// Git sync in the running application: two clones of a notes repository
// change the same object of one note; the second clone's sync pass (at
// start-up, or "Sync now" in the settings) meets the conflict, the conflict
// dialog appears naming the object changed on both sides, "Open their
// version" shows the other clone's note, the activity list brings the dialog
// back, and "Keep theirs" resolves it: the note holds the other clone's
// change, and this clone's version stays beside it as a copy.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, freshFolders, startApp, tnInvoke, until, waitForAppFrame, writeSettings } from "./harness.mjs";

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

const git = (...args) => execFileSync("git", args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });

/** Saves a note whose text window p1 stands at x. */
function saveNote(dirs, path, x) {
  const doc = {
    format: "tessarine-note",
    version: 1,
    meta: { created: "2025-01-31T09:05:07.250Z", modified: "2025-01-31T09:05:07.250Z", app_version: "1.0" },
    canvas: { objects: [{ type: "text", id: "p1", x, y: 0, z: 0, width: 10, blocks: [] }] },
  };
  // The save command replaces a note that exists; a new one starts empty.
  if (!existsSync(path)) writeFileSync(path, "");
  const payload = { path, title: "", display_title: "", empty_named: false, created: "", modified: "", doc, media: {} };
  ok(tnInvoke(dirs, "save_note_info", { payload }), "save_note_info");
}

async function buttonIn(driver, container, text) {
  return driver.wait(async () => {
    for (const el of await container.findElements(By.css("button"))) if ((await el.getText()) === text) return el;
    return null;
  }, 5000);
}

function xOf(path) {
  const doc = JSON.parse(execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" }));
  return doc.canvas.objects.find((o) => o.id === "p1").x;
}

describe("a sync conflict between two clones", () => {
  let app;
  let dirs;
  let clones;

  before(() => {
    dirs = freshFolders();
    const remote = join(dirs.root, "remote.git");
    git("init", "-q", "--bare", "-b", "main", remote);
    const clone = (name) => {
      const at = join(dirs.root, name);
      git("clone", "-q", remote, at);
      git("-C", at, "config", "user.name", name);
      git("-C", at, "config", "user.email", `${name}@example.invalid`);
      return at;
    };
    const seed = clone("seed");
    mkdirSync(join(seed, "notes"));
    writeSettings(dirs);
    saveNote(dirs, join(seed, "notes", "lecture.note"), 1);
    git("-C", seed, "add", "-A");
    git("-C", seed, "commit", "-q", "-m", "seed");
    git("-C", seed, "push", "-q", "origin", "main");
    clones = { a: clone("A"), b: clone("B") };
    saveNote(dirs, join(clones.a, "notes", "lecture.note"), 11);
    saveNote(dirs, join(clones.b, "notes", "lecture.note"), 12);
    writeSettings(dirs, { git_sync: true, git_sync_dir: clones.a });
    assert.equal(ok(tnInvoke(dirs, "git_sync_run", {}), "sync of A").state, "ok");
    writeSettings(dirs, { git_sync: true, git_sync_dir: clones.b });
  });
  after(async () => {
    await app?.stop();
  });

  test("a sync pass shows the conflict dialog and Keep theirs resolves it", async () => {
    app = await startApp({ folders: dirs });
    const { driver } = app;
    await waitForAppFrame(driver);
    // The pass at start-up may meet the conflict by itself; otherwise "Sync now" in the settings.
    const early = await driver.wait(until.elementLocated(By.css(".sync-conflict")), 20000).catch(() => null);
    if (!early) {
      await (await driver.wait(until.elementLocated(By.css('[data-tour="home-settings"]')), 15000)).click();
      const tab = await driver.wait(async () => {
        for (const el of await driver.findElements(By.css(".settings-tab")))
          if ((await el.getText()) === "Files") return el;
        return null;
      }, 10000);
      await tab.click();
      const syncNow = await driver.wait(async () => {
        for (const el of await driver.findElements(By.css(".settings-panel button")))
          if ((await el.getText()) === "Sync now" && (await el.isEnabled())) return el;
        return null;
      }, 15000);
      await syncNow.click();
    }

    let row = await driver.wait(until.elementLocated(By.css(".sync-conflict")), 30000);
    assert.match(await row.getText(), /lecture/);
    const objects = await row.findElement(By.css(".sync-conflict-objects"));
    assert.equal(await objects.getText(), "Changed on both computers: 1 item on the page");

    await (await buttonIn(driver, row, "Open their version")).click();
    // A copy inside the git folder, opened on its own (it belongs to no notebook).
    const name = await driver.wait(until.elementLocated(By.css(".nb-name")), 20000);
    await driver.wait(async () => (await name.getAttribute("textContent")) === "lecture (their edits)", 20000);
    await driver.wait(until.elementLocated(By.css(".nb-canvas .text-window")), 20000);
    assert.equal(xOf(join(clones.b, ".git", "tessarine-versions", "lecture (their edits).note")), 11);

    // The dialog closed to show the note; the sync entry of the activity list brings it back.
    await (await driver.findElement(By.css(".activity-btn"))).click();
    const entry = await driver.wait(async () => {
      for (const el of await driver.findElements(By.css('.activity-row[data-state="error"] .activity-main')))
        if ((await el.getText()).includes("Sync with GitHub")) return el;
      return null;
    }, 10000);
    await entry.click();
    row = await driver.wait(until.elementLocated(By.css(".sync-conflict")), 10000);
    await (await buttonIn(driver, row, "Keep theirs")).click();
    // The dialog re-renders as it closes: a row may go while it is being
    // found, which the engine reports as a stale element; look again then.
    await driver.wait(
      async () => (await driver.findElements(By.css(".sync-conflict")).catch(() => [null])).length === 0,
      30000,
    );

    const note = join(clones.b, "notes", "lecture.note");
    await driver.wait(() => xOf(note) === 11, 30000);
    // This clone's version, not kept, stays beside the note.
    await driver.wait(() => existsSync(join(clones.b, "notes", "lecture (my edits).note")), 10000);
    assert.equal(xOf(join(clones.b, "notes", "lecture (my edits).note")), 12);
  });
});
