// Notes made for export tests through tn-invoke, and the parts of the export
// dialog they read.

import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, tnInvoke, until } from "./harness.mjs";

/** Process ids of the print browsers running on the test folders' print profile. */
export function browsersOf(dirs) {
  const marker = `--user-data-dir=${join(dirs.localAppData, "Tessarine", "cache", "render", "profile")}`;
  const found = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let args;
    try {
      args = readFileSync(`/proc/${name}/cmdline`, "latin1").split("\0");
    } catch {
      continue;
    }
    if (args.includes(marker)) found.push(Number(name));
  }
  return found;
}

export function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

export const textObject = (id, text) => ({
  id,
  type: "text",
  x: 40,
  y: 40,
  z: 1,
  width: 400,
  blocks: [{ kind: "p", runs: [{ text }] }],
});

/** A note of the notebook named `title` holding `objects`, written as a note archive with `media` files. */
export function makeNote(dirs, nb, title, objects, media = {}) {
  const made = ok(tnInvoke(dirs, "create_note", { notebookPath: nb }), "create_note");
  const path = ok(tnInvoke(dirs, "rename_note", { path: made.path, newTitle: title }), "rename_note");
  const loaded = ok(tnInvoke(dirs, "load_note", { path }), "load_note");
  const doc = { ...loaded.doc, canvas: { ...(loaded.doc.canvas ?? {}), objects } };
  const stage = join(dirs.root, "stage", title);
  mkdirSync(join(stage, "media"), { recursive: true });
  writeFileSync(join(stage, "note.json"), JSON.stringify(doc));
  for (const [name, bytes] of Object.entries(media)) writeFileSync(join(stage, name), bytes);
  execFileSync("rm", ["-f", path]);
  execFileSync("zip", ["-q", "-X", path, "note.json", ...Object.keys(media)], { cwd: stage });
  return path;
}

export async function openTab(driver, tab) {
  const el = await driver.findElement(By.css(`.rb-tab[data-tab="${tab}"]`));
  if ((await el.getAttribute("aria-selected")) !== "true") await el.click();
  await driver.wait(until.elementLocated(By.css(`.rb-section[data-tab="${tab}"]`)), 5000);
}

export const destText = (driver) =>
  driver.executeScript("return document.querySelector('.modal .export-dest')?.textContent ?? null");
