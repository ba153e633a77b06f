// The Home screen inside the real application: the empty state, grouping two
// notebooks by dragging one onto the other, and detecting notebooks and
// notes in the user's folder.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, existsSync, scaled, screenshot, startApp, tnInvoke, until, waitForAppFrame } from "./harness.mjs";

async function eventually(check, what, timeout = 15000) {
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

/** Each suite runs with its own autostart folder as well as fresh user folders. */
function withFreshConfigHome() {
  const previous = process.env.XDG_CONFIG_HOME;
  const folder = mkdtempSync(join(tmpdir(), "tn-e2e-config-"));
  process.env.XDG_CONFIG_HOME = folder;
  return () => {
    if (previous === undefined) delete process.env.XDG_CONFIG_HOME;
    else process.env.XDG_CONFIG_HOME = previous;
    rmSync(folder, { recursive: true, force: true });
  };
}

const homeFile = (dirs) => join(dirs.appData, "Tessarine", "home.json");
const readJsonFile = (path) => JSON.parse(readFileSync(path, "utf8"));

async function toastTexts(driver) {
  // The text as it stands, also while a toast is still fading in.
  return Promise.all((await driver.findElements(By.css(".toast"))).map((t) => t.getAttribute("textContent")));
}

describe("Home: empty state and grouping by drag", () => {
  let app;
  let restoreConfig;

  before(async () => {
    restoreConfig = withFreshConfigHome();
    app = await startApp();
    await waitForAppFrame(app.driver);
  });

  after(async () => {
    await app?.stop();
    restoreConfig?.();
  });

  test("an empty Home shows its text and three buttons", async () => {
    const { driver } = app;
    const empty = await driver.wait(until.elementLocated(By.css(".home-empty")), 15000);
    assert.match(
      await empty.getText(),
      /Nothing on Home yet\. Start a new note, create a notebook, or scan your drive\./,
    );
    const labels = await Promise.all((await empty.findElements(By.css("button"))).map((b) => b.getText()));
    assert.deepEqual(
      // Without the sign before the text (a glyph, or a picture that has no text).
      labels.map((l) => l.replace(/^[^\p{L}]+/u, "")),
      ["New note", "New notebook", "Detect"],
    );
  });

  test("dragging Stats onto the middle of Algebra makes one group, Algebra first", async () => {
    const { driver, dirs } = app;
    const algebra = join(dirs.userProfile, "Algebra");
    const stats = join(dirs.userProfile, "Stats");
    mkdirSync(algebra, { recursive: true });
    mkdirSync(stats, { recursive: true });
    assert.ok(tnInvoke(dirs, "add_to_home", { paths: [algebra, stats], makeNotebook: true }).ok, "notebooks added");

    await driver.navigate().refresh();
    await waitForAppFrame(driver);
    const from = await driver.wait(until.elementLocated(By.css(`[data-tile-path="${stats}"]`)), 15000);
    const to = await driver.findElement(By.css(`[data-tile-path="${algebra}"]`));
    const a = await from.getRect();
    const b = await to.getRect();
    const start = { x: Math.round(a.x + a.width / 2), y: Math.round(a.y + a.height / 2) };
    const end = { x: Math.round(b.x + b.width / 2), y: Math.round(b.y + b.height / 2) };
    await driver
      .actions()
      .move(start)
      .press()
      .move({ x: start.x + 8, y: start.y, duration: 50 })
      .move({ x: Math.round((start.x + end.x) / 2), y: end.y, duration: 150 })
      .move({ ...end, duration: 150 })
      .pause(150)
      .release()
      .perform();

    const home = await eventually(() => {
      const items = readJsonFile(homeFile(dirs)).items;
      return items.length === 1 && items[0].kind === "group" ? items : null;
    }, "home.json to hold one group").catch(async (error) => {
      await screenshot(driver, "home-drag");
      throw error;
    });
    assert.equal(home[0].name, "Algebra · Stats");
    assert.equal(home[0].zone, "center");
    assert.match(home[0].id, /^g[0-9a-f]+$/);
    assert.deepEqual(home[0].items, [
      { kind: "notebook", path: algebra },
      { kind: "notebook", path: stats },
    ]);
    // The screen fetched the tiles again and draws the group as a cluster.
    await driver.wait(until.elementLocated(By.css(`[data-cluster="${home[0].id}"]`)), 10000);
  });
});

describe("Home: detecting notebooks and notes", () => {
  let app;
  let restoreConfig;

  before(async () => {
    restoreConfig = withFreshConfigHome();
    app = await startApp();
    const { userProfile } = app.dirs;
    mkdirSync(join(userProfile, "nb"), { recursive: true });
    writeFileSync(join(userProfile, "nb", ".notebook_data"), "{}");
    mkdirSync(join(userProfile, "loose"), { recursive: true });
    writeFileSync(join(userProfile, "loose", "a.note"), "not a real archive");
    await waitForAppFrame(app.driver);
  });

  after(async () => {
    await app?.stop();
    restoreConfig?.();
  });

  test("lists both checked; adding one and ignoring the other", async () => {
    const { driver, dirs } = app;
    const nb = join(dirs.userProfile, "nb");
    const note = join(dirs.userProfile, "loose", "a.note");

    await driver.wait(until.elementLocated(By.css(".home-add")), 15000).click();
    const entries = await driver.wait(until.elementsLocated(By.css(".menu .menu-item")), 5000);
    let detect;
    for (const entry of entries) if ((await entry.getText()) === "Detect notes and notebooks…") detect = entry;
    assert.ok(detect, "the Add menu offers detection");
    await detect.click();

    const rows = await eventually(
      async () => {
        const found = await driver.findElements(By.css(".home-detect-row"));
        return found.length === 2 ? found : null;
      },
      "two detected items",
      30000,
    );
    const byPath = {};
    for (const row of rows) {
      const text = await row.getAttribute("textContent");
      byPath[text.includes(note) ? "note" : "nb"] = row;
    }
    assert.ok(byPath.nb && byPath.note, "the notebook and the note are listed");
    for (const row of rows) assert.equal(await row.findElement(By.css("input")).isSelected(), true);

    await byPath.note.findElement(By.css("input")).click();
    const buttons = await driver.findElements(By.css(".home-detect .modal-actions button"));
    let addSelected;
    for (const button of buttons) if ((await button.getText()) === "Add selected") addSelected = button;
    await addSelected.click();

    await eventually(async () => (await toastTexts(driver)).includes("Added 1, ignored 1"), "the toast");
    const home = readJsonFile(homeFile(dirs));
    assert.deepEqual(home.items, [{ kind: "notebook", path: nb }]);
    const ignoredPath = join(dirs.appData, "Tessarine", "ignored.json");
    assert.ok(existsSync(ignoredPath));
    assert.deepEqual(readJsonFile(ignoredPath).paths, [note]);
    await driver.wait(until.elementLocated(By.css(`[data-tile-path="${nb}"]`)), 10000);
  });
});
