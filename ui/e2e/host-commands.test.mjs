import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { invokeFromPage, startApp, waitForFrame } from "./harness.mjs";
import { decodeRgbaPng } from "./png.mjs";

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

  test("a region half off the screen keeps its size, black and opaque outside", async () => {
    const { driver } = app;
    const width = await driver.executeScript("return window.screen.width * window.devicePixelRatio");
    const reply = await invokeFromPage(driver, "capture_screen_region", { x: width - 5, y: 0, width: 10, height: 10 });
    assert.equal(typeof reply.ok, "string", JSON.stringify(reply));
    const { w, h, rgba } = decodeRgbaPng(Buffer.from(reply.ok, "base64"));
    assert.deepEqual([w, h], [10, 10]);
    for (let y = 0; y < 10; y++) {
      for (let x = 0; x < 10; x++) assert.equal(rgba[(y * 10 + x) * 4 + 3], 255, `alpha at ${x},${y}`);
      assert.deepEqual([...rgba.subarray((y * 10 + 7) * 4, (y * 10 + 7) * 4 + 3)], [0, 0, 0], "off the screen");
    }
  });

  test("a rectangle of the window's own page is captured at its scale", async () => {
    const { driver } = app;
    assert.deepEqual(
      await invokeFromPage(driver, "capture_view_region", { x: 0, y: 0, width: 0.5, height: 10, scale: 1 }),
      { err: "Capture area is empty." },
    );
    const reply = await invokeFromPage(driver, "capture_view_region", {
      x: 10,
      y: 10,
      width: 200,
      height: 100,
      scale: 2,
    });
    assert.equal(typeof reply.ok, "string", JSON.stringify(reply));
    const png = Buffer.from(reply.ok, "base64");
    assert.equal(png.readUInt32BE(16), 400, "width");
    assert.equal(png.readUInt32BE(20), 200, "height");
  });
});
