// The static note renderer inside the real application, through the
// editor's test page in its static mode.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { By, invokeFromPage, screenshot, startApp, until, waitForFrame } from "./harness.mjs";
import { harnessUrl, withObjects } from "./editorDriver.mjs";

const para = (text) => ({ kind: "p", indent: 0, bullet: null, align: "left", runs: [{ text }] });
const OBJECTS = [
  { id: "t_free", type: "text", x: 40, y: 40, z: 1, width: 200, blocks: [para("free")] },
  { id: "t_inside", type: "text", x: 420, y: 60, z: 2, width: 200, blocks: [para("folded")] },
  {
    id: "g_fold",
    type: "group",
    x: 400,
    y: 40,
    z: 3,
    width: 300,
    collapsed: true,
    children: ["t_inside"],
    marker_x: 380,
    marker_y: 30,
  },
  {
    id: "p_doc",
    type: "pdf",
    x: 40,
    y: 300,
    z: 4,
    media: "media/doc.pdf",
    pages: [1, 2],
    aspects: [1.3, 1.3],
    layout: "stack",
    pageWidth: 200,
    gap: 14,
  },
];

describe("the static note renderer", () => {
  let app, path;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
    const made = await invokeFromPage(app.driver, "create_blank_note", {});
    path = made.ok;
    const note = (await invokeFromPage(app.driver, "load_note", { path })).ok;
    const saved = await invokeFromPage(app.driver, "save_note_info", {
      payload: { ...note, doc: withObjects(note.doc, OBJECTS) },
    });
    assert.ok("ok" in saved, JSON.stringify(saved));
  });
  after(async () => {
    await app?.stop();
  });

  async function open(query) {
    await app.driver.get(`${harnessUrl(path)}&static=1${query}`);
    await app.driver.wait(until.elementLocated(By.css(".static-note")), 10000);
  }

  test("members of a collapsed fold are absent and its mark is 28 × 28 at the marker", async () => {
    await open("");
    const { driver } = app;
    assert.equal((await driver.findElements(By.css('[data-oid="t_inside"]'))).length, 0);
    assert.equal((await driver.findElements(By.css('[data-oid="t_free"]'))).length, 1);
    const mark = await driver.findElement(By.css(".fold-mark")).getRect();
    const host = await driver.findElement(By.css(".static-note")).getRect();
    assert.deepEqual([mark.width, mark.height, mark.x - host.x, mark.y - host.y], [28, 28, 380, 30]);
    await screenshot(driver, "editor-static");
  });

  test("with only, unlisted text is absent and the PDF box carries the slots' clip", async () => {
    await open(`&only=t_none&slots=${encodeURIComponent(JSON.stringify([[40, 300, 200, 260]]))}`);
    const { driver } = app;
    assert.equal((await driver.findElements(By.css('[data-oid="t_free"]'))).length, 0);
    const clip = await driver.executeScript(
      "const el = document.querySelector('.pdf-clip'); return el.style.clipPath || el.style.webkitClipPath",
    );
    // The page serialises the path its own way; the letters and numbers stay.
    assert.match(clip, /^path\(/);
    assert.deepEqual(clip.match(/[A-Z]|-?[\d.]+/g), ["M", "40", "300", "H", "240", "V", "560", "H", "40", "Z"]);
  });

  test("in stamp mode each page is marked with its file, page and slot", async () => {
    await open("&stamp=p_doc");
    const pages = await app.driver.executeScript(
      "return [...document.querySelectorAll('.pdf-page')].map((p) => [p.dataset.stamp, p.dataset.slot])",
    );
    assert.equal(pages.length, 2);
    assert.deepEqual(
      pages.map((p) => p[0]),
      ["media/doc.pdf|1", "media/doc.pdf|2"],
    );
    for (const [, slot] of pages) assert.match(slot, /^-?[\d.]+,-?[\d.]+,-?[\d.]+,-?[\d.]+$/);
    assert.equal(pages[1][1], "40,574,200,260");
  });
});
