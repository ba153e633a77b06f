import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { binary, invokeFromPage, startApp, waitForFrame } from "./harness.mjs";

describe("a second start", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("hands its note to the running instance and ends", async () => {
    const { driver, dirs } = app;
    // Record the events the page hears from now on.
    await driver.executeScript(`
      window.__heard = [];
      const hub = window.__TESSARINE__;
      const emit = hub.emit.bind(hub);
      hub.emit = (name, payload) => { window.__heard.push([name, JSON.parse(payload)]); emit(name, payload); };
    `);
    const folder = join(dirs.root, "notes");
    mkdirSync(folder, { recursive: true });
    const note = join(folder, "a.note");
    writeFileSync(note, "");

    const started = Date.now();
    const second = spawnSync(binary, [`"${note}"`], {
      env: { ...process.env, APPDATA: dirs.appData, LOCALAPPDATA: dirs.localAppData, USERPROFILE: dirs.userProfile },
      timeout: 20000,
    });
    assert.equal(second.status, 0, String(second.stderr));
    assert.ok(Date.now() - started < 10000, "the second start ends at once");

    let heard = [];
    for (let i = 0; i < 50 && heard.length === 0; i++) {
      heard = (await driver.executeScript("return window.__heard")).filter(([name]) => name === "open-file");
      if (heard.length === 0) await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(heard.length, 1);
    assert.deepEqual(heard[0][1], [binary, `"${note}"`], "the whole list, unchanged");
    assert.deepEqual(await invokeFromPage(driver, "take_pending_open", {}), { ok: note });
    assert.deepEqual(await invokeFromPage(driver, "take_pending_open", {}), { ok: null });
  });
});
