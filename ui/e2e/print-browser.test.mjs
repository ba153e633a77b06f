// The headless print browser belongs to the process that started it: after
// tn-invoke exports a note through the browser and ends, whether it ends on
// its own or is killed, no browser of that profile is left running, and
// while it runs the browser listens on no port.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { appEnv, binary, freshFolders, tnInvoke } from "./harness.mjs";
import { browsersOf } from "./noteExports.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

/** A notebook with one short note; answers the note's path. */
function makeNote(dirs) {
  const parent = join(dirs.userProfile, "Study");
  mkdirSync(parent, { recursive: true });
  const nb = ok(tnInvoke(dirs, "create_notebook", { parent, name: "Physics" }), "create_notebook");
  const made = ok(tnInvoke(dirs, "create_note", { notebookPath: nb }), "create_note");
  const path = ok(tnInvoke(dirs, "rename_note", { path: made.path, newTitle: "Lecture 3" }), "rename_note");
  const loaded = ok(tnInvoke(dirs, "load_note", { path }), "load_note");
  const objects = [
    { id: "t", type: "text", x: 40, y: 40, z: 1, width: 400, blocks: [{ kind: "p", runs: [{ text: "Momentum" }] }] },
  ];
  const stage = join(dirs.root, "stage");
  mkdirSync(stage, { recursive: true });
  writeFileSync(join(stage, "note.json"), JSON.stringify({ ...loaded.doc, canvas: { ...loaded.doc.canvas, objects } }));
  execFileSync("rm", ["-f", path]);
  execFileSync("zip", ["-q", "-X", path, "note.json"], { cwd: stage });
  return path;
}

async function waitUntil(what, check, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (check()) return;
    await sleep(50);
  }
  assert.fail(`${what} within ${ms} ms`);
}

const exportArgs = (note, dest) => ({
  args: { notePaths: [note], dest, format: "pdf", pageNumbers: false, exportDate: false, geometryBlock: false },
});

const printedByTheBrowser = (pdf) => readFileSync(pdf, "latin1").includes("Skia/PDF");

test("tn-invoke leaves no print browser behind when it ends", () => {
  const dirs = freshFolders();
  const note = makeNote(dirs);
  const dest = join(dirs.root, "out", "Lecture 3.pdf");
  ok(tnInvoke(dirs, "export_notes_merged", exportArgs(note, dest)), "export_notes_merged");
  assert.ok(printedByTheBrowser(dest), "the export went through the headless browser");
  // tn-invoke has ended: its kept browser went with it, at once.
  assert.deepEqual(browsersOf(dirs), []);
});

test("a killed tn-invoke takes its print browser with it, and the browser listens on no port", async () => {
  const dirs = freshFolders();
  const note = makeNote(dirs);
  const dest = join(dirs.root, "out", "Lecture 3.pdf");
  const tool = spawn(
    join(dirname(binary), "tn-invoke"),
    ["--appdata", dirs.appData, "--localappdata", dirs.localAppData, "--userprofile", dirs.userProfile],
    { env: appEnv(dirs), stdio: ["pipe", "pipe", "inherit"] },
  );
  let out = "";
  tool.stdout.on("data", (chunk) => (out += chunk));
  tool.stdin.write(`export_notes_merged ${JSON.stringify(exportArgs(note, dest))}\n`);
  await waitUntil("the export answered", () => out.includes("\n"), 60000);
  assert.match(out, /^ok /);
  assert.ok(printedByTheBrowser(dest), "the export went through the headless browser");

  // Kept for the next export while tn-invoke lives, and reachable by nobody.
  const kept = browsersOf(dirs);
  assert.ok(kept.length > 0, "a browser is kept for the next export");
  const listening = execFileSync("ss", ["-ltnpH"], { encoding: "utf8" });
  for (const pid of kept) assert.ok(!listening.includes(`pid=${pid},`), `browser ${pid} listens:\n${listening}`);

  // Killed, tn-invoke runs no exit steps: the kernel ends the browser.
  tool.kill("SIGKILL");
  await waitUntil("the kept browser ended with tn-invoke", () => browsersOf(dirs).length === 0, 5000);
});
