// A page whose web process dies heals: the window loads it again on the
// note that was open (the page keeps its place in its address), a close
// then ends the program through the page's own close flow, a close that a
// hung page cannot take up still ends the program, and the next start opens
// a working window. The program runs on its own (a test driver ends its
// session when the page's process dies); its start-up probe reports each
// paint of the page. How long the page takes to come back is printed beside
// how long its first start took (the figure, not a timed assertion).

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  appEnv,
  binary,
  By,
  endProcessesUsing,
  freshFolders,
  scaled,
  startApp,
  tnInvoke,
  until,
  waitForAppFrame,
  writeSettings as writeTestSettings,
} from "./harness.mjs";
import { closeMainWindow, waitForMainWindow } from "./appWindow.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function writeSettings(dirs, fields) {
  const folder = join(dirs.appData, "Tessarine");
  mkdirSync(folder, { recursive: true });
  const record = {
    version: 1,
    theme: "mix",
    autosave: true,
    export_defaults: { page_numbers: true, title_headers: true, export_date: false, geometry_block: false },
    ...fields,
  };
  writeFileSync(join(folder, "settings.json"), JSON.stringify(record, null, 2));
}

async function waitFor(check, timeout, step = 50) {
  const deadline = Date.now() + scaled(timeout);
  for (;;) {
    const value = check();
    if (value || Date.now() > deadline) return value;
    await sleep(step);
  }
}

/** The program's web process: its child WebKitWebProcess. */
function webProcessOf(program) {
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const status = readFileSync(`/proc/${name}/status`, "utf8");
      if (status.includes(`\nPPid:\t${program}\n`) && /^Name:\tWebKitWebProces/m.test(status)) return Number(name);
    } catch {
      // gone meanwhile
    }
  }
  return null;
}

/** Starts the program with its paint probe; resolves once its page has painted. */
async function start(dirs, args = []) {
  const started = Date.now();
  const child = spawn(binary, args, {
    env: { ...appEnv(dirs), TESSARINE_STARTUP_PROBE: "1" },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stdout = "";
  let stderr = "";
  child.stdout.on("data", (d) => (stdout += d));
  child.stderr.on("data", (d) => (stderr += d));
  let exit = null;
  child.on("exit", (code, signal) => (exit = { code, signal }));
  const paintLines = () => stdout.split("\n").filter((l) => l.startsWith("first-paint-at-ms"));
  const app = {
    child,
    paints: () => paintLines().length,
    // The address the page was painted at, each time.
    paintedAt: () => paintLines().map((l) => l.split(" ").slice(2).join(" ")),
    stderr: () => stderr,
    exit: () => exit,
  };
  assert.ok(await waitFor(() => app.paints() > 0, 60000), `the page paints\n${stderr}`);
  app.startMs = Date.now() - started;
  await waitForMainWindow(dirs.appData);
  // The root view subscribes to the close request once its settings are read.
  await sleep(1500);
  return app;
}

describe("a page whose web process ends", () => {
  test("comes back, then closes; a close a hung page cannot take up ends the program; a new start works", async (t) => {
    const dirs = freshFolders();
    writeSettings(dirs, { tray: false, update_on_exit: false, welcome_dismissed: true });
    const book = tnInvoke(dirs, "create_notebook", { parent: dirs.userProfile, name: "Physics" }).ok;
    const note = tnInvoke(dirs, "create_note", { notebookPath: book }).ok.path;
    try {
      // 1. Started on a note. The web process is killed: the page is loaded
      // again at the address that names that note, and paints, in a new web
      // process.
      let app = await start(dirs, [note]);
      const first = webProcessOf(app.child.pid);
      assert.ok(first, "the page has its own web process");
      const killed = Date.now();
      process.kill(first, "SIGKILL");
      const back = await waitFor(() => app.paints() > 1, 60000);
      const took = Date.now() - killed;
      t.diagnostic(`page back ${took} ms after its web process was killed (its first start: ${app.startMs} ms)`);
      console.log(`page back ${took} ms after its web process was killed (its first start: ${app.startMs} ms)`);
      assert.ok(back, `the page is back\n${app.stderr()}`);
      assert.match(app.stderr(), /warning: the page's web process crashed; loading the page again/);
      const second = webProcessOf(app.child.pid);
      assert.ok(second && second !== first, "in a new web process");
      const again = decodeURIComponent(app.paintedAt()[1] ?? "");
      assert.ok(again.includes(JSON.stringify(note)), `the page came back on the note: ${again}`);

      // 2. A close now runs the reloaded page's own close flow: with the
      // tray off the program ends at once, with status 0.
      await sleep(1500);
      closeMainWindow(dirs.appData);
      assert.ok(await waitFor(() => app.exit(), 20000), "the program ends after the close");
      assert.deepEqual(app.exit(), { code: 0, signal: null }, app.stderr());
      assert.doesNotMatch(app.stderr(), /did not take up the close request/, "the page took the close up itself");

      // 3. A new start opens a working window. Its page hangs (the web
      // process is stopped): a close still ends the program once the page
      // has had its few seconds.
      app = await start(dirs);
      const hung = webProcessOf(app.child.pid);
      assert.ok(hung);
      process.kill(hung, "SIGSTOP");
      const closed = Date.now();
      closeMainWindow(dirs.appData);
      await sleep(2000);
      assert.equal(app.exit(), null, "the page gets a few seconds to take the close up");
      assert.ok(await waitFor(() => app.exit(), 30000), `the program ends (${Date.now() - closed} ms)`);
      assert.deepEqual(app.exit(), { code: 0, signal: null });
      assert.match(app.stderr(), /warning: the page did not take up the close request/);
      try {
        process.kill(hung, "SIGKILL");
      } catch {
        // ended with the program
      }

      // 4. The start after that works: its page paints and takes a close up.
      app = await start(dirs);
      closeMainWindow(dirs.appData);
      assert.ok(await waitFor(() => app.exit(), 20000));
      assert.deepEqual(app.exit(), { code: 0, signal: null });
      assert.doesNotMatch(app.stderr(), /did not take up the close request/);
    } finally {
      await endProcessesUsing(dirs.appData);
      rmSync(dirs.root, { recursive: true, force: true });
    }
  });
});

describe("the page loaded again at its address", () => {
  test("opens on the note that was open, not on Home", async () => {
    const dirs = freshFolders();
    writeTestSettings(dirs);
    const book = tnInvoke(dirs, "create_notebook", { parent: dirs.userProfile, name: "Physics" }).ok;
    const note = tnInvoke(dirs, "create_note", { notebookPath: book }).ok.path;
    tnInvoke(dirs, "create_note", { notebookPath: book });
    tnInvoke(dirs, "add_to_home", { paths: [book], makeNotebook: false });
    const app = await startApp({ folders: dirs });
    try {
      const { driver } = app;
      await waitForAppFrame(driver);
      await driver.wait(until.elementLocated(By.css(`[data-tile-path="${book}"]`)), 15000).click();
      await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${note}"]`)), 20000).click();
      const selected = () =>
        driver.executeScript("return document.querySelector('.nl-row.open')?.dataset.path ?? null");
      await driver.wait(async () => (await selected()) === note, 15000, "the note open");
      await driver.navigate().refresh();
      await waitForAppFrame(driver);
      await driver.wait(until.elementLocated(By.css(".canvas-wrap")), 20000, "the notebook, not Home");
      await driver.wait(async () => (await selected()) === note, 15000, "the same note open again");
      assert.equal((await driver.findElements(By.css("[data-tile-path]"))).length, 0, "not Home");
    } finally {
      await app.stop();
    }
  });
});
