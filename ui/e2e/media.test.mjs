import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { invokeFromPage, startApp, waitForFrame } from "./harness.mjs";
import { encodePng } from "./png.mjs";

// A small valid PNG: 2 × 2 pixels, red.
function redPng() {
  return encodePng(2, 2, Buffer.from([255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0]));
}

describe("media through the tnmedia scheme", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("a stored picture is served by key with byte ranges and shows in an img", async () => {
    const { driver } = app;
    const png = redPng();
    const stored = JSON.parse(
      await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         window.webkit.messageHandlers.tessarine
           .postMessage({ cmd: "media_put", bytesB64: arguments[0], headers: { "x-ext": "png" } })
           .then(done, (e) => done(JSON.stringify({ err: String(e) })));`,
        png.toString("base64"),
      ),
    );
    assert.equal(stored.ok?.mime, "image/png", JSON.stringify(stored));
    assert.equal(stored.ok.size, png.length);
    const name = stored.ok.key.slice("media/".length);

    const ranged = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       fetch("tnmedia://localhost/" + arguments[0], { headers: { Range: "bytes=0-3" } })
         .then(async (r) => done({ status: r.status, range: r.headers.get("Content-Range"),
                                   bytes: [...new Uint8Array(await r.arrayBuffer())] }),
               (e) => done({ error: String(e) }));`,
      name,
    );
    assert.deepEqual(ranged, { status: 206, range: `bytes 0-3/${png.length}`, bytes: [0x89, 0x50, 0x4e, 0x47] });

    const shown = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const img = new Image();
       img.onload = () => done({ width: img.naturalWidth, height: img.naturalHeight });
       img.onerror = () => done({ error: "did not load" });
       img.src = "tnmedia://localhost/" + arguments[0];`,
      name,
    );
    assert.deepEqual(shown, { width: 2, height: 2 });
  });

  test("a picture on the clipboard is stored; text is not a picture", async (t) => {
    const { driver } = app;
    // xclip stays behind as the clipboard's owner: do not wait on its output.
    const quiet = { stdio: ["pipe", "ignore", "ignore"], timeout: 5000 };
    const text = spawnSync("xclip", ["-selection", "clipboard", "-i"], { input: "just words", ...quiet });
    if (text.error) return t.skip("xclip is not installed");
    assert.deepEqual(await invokeFromPage(driver, "clipboard_image", {}), { ok: null });

    const picture = spawnSync("xclip", ["-selection", "clipboard", "-t", "image/png", "-i"], {
      input: redPng(),
      ...quiet,
    });
    assert.equal(picture.status, 0);
    const stored = await invokeFromPage(driver, "clipboard_image", {});
    assert.equal(stored.ok?.mime, "image/png", JSON.stringify(stored));
  });
});
