// The settings screen and the checklist inside the real application. The
// settings dialog is opened through Home's settings button and the checklist
// through the toggle in Home's tool place. Where the application page has no
// Home screen yet, the settings harness stands in: the real frame with a
// stand-in Home that has a settings button (opening the dialog through the
// frame's own callback) and the checklist toggle.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { By, existsSync, invokeFromPage, scaled, screenshot, startApp, until, waitForAppFrame } from "./harness.mjs";

const HARNESS = "tessarine://app/settings/harness/index.html";

async function eventually(check, what, timeout = 10000) {
  const deadline = Date.now() + scaled(timeout);
  let last;
  while (Date.now() < deadline) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what} (last: ${last})`);
}

describe("settings and checklist", () => {
  let app;
  let configHome;
  let settingsButton;
  const previousConfigHome = process.env.XDG_CONFIG_HOME;

  before(async () => {
    // The autostart entry goes under XDG_CONFIG_HOME; the test gets its own.
    configHome = mkdtempSync(join(tmpdir(), "tn-e2e-config-"));
    process.env.XDG_CONFIG_HOME = configHome;
    app = await startApp();
    await waitForAppFrame(app.driver);
    const home = await app.driver.wait(until.elementLocated(By.css(".home-settings")), 5000).then(
      () => true,
      () => false,
    );
    if (home && (await app.driver.findElements(By.css(".checklist-toggle"))).length > 0) {
      settingsButton = ".home-settings";
    } else {
      await app.driver.get(HARNESS);
      await waitForAppFrame(app.driver);
      settingsButton = ".harness-settings";
    }
    console.log(`# settings opened through ${settingsButton}`);
  });

  after(async () => {
    await app?.stop();
    if (previousConfigHome === undefined) delete process.env.XDG_CONFIG_HOME;
    else process.env.XDG_CONFIG_HOME = previousConfigHome;
    rmSync(configHome, { recursive: true, force: true });
  });

  const settingsFile = () => join(app.dirs.appData, "Tessarine", "settings.json");

  async function openSettings() {
    const { driver } = app;
    await driver.findElement(By.css(settingsButton)).click();
    return driver.wait(until.elementLocated(By.css(".settings-dialog")), 5000);
  }

  async function closeDialogs() {
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await eventually(async () => (await app.driver.findElements(By.css(".modal"))).length === 0, "the dialog to close");
  }

  async function switchNamed(label) {
    const rows = await app.driver.findElements(By.css(".settings-dialog .switch-row"));
    for (const row of rows) {
      if ((await row.findElement(By.css("span")).getText()) === label) return row.findElement(By.css("input"));
    }
    throw new Error(`no switch ${label}`);
  }

  async function setChecklistPath(path) {
    const { ok: settings } = await invokeFromPage(app.driver, "get_settings");
    assert.ok(settings, "settings read");
    assert.deepEqual(
      await invokeFromPage(app.driver, "save_settings", { settings: { ...settings, checklist_path: path } }),
      { ok: null },
    );
  }

  async function openChecklist() {
    await app.driver.findElement(By.css(".checklist-toggle")).click();
    return app.driver.wait(until.elementLocated(By.css(".checklist-window")), 5000);
  }

  async function addToChecklist(text) {
    const input = await app.driver.wait(until.elementLocated(By.css(".checklist-window .cl-add input")), 5000);
    // Adding waits for the first load.
    await eventually(
      async () => (await app.driver.findElements(By.css(".checklist-window .cl-empty"))).length > 0,
      "the list to load",
    );
    await input.sendKeys(text, Key.ENTER);
  }

  test("Start at sign-in writes the setting and the autostart entry, and off removes the entry", async () => {
    await openSettings();
    const entry = join(configHome, "autostart", "tessarine.desktop");
    assert.equal(existsSync(entry), false);
    await (await switchNamed("Start at sign-in")).click();
    await eventually(
      () => existsSync(entry) && readFileSync(settingsFile(), "utf8").includes('"autostart": true'),
      "autostart on",
    );
    assert.equal(JSON.parse(readFileSync(settingsFile(), "utf8")).autostart, true);
    assert.equal(await (await switchNamed("Start at sign-in")).isSelected(), true);
    await screenshot(app.driver, "settings-general");

    await (await switchNamed("Start at sign-in")).click();
    await eventually(
      () => !existsSync(entry) && JSON.parse(readFileSync(settingsFile(), "utf8")).autostart === false,
      "autostart off",
    );
    await closeDialogs();
  });

  test("an item added to the checklist lands in the chosen Markdown file", async () => {
    const file = join(app.dirs.userProfile, "list.md");
    await setChecklistPath(file);
    await openChecklist();
    await addToChecklist("buy paper");
    await eventually(
      () => existsSync(file) && readFileSync(file, "utf8") === "# Checklist\n\n- [ ] buy paper\n",
      "the checklist file",
    );
    await screenshot(app.driver, "checklist-window");
    await app.driver.findElement(By.css(".checklist-window .cl-close")).click();
  });

  test("a checklist file that cannot be written keeps the item and says so", async () => {
    const blocker = join(app.dirs.userProfile, "f");
    writeFileSync(blocker, "not a folder");
    const before = readdirSync(app.dirs.userProfile).sort();
    await setChecklistPath(join(blocker, "list.md"));
    await openChecklist();
    await addToChecklist("buy paper");
    const hint = await app.driver.wait(until.elementLocated(By.css(".checklist-window .cl-hint.cl-warning")), 5000);
    assert.equal(await hint.getText(), "Couldn't save the checklist.");
    const texts = await app.driver.findElements(By.css(".checklist-window textarea"));
    assert.deepEqual(await Promise.all(texts.map((t) => t.getAttribute("value"))), ["buy paper"]);
    assert.equal(statSync(blocker).isFile(), true);
    assert.equal(readFileSync(blocker, "utf8"), "not a folder");
    assert.deepEqual(readdirSync(app.dirs.userProfile).sort(), before);
    await app.driver.findElement(By.css(".checklist-window .cl-close")).click();
  });

  test("with settings.json turned into a folder, a switch toasts the writer's error and the folder stays", async () => {
    rmSync(settingsFile());
    mkdirSync(settingsFile());
    writeFileSync(join(settingsFile(), "keep.txt"), "mine");
    await openSettings();
    await (await switchNamed("Keep running in the tray")).click();
    const text = await eventually(async () => {
      const toasts = await app.driver.findElements(By.css(".toast-stack .toast"));
      return toasts.length > 0 ? toasts[0].getAttribute("textContent") : "";
    }, "the toast");
    // The writer's own text, naming the file it could not replace.
    assert.match(text, /settings\.json/);
    assert.equal(statSync(settingsFile()).isDirectory(), true);
    assert.deepEqual(readdirSync(settingsFile()), ["keep.txt"]);
    assert.equal(readFileSync(join(settingsFile(), "keep.txt"), "utf8"), "mine");
    await screenshot(app.driver, "settings-save-failed");
    await closeDialogs();
  });
});
