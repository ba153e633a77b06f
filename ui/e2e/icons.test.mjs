// The interface's signs on a computer with no fonts of its own: fontconfig
// is pointed at an empty folder, so only the fonts shipped with the front end
// can draw. Every sign the interface uses still draws; a character no shipped
// font has (a CJK one) draws nothing, which shows the fonts really are gone.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { screenshot, startApp, waitForAppFrame } from "./harness.mjs";

/** The signs the shipped symbol fonts carry, from their style sheet. */
function shippedSigns() {
  const css = readFileSync(resolve(import.meta.dirname, "../app/fonts/symbols.css"), "utf8");
  const signs = new Set();
  for (const [, range] of css.matchAll(/unicode-range:([^;]*);/g)) {
    for (const part of range.split(",")) {
      const [a, b = a] = part
        .trim()
        .replace("U+", "")
        .split("-")
        .map((h) => parseInt(h, 16));
      for (let c = a; c <= b; c++) signs.add(String.fromCodePoint(c));
    }
  }
  return [...signs];
}

describe("icons on a computer without fonts", () => {
  let app;
  let folder;
  let previous;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "tn-nofonts-"));
    mkdirSync(join(folder, "empty"));
    writeFileSync(
      join(folder, "fonts.conf"),
      `<?xml version="1.0"?>\n<fontconfig><dir>${folder}/empty</dir><cachedir>${folder}/cache</cachedir></fontconfig>\n`,
    );
    previous = process.env.FONTCONFIG_FILE;
    process.env.FONTCONFIG_FILE = join(folder, "fonts.conf");
    app = await startApp();
    await waitForAppFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
    if (previous === undefined) delete process.env.FONTCONFIG_FILE;
    else process.env.FONTCONFIG_FILE = previous;
    rmSync(folder, { recursive: true, force: true });
  });

  test("every sign the interface uses draws from a shipped font", async () => {
    const { driver } = app;
    const signs = shippedSigns();
    assert.ok(signs.includes("▤") && signs.includes("✎") && signs.includes("⤓"), "signs of both shipped files");
    // Ink of each text drawn in the interface font, after its faces loaded.
    const ink = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const texts = arguments[0];
       const font = '32px "Open Sans"';
       Promise.all(texts.map((t) => document.fonts.load(font, t))).then(() => {
         const canvas = document.createElement("canvas");
         canvas.width = canvas.height = 48;
         const g = canvas.getContext("2d", { willReadFrequently: true });
         done(texts.map((t) => {
           g.clearRect(0, 0, 48, 48);
           g.font = font;
           g.fillText(t, 4, 36);
           const pixels = g.getImageData(0, 0, 48, 48).data;
           let n = 0;
           for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) n++;
           return n;
         }));
       }, (e) => done(String(e)));`,
      [...signs, "微"],
    );
    assert.ok(Array.isArray(ink), String(ink));
    assert.equal(ink.pop(), 0, "no font of the computer draws a CJK character here");
    const blank = signs.filter((_, i) => ink[i] === 0);
    assert.deepEqual(blank, [], "signs drawn blank");
    // The few signs drawn inline: the Home screen's search sign is a picture.
    assert.ok((await driver.findElements({ css: ".home-empty-actions button svg" })).length >= 1);
    await screenshot(driver, "icons-without-system-fonts");
  });
});
