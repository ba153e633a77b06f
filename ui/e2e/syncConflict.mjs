// A sync conflict to meet in the application: two clones of a notes
// repository move the same text window of one note; the first clone's change
// is pushed, and the application syncs the second, whose pass meets the
// conflict at start-up or at "Sync now" in the settings.

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, tnInvoke, until, writeSettings } from "./harness.mjs";

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

export const git = (...args) => execFileSync("git", args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });

/** Saves a note whose text window p1 stands at x. */
export function saveNote(dirs, path, x) {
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

/**
 * Clones "A" and "B" of a repository holding notes/lecture.note, each with its
 * own move of p1 (to 11 and 12); A's is pushed. The settings, with `settings`
 * added, turn sync on for B. Answers the clones' folders.
 */
export function makeConflictClones(dirs, settings = {}) {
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
  writeSettings(dirs, settings);
  saveNote(dirs, join(seed, "notes", "lecture.note"), 1);
  git("-C", seed, "add", "-A");
  git("-C", seed, "commit", "-q", "-m", "seed");
  git("-C", seed, "push", "-q", "origin", "main");
  const clones = { a: clone("A"), b: clone("B") };
  saveNote(dirs, join(clones.a, "notes", "lecture.note"), 11);
  saveNote(dirs, join(clones.b, "notes", "lecture.note"), 12);
  writeSettings(dirs, { ...settings, git_sync: true, git_sync_dir: clones.a });
  const pass = ok(tnInvoke(dirs, "git_sync_run", {}), "sync of A");
  if (pass.state !== "ok") throw new Error(`sync of A: ${JSON.stringify(pass)}`);
  writeSettings(dirs, { ...settings, git_sync: true, git_sync_dir: clones.b });
  return clones;
}

/**
 * Waits for the conflict dialog of the running application: the pass at
 * start-up may meet the conflict by itself; otherwise "Sync now" in the
 * settings' Files tab. Answers the first conflict row.
 */
export async function reachConflictDialog(driver) {
  const early = await driver.wait(until.elementLocated(By.css(".sync-conflict")), 20000).catch(() => null);
  if (early) return early;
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
  return driver.wait(until.elementLocated(By.css(".sync-conflict")), 30000);
}
