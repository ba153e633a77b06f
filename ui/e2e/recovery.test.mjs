// The recovery prompt end to end: edits written to a recovery file by an
// earlier run, for a note whose folder is gone, are offered at start and put
// into the Recovered folder.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, freshFolders, requireCommand, screenshot, startApp, tnInvoke, until, waitForFrame } from "./harness.mjs";

function payload(path) {
  return {
    path,
    title: "",
    display_title: "",
    empty_named: false,
    created: "",
    modified: "",
    doc: {
      format: "tessarine-note",
      version: 1,
      meta: { created: "2025-01-31T09:05:07.250Z", modified: "2025-01-31T09:05:07.250Z", app_version: "1.3.28" },
      canvas: { objects: [] },
    },
    media: {},
  };
}

describe("the recovery prompt", () => {
  let app;
  let dirs;
  before(async () => {
    dirs = freshFolders();
    const lost = join(dirs.root, "gone-folder", "Lecture 4.note");
    const written = tnInvoke(dirs, "write_recovery", { notePath: lost, payload: payload(lost) });
    assert.deepEqual(written, { ok: null });
    app = await startApp({ folders: dirs });
    await waitForFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("offers a note whose folder is gone and recovers it", async () => {
    const { driver } = app;
    await requireCommand(driver, "get_settings");

    const line = await driver.wait(until.elementLocated(By.css(".recovery-line")), 15000);
    await driver.wait(until.elementIsVisible(line), 10000);
    assert.match(
      await line.getAttribute("textContent"),
      /its folder is gone; Recover puts it in your Tessarine Recovered folder$/,
    );
    const title = await driver.findElement(By.css(".recovery-title")).getAttribute("textContent");
    await screenshot(driver, "recovery-prompt");
    await driver.findElement(By.css(".recovery-row button.primary")).click();

    const recovered = join(dirs.userProfile, "Documents", "Tessarine", "Recovered", "Lecture 4.note");
    const toast = await driver.wait(
      until.elementLocated(By.xpath(`//*[contains(text(), "Recovered ${title} to ${recovered}")]`)),
      10000,
    );
    assert.ok(toast);
    assert.ok(existsSync(recovered), "the note is in the Recovered folder");
    await driver.wait(async () => (await driver.findElements(By.css(".recovery-row"))).length === 0, 10000);
  });
});
