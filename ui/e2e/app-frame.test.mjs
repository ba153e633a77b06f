import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { By, invokeFromPage, screenshot, startApp, waitForFrame } from "./harness.mjs";

describe("the application frame", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
  });

  test("opens window main with the front end and answers commands", async () => {
    const { driver } = app;
    await waitForFrame(driver);
    assert.equal(await driver.getTitle(), "Tessarine");
    assert.equal(await driver.executeScript("return document.documentElement.lang"), "en");
    // The backend answered: either the frame, or the placeholder saying why not.
    const ready = await driver.findElement(By.css("[data-ready='true']"));
    const shown = await ready.getAttribute("class");
    assert.ok(shown === "app-frame" || shown.startsWith("app-frame ") || shown === "empty-state", shown);
    assert.deepEqual(await invokeFromPage(driver, "is_force_quit", {}), { ok: false });
    assert.deepEqual(await invokeFromPage(driver, "Exit_app", {}), { err: "Command Exit_app not found" });
    await screenshot(driver, "frame");
  });

  test("the page runs under the content security policy", async () => {
    // 'wasm-unsafe-eval' is allowed, eval of script text is not.
    const outcome = await app.driver.executeScript(
      "try { new Function('return 1')(); return 'evaluated'; } catch (e) { return e.name; }",
    );
    assert.equal(outcome, "EvalError");
  });

  test("the window opens at its configured size", async () => {
    const rect = await app.driver.manage().window().getRect();
    assert.equal(rect.width, 1280);
    assert.equal(rect.height, 800);
  });

  test("the application folders are made in the given APPDATA", () => {
    for (const name of ["recovery", "backups", "index", "icons"])
      assert.ok(existsSync(join(app.dirs.appData, "Tessarine", name)), name);
  });

  test("the page's own storage survives a restart", async () => {
    await app.driver.executeScript("localStorage.setItem('tn.e2e.probe', 'kept')");
    await app.stop({ keepFolders: true });
    app = await startApp({ folders: app.dirs });
    await waitForFrame(app.driver);
    assert.equal(await app.driver.executeScript("return localStorage.getItem('tn.e2e.probe')"), "kept");
  });
});
