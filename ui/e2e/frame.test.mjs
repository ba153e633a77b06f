// The application frame end to end: the page, the theme, the shortcuts
// sheet, opening a note handed over by a second start, history keys, closing
// the window through the window manager, and a start whose settings cannot
// be read.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  appEnv,
  binary,
  By,
  freshFolders,
  endProcessesUsing,
  invokeFromPage,
  requireCommand,
  screenshot,
  startApp,
  waitForAppFrame,
  waitForFrame,
  scaled,
} from "./harness.mjs";
import { closeMainWindow, instanceWindows, mainWindow, waitForMainWindow } from "./appWindow.mjs";
import { Key } from "selenium-webdriver";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** A whole settings record, as the settings file holds it. */
function settingsRecord(fields) {
  return {
    version: 1,
    theme: "mix",
    autosave: true,
    export_defaults: { page_numbers: true, title_headers: true, export_date: false, geometry_block: false },
    ...fields,
  };
}

function writeSettings(dirs, fields) {
  const folder = join(dirs.appData, "Tessarine");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "settings.json"), JSON.stringify(settingsRecord(fields), null, 2));
}

async function waitFor(check, timeout = 10000, step = 100) {
  const deadline = Date.now() + scaled(timeout);
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) return value;
    await sleep(step);
  }
}

async function view(driver) {
  return driver.findElement(By.css(".app-frame")).getAttribute("data-view");
}

describe("the frame on a fresh start", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("is an English page titled Tessarine showing Home in the mix theme", async () => {
    const { driver } = app;
    assert.equal(await driver.executeScript("return document.documentElement.lang"), "en");
    assert.equal(await driver.getTitle(), "Tessarine");
    await requireCommand(driver, "get_settings");
    await waitForAppFrame(driver);
    assert.equal(await view(driver), "home");
    assert.equal(await driver.executeScript("return document.documentElement.dataset.theme"), "mix");
    await screenshot(driver, "frame-home");
  });

  test("opens the shortcuts sheet with ? and keeps the page on the back button", async () => {
    const { driver } = app;
    await requireCommand(driver, "get_settings");
    await waitForAppFrame(driver);
    await driver.findElement(By.css("body")).sendKeys("?");
    const title = await driver.wait(async () => {
      const found = await driver.findElements(By.css(".modal-title"));
      return found.length ? found[0].getText() : null;
    }, 5000);
    assert.equal(title, "Keyboard shortcuts");
    assert.match(await driver.findElement(By.css(".modal-body")).getText(), /Change these in Settings, Controls\./);
    const undoKeys = await driver.findElements(By.css('[data-action="undo"] kbd'));
    assert.deepEqual(await Promise.all(undoKeys.map((k) => k.getText())), ["Ctrl+Z", "Mouse back"]);
    await screenshot(driver, "frame-shortcuts");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.css(".modal"))).length === 0, 5000);

    const address = await driver.getCurrentUrl();
    const window = mainWindow(app.dirs.appData).id;
    execFileSync("xdotool", ["mousemove", "--window", window, "200", "200", "click", "8"]);
    await sleep(500);
    assert.equal(await driver.getCurrentUrl(), address);
    assert.equal(await view(driver), "home");
  });

  test("opens a note a second start hands over inside its notebook, with back and forward", async () => {
    const { driver, dirs } = app;
    await requireCommand(driver, "get_settings");
    await waitForAppFrame(driver);
    const maths = join(dirs.userProfile, "notes", "Maths");
    mkdirSync(maths, { recursive: true });
    writeFileSync(join(maths, ".notebook_data"), JSON.stringify({ format: "tessarine-notebook", version: 1 }));
    const note = join(maths, "lecture 3.note");
    writeFileSync(note, "");

    const second = spawnSync(binary, [note], { env: appEnv(dirs), timeout: 20000 });
    assert.equal(second.status, 0, String(second.stderr));
    assert.equal(await waitFor(async () => (await view(driver)) === "notebook"), true);

    await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_LEFT).keyUp(Key.ALT).perform();
    assert.equal(await waitFor(async () => (await view(driver)) === "home"), true);
    await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_RIGHT).keyUp(Key.ALT).perform();
    assert.equal(await waitFor(async () => (await view(driver)) === "notebook"), true);
  });
});

describe("the theme of stored settings", () => {
  test("a theme other than dark or mix shows as bright", async () => {
    const dirs = freshFolders();
    writeSettings(dirs, { theme: "sepia" });
    const app = await startApp({ folders: dirs });
    try {
      await waitForFrame(app.driver);
      await requireCommand(app.driver, "get_settings");
      await waitForAppFrame(app.driver);
      assert.equal(await app.driver.executeScript("return document.documentElement.dataset.theme"), "bright");
    } finally {
      await app.stop();
    }
  });
});

/**
 * Starts the program on its own (not under the driver), so the test sees how
 * it ends, and waits until its window is mapped and its page has had time to
 * listen for the close request.
 */
async function startPlain(dirs) {
  const child = spawn(binary, [], { env: appEnv(dirs), stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  await waitForMainWindow(dirs.appData);
  // The page subscribes to the close request as soon as it runs.
  await sleep(2500);
  return { child, exited, output: () => output };
}

describe("closing the window through the window manager", () => {
  let dirs;
  before(() => {
    dirs = freshFolders();
  });
  after(async () => {
    await endProcessesUsing(dirs.appData);
    rmSync(dirs.root, { recursive: true, force: true });
  });

  test("ends the program with status 0 when the tray is off", async () => {
    writeSettings(dirs, { tray: false, update_on_exit: false });
    const app = await startPlain(dirs);
    closeMainWindow(dirs.appData);
    const outcome = await Promise.race([app.exited, sleep(scaled(15000)).then(() => null)]);
    assert.deepEqual(outcome, { code: 0, signal: null }, app.output());
  });

  test("keeps the program running, hidden, when the tray is on", async () => {
    writeSettings(dirs, { tray: true, update_on_exit: false });
    const app = await startPlain(dirs);
    try {
      closeMainWindow(dirs.appData);
      const outcome = await Promise.race([app.exited, sleep(4000).then(() => null)]);
      assert.equal(outcome, null, "the program is still running");
      assert.deepEqual(instanceWindows(dirs.appData, "^Tessarine$"), []);
    } finally {
      app.child.kill("SIGTERM");
      await Promise.race([app.exited, sleep(5000)]);
    }
  });
});

describe("a start whose settings cannot be read", () => {
  test("keeps the loading placeholder with the reason under it and makes nothing", async () => {
    const dirs = freshFolders();
    const blocker = join(dirs.root, "blocker");
    writeFileSync(blocker, "not a folder");
    dirs.appData = join(blocker, "appdata");
    const app = await startApp({ folders: dirs, create: false });
    try {
      const { driver } = app;
      const placeholder = await waitForFrame(driver);
      assert.equal(await placeholder.getAttribute("class"), "empty-state");
      const lines = await placeholder.findElements(By.css("p"));
      assert.equal(await lines[0].getText(), "Loading Tessarine…");
      const expected = (await invokeFromPage(driver, "get_settings", {})).err;
      assert.ok(expected, "reading the settings fails");
      assert.equal(await placeholder.findElement(By.css("[role=alert]")).getText(), expected);
      assert.equal((await driver.findElements(By.css(".app-frame, .toast"))).length, 0);
      await screenshot(driver, "frame-settings-unreadable");
      assert.ok(statSync(blocker).isFile());
      assert.equal(readFileSync(blocker, "utf8"), "not a folder");
    } finally {
      await app.stop();
    }
  });
});
