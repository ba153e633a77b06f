import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { deflateSync } from "node:zlib";
import { invokeFromPage, startApp, waitForFrame } from "./harness.mjs";

// A small valid PNG: 2 × 2 pixels, red.
function redPng() {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(2, 0);
  header.writeUInt32BE(2, 4);
  header[8] = 8;
  header[9] = 2; // RGB
  const rows = Buffer.from([0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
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
