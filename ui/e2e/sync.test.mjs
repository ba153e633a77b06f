// Git sync in the running application: two clones of a notes repository
// change the same object of one note; the second clone's sync pass (at
// start-up, or "Sync now" in the settings) meets the conflict, the conflict
// dialog appears saying how much changed on both sides, "Open their
// version" shows the other clone's note, the activity list brings the dialog
// back, and "Keep theirs" resolves it: the note holds the other clone's
// change, and this clone's version stays beside it as a copy.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, freshFolders, startApp, until, waitForAppFrame } from "./harness.mjs";
import { makeConflictClones, reachConflictDialog } from "./syncConflict.mjs";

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
    clones = makeConflictClones(dirs);
  });
  after(async () => {
    await app?.stop();
  });

  test("a sync pass shows the conflict dialog and Keep theirs resolves it", async () => {
    app = await startApp({ folders: dirs });
    const { driver } = app;
    await waitForAppFrame(driver);
    let row = await reachConflictDialog(driver);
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
