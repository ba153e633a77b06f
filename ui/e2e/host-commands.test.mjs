import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { invokeFromPage, startApp, waitForFrame } from "./harness.mjs";

describe("the host's own commands", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("framework commands are judged by the permission table", async () => {
    const { driver } = app;
    assert.deepEqual(await invokeFromPage(driver, "plugin:app|version", {}), { ok: "1.3.28" });
    assert.deepEqual(await invokeFromPage(driver, "plugin:window|is_maximized", {}), { ok: false });
    for (const key of ["plugin:window|set_title", "plugin:window|minimize", "plugin:webview|create_webview"])
      assert.deepEqual(await invokeFromPage(driver, key, {}), { err: `Command ${key} not allowed by ACL` });
  });

  test("a screen region is captured as a PNG of its size", async () => {
    const { driver } = app;
    assert.deepEqual(await invokeFromPage(driver, "capture_screen_region", { x: 0, y: 0, width: 0, height: 10 }), {
      err: "Capture area is empty or too large.",
    });
    const reply = await invokeFromPage(driver, "capture_screen_region", { x: 10, y: 20, width: 100, height: 100 });
    assert.equal(typeof reply.ok, "string", JSON.stringify(reply));
    const png = Buffer.from(reply.ok, "base64");
    assert.equal(png.subarray(1, 4).toString("latin1"), "PNG");
    assert.equal(png.readUInt32BE(16), 100, "width");
    assert.equal(png.readUInt32BE(20), 100, "height");
  });
});
