// PDF objects in the canvas editor inside the real application: pages
// rendered by pdf.js from the media store, a page dragged out into a new
// object, joining objects of two files into a new file, and a page's picture
// copied to the system clipboard. The PDFs are made here with pdf-lib.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { Key } from "selenium-webdriver";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { By, invokeFromPage, requireCommand, screenshot, startApp, until, waitForFrame } from "./harness.mjs";
import { harnessUrl, pressCtrl } from "./editorDriver.mjs";
import { encodePng } from "./png.mjs";

function hasTool(name) {
  return spawnSync("which", [name]).status === 0;
}

// A w × h PNG in two colours, so a crop of it is a real picture.
function png(w, h) {
  const rgb = Buffer.alloc(w * h * 3);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) rgb.set(x < w / 2 ? [200, 40, 40] : [40, 40, 200], (y * w + x) * 3);
  }
  return encodePng(w, h, rgb);
}

async function makePdf(pages, withPicture) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const pic = withPicture ? await doc.embedPng(png(120, 80)) : null;
  for (let i = 1; i <= pages; i++) {
    const page = doc.addPage([300, 400]);
    page.drawText(`Slide ${i}`, { x: 40, y: 340, size: 24, font });
    if (pic) page.drawImage(pic, { x: 60, y: 80, width: 180, height: 120 });
  }
  return Buffer.from(await doc.save());
}

async function putMedia(driver, bytes, ext) {
  const reply = JSON.parse(
    await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
     window.webkit.messageHandlers.tessarine
       .postMessage({ cmd: "media_put", bytesB64: arguments[0], headers: { "x-ext": arguments[1] } })
       .then(done, (e) => done(JSON.stringify({ err: String(e) })));`,
      bytes.toString("base64"),
      ext,
    ),
  );
  assert.ok(reply.ok, JSON.stringify(reply));
  return reply.ok;
}

const pdfObject = (id, stored, pages, x, y) => ({
  id,
  type: "pdf",
  x,
  y,
  z: 1,
  media: stored.key,
  pages,
  aspects: pages.map(() => 400 / 300),
  layout: "stack",
  pageWidth: 150,
  gap: 14,
  numbering: "default",
});

describe("PDF objects in the editor", () => {
  let app, fileA, fileB;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
    await requireCommand(app.driver, "media_put");
    fileA = await putMedia(app.driver, await makePdf(3, true), "pdf");
    fileB = await putMedia(app.driver, await makePdf(2, false), "pdf");
  });
  after(async () => {
    await app?.stop();
  });

  async function openWith(objects) {
    const { driver } = app;
    const path = (await invokeFromPage(driver, "create_blank_note", {})).ok;
    const note = (await invokeFromPage(driver, "load_note", { path })).ok;
    const media = Object.fromEntries([fileA, fileB].map((f) => [f.key, { mime: f.mime, size: f.size }]));
    const saved = await invokeFromPage(driver, "save_note_info", {
      payload: { ...note, media, doc: { ...note.doc, canvas: { ...(note.doc.canvas ?? {}), objects } } },
    });
    assert.ok("ok" in saved, JSON.stringify(saved));
    await driver.get(harnessUrl(path));
    await driver.wait(until.elementLocated(By.css(".canvas-wrap")), 20000);
    await driver.wait(
      async () =>
        driver.executeScript("return !!(window.__editor && window.__editor.handle && window.__editor.note())"),
      10000,
    );
    return path;
  }

  const readyPages = (driver, id) =>
    driver.executeScript(
      `return document.querySelectorAll('.pdf-obj[data-oid="${id}"] .pdf-page canvas.ready').length`,
    );
  const pdfs = (driver) =>
    driver.executeScript("return window.__editor.note().doc.canvas.objects.filter((o) => o.type === 'pdf')");

  test("a 3-page object renders three pages; a page Shift-dragged out becomes a new object beside it", async () => {
    const { driver } = app;
    await openWith([pdfObject("p_three", fileA, [1, 2, 3], 100, 60)]);
    await driver.wait(async () => (await readyPages(driver, "p_three")) === 3, 15000);
    await screenshot(driver, "editor-pdf-pages");

    const page = await driver.findElement(By.css('.pdf-obj[data-oid="p_three"] .pdf-page[data-index="1"]'));
    const r = await page.getRect();
    // Below the picture and the text, so the press lands on the page itself.
    const from = { x: Math.round(r.x + r.width - 12), y: Math.round(r.y + r.height - 10) };
    await driver
      .actions()
      .keyDown(Key.SHIFT)
      .move(from)
      .press()
      .move({ x: from.x + 30, y: from.y, duration: 80 })
      .move({ x: from.x + 260, y: from.y - 40, duration: 120 })
      .release()
      .keyUp(Key.SHIFT)
      .perform();
    await driver.wait(async () => (await pdfs(driver)).length === 2, 5000);
    const [rest, made] = await pdfs(driver);
    assert.deepEqual(rest.pages, [1, 3]);
    assert.match(made.id, /^p_/);
    assert.deepEqual([made.pages, made.x, made.y], [[2], 100 + 150 + 28, 60]);
  });

  test("Join pages on objects of two files makes one object of a new file, pages 1…n", async () => {
    const { driver } = app;
    await openWith([pdfObject("p_a", fileA, [3, 1], 100, 60), pdfObject("p_b", fileB, [2], 400, 60)]);
    await driver.wait(async () => (await readyPages(driver, "p_b")) === 1, 15000);
    await pressCtrl(driver, "a");
    const page = await driver.findElement(By.css('.pdf-obj[data-oid="p_b"] .pdf-page'));
    await driver.actions().contextClick(page).perform();
    const item = await driver.wait(
      until.elementLocated(By.xpath("//button[contains(@class,'menu-item')][.//span[text()='Join pages']]")),
      5000,
    );
    await item.click();
    await driver.wait(async () => (await pdfs(driver)).length === 1, 15000);
    const [joined] = await pdfs(driver);
    const table = await driver.executeScript("return window.__editor.note().media");
    assert.deepEqual(joined.pages, [1, 2, 3]);
    assert.ok(![fileA.key, fileB.key].includes(joined.media), joined.media);
    assert.equal(table[joined.media]?.mime, "application/pdf");
    assert.deepEqual([joined.x, joined.y], [100, 60]);
    await driver.wait(async () => (await readyPages(driver, joined.id)) === 3, 15000);
  });

  test("Shift+click on a page's picture, then Ctrl+C, puts a PNG on the clipboard", async (t) => {
    if (!hasTool("xclip")) return t.skip("xclip is not installed");
    const { driver } = app;
    spawnSync("xclip", ["-selection", "clipboard", "-i"], { input: "before", timeout: 5000 });
    await openWith([pdfObject("p_pic", fileA, [1], 100, 60)]);
    const button = await driver.wait(until.elementLocated(By.css('.pdf-obj[data-oid="p_pic"] .pdf-img')), 15000);
    await driver.actions().keyDown(Key.SHIFT).perform();
    await driver.wait(
      async () => await driver.executeScript("return document.querySelector('.pdf-obj.shift') !== null"),
      3000,
    );
    await driver.actions().move({ origin: button }).click().keyUp(Key.SHIFT).perform();
    await driver.wait(until.elementLocated(By.css(".pdf-img.on")), 3000);
    await pressCtrl(driver, "c");
    let targets = "";
    await driver
      .wait(async () => {
        targets = execFileSync("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { encoding: "utf8" });
        return targets.split("\n").includes("image/png");
      }, 5000)
      .catch(() => {});
    assert.ok(targets.split("\n").includes("image/png"), targets);
  });

  test("custom numbering covers the printed page numbers with masks and labels the pages n / count", async () => {
    const { driver } = app;
    const doc = await PDFDocument.create();
    const font = await doc.embedFont(StandardFonts.Helvetica);
    for (let i = 1; i <= 4; i++) {
      const page = doc.addPage([300, 400]);
      page.drawText(`Slide ${i}`, { x: 40, y: 340, size: 24, font });
      page.drawText(String(i + 10), { x: 145, y: 16, size: 10, font });
    }
    const numbered = await putMedia(driver, Buffer.from(await doc.save()), "pdf");
    const path = (await invokeFromPage(driver, "create_blank_note", {})).ok;
    const note = (await invokeFromPage(driver, "load_note", { path })).ok;
    const obj = { ...pdfObject("p_num", numbered, [1, 2, 3, 4], 100, 60), numbering: "custom" };
    const media = { [numbered.key]: { mime: numbered.mime, size: numbered.size } };
    await invokeFromPage(driver, "save_note_info", {
      payload: { ...note, media, doc: { ...note.doc, canvas: { ...(note.doc.canvas ?? {}), objects: [obj] } } },
    });
    await driver.get(harnessUrl(path));
    await driver.wait(until.elementLocated(By.css(".canvas-wrap")), 20000);
    let masks = [];
    await driver
      .wait(async () => {
        masks = await driver.executeScript("return window.__editor?.note()?.doc.canvas.objects[0].masks ?? []");
        return masks.length === 4;
      }, 20000)
      .catch(() => {});
    assert.deepEqual(
      masks.map((m) => m.page),
      [1, 2, 3, 4],
      JSON.stringify(masks),
    );
    for (const m of masks)
      assert.ok(m.y > 0.8 && m.x < 0.5 && m.x + m.w > 0.5 && /^#[0-9a-f]{6}$/.test(m.color), JSON.stringify(m));
    const labels = await driver.executeScript(
      "return [...document.querySelectorAll('.pdf-obj .pdf-num')].map((l) => l.textContent)",
    );
    assert.deepEqual(labels, ["1 / 4", "2 / 4", "3 / 4", "4 / 4"]);
    assert.equal(await driver.executeScript("return document.querySelectorAll('.pdf-obj .pdf-mask').length"), 4);
  });
});
