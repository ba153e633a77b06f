// The canvas editor inside the real application, through its test page
// (/editor/harness/): drawing, saving, zoom, the clipboard and selection.
// Assertions are on the page and on the saved note file; screenshots are
// kept beside the other artifacts.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { By, invokeFromPage, requireCommand, screenshot, startApp, until, waitForFrame } from "./harness.mjs";
import {
  clientPoint,
  dragWith,
  harnessUrl,
  noteJson,
  openNote,
  pressCtrl,
  saveNote,
  withObjects,
  xdo,
} from "./editorDriver.mjs";

const MARKER = "\u200btessarine-objects\u200b";

function hasTool(name) {
  return spawnSync("which", [name]).status === 0;
}

describe("the canvas editor", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  test("a click makes a text window without an undo step; a pen drag makes a stroke that saves and undoes", async () => {
    const { driver } = app;
    const path = await openNote(driver);
    const wrap = await driver.findElement(By.css(".canvas-wrap"));
    const r = await wrap.getRect();

    await driver
      .actions()
      .move({ x: Math.round(r.x + 200), y: Math.round(r.y + 150) })
      .click()
      .perform();
    await driver.wait(until.elementLocated(By.css('.text-window[data-oid^="t_"]')), 5000);
    assert.equal(await driver.executeScript("return window.__editor.history.undoDepth > 0"), false);

    await driver.findElement(By.css('[data-tool="pen"]')).click();
    await dragWith(driver, [
      [r.x + 400, r.y + 300],
      [r.x + 460, r.y + 330],
      [r.x + 520, r.y + 320],
      [r.x + 600, r.y + 380],
    ]);
    await driver.wait(until.elementLocated(By.css(".draw-obj")), 5000);
    await screenshot(driver, "editor-stroke");

    await saveNote(driver);
    const strokes = (doc) =>
      (doc.canvas?.objects ?? []).filter((o) => o.type === "drawing" && o.item?.kind === "stroke");
    assert.equal(strokes(noteJson(path)).length, 1);

    await pressCtrl(driver, "z");
    await driver.wait(async () => (await driver.findElements(By.css(".draw-obj"))).length === 0, 5000);
    await saveNote(driver);
    assert.equal(strokes(noteJson(path)).length, 0);
  });

  test("Ctrl+wheel zooms about the pointer; Ctrl+0 resets; an empty note has no minimap or fit chip", async () => {
    const { driver } = app;
    await openNote(driver);
    assert.equal((await driver.findElements(By.css(".canvas-minimap"))).length, 0);
    assert.equal((await driver.findElements(By.css(".zoom-fit"))).length, 0);
    assert.equal(await driver.findElement(By.css(".zoom-chip")).getText(), "100%");

    const wrap = await driver.findElement(By.css(".canvas-wrap"));
    const r = await wrap.getRect();
    const at = { x: Math.round(r.x + 500), y: Math.round(r.y + 300) };
    const before = await driver.executeScript(
      "const [x, y] = arguments; return window.__editor.handle.point(x, y)",
      at.x,
      at.y,
    );
    const screen = await clientPoint(driver, at.x, at.y);
    xdo("mousemove", String(screen.x), String(screen.y));
    await driver.sleep(150);
    xdo("keydown", "ctrl", "click", "4", "keyup", "ctrl");
    await driver.wait(async () => (await driver.findElement(By.css(".zoom-chip")).getText()) !== "100%", 5000);
    const after = await driver.executeScript(
      "const [x, y] = arguments; return window.__editor.handle.point(x, y)",
      at.x,
      at.y,
    );
    assert.ok(
      Math.abs(after.x - before.x) <= 0.5 && Math.abs(after.y - before.y) <= 0.5,
      JSON.stringify({ before, after }),
    );

    await pressCtrl(driver, "0");
    await driver.wait(async () => (await driver.findElement(By.css(".zoom-chip")).getText()) === "100%", 5000);
    const live = await driver.executeScript("const c = window.__editor.live; return { x: c.x, y: c.y, z: c.z }");
    assert.deepEqual(live, { x: 60, y: 40, z: 1 });
  });

  test("copy and paste of a stroke puts the marker on the clipboard; locked objects take the lasso, not the marquee", async (t) => {
    if (!hasTool("xclip")) return t.skip("xclip is not installed");
    const { driver } = app;
    await openNote(driver, (doc) =>
      withObjects(doc, [
        {
          id: "d_one",
          type: "drawing",
          x: 200,
          y: 200,
          z: 1,
          item: {
            kind: "stroke",
            points: [
              [0, 0],
              [40, 10],
              [80, 40],
              [120, 30],
            ],
            width: 2,
            color: "#23201c",
          },
        },
        {
          id: "d_locked",
          type: "drawing",
          x: 200,
          y: 420,
          z: 2,
          locked: true,
          item: {
            kind: "stroke",
            points: [
              [0, 0],
              [60, 20],
              [100, 0],
            ],
            width: 3,
            color: "#23201c",
          },
        },
      ]),
    );
    const toClient = await worldToClient(driver);

    // Select the stroke by a click on its start, copy and paste.
    const [sx, sy] = toClient(201, 200);
    await driver
      .actions()
      .move({ x: Math.round(sx), y: Math.round(sy) })
      .click()
      .perform();
    await driver.wait(
      async () => (await driver.executeScript("return document.querySelectorAll('.draw-obj.selected').length")) === 1,
      5000,
    );
    await pressCtrl(driver, "c");
    await driver.sleep(300);
    await pressCtrl(driver, "v");
    await driver.wait(async () => (await driver.findElements(By.css(".draw-obj"))).length === 3, 5000);
    const pasted = await driver.executeScript(`
      const n = window.__editor.note();
      const objs = n.doc.canvas.objects;
      const sel = [...document.querySelectorAll('.draw-obj.selected')].map((e) => e.dataset.oid);
      return { sel, objs: objs.map((o) => ({ id: o.id, x: o.x, y: o.y })) };`);
    assert.equal(pasted.sel.length, 1);
    const copy = pasted.objs.find((o) => o.id === pasted.sel[0]);
    assert.notEqual(copy.id, "d_one");
    assert.deepEqual([copy.x, copy.y], [224, 224]);
    const clip = execFileSync("xclip", ["-selection", "clipboard", "-o"], {
      env: { ...process.env },
      encoding: "utf8",
    });
    assert.equal(clip, MARKER);

    // A marquee over the locked stroke only: nothing; a lasso around it: it.
    await pressKey(driver, "Escape");
    await dragWith(driver, [toClient(170, 390), toClient(260, 420), toClient(330, 460)]);
    assert.equal(await driver.executeScript("return document.querySelectorAll('.draw-obj.selected').length"), 0);
    await driver.findElement(By.css('[data-tool="lasso"]')).click();
    await dragWith(driver, [
      toClient(170, 390),
      toClient(340, 390),
      toClient(340, 460),
      toClient(170, 460),
      toClient(170, 392),
    ]);
    const chosen = await driver.executeScript(
      "return [...document.querySelectorAll('.draw-obj.selected')].map((e) => e.dataset.oid)",
    );
    assert.deepEqual(chosen, ["d_locked"]);
    await screenshot(driver, "editor-lasso-locked");
  });

  test("a picture pasted from the clipboard is placed at 420 wide with a media entry", async (t) => {
    if (!hasTool("xclip")) return t.skip("xclip is not installed");
    const { driver } = app;
    await requireCommand(driver, "clipboard_image");
    await requireCommand(driver, "media_put");
    await openNote(driver);
    const png = execFileSync("python3", ["-c", PNG_1200x600]);
    const put = spawnSync("xclip", ["-selection", "clipboard", "-t", "image/png", "-i"], { input: png, timeout: 5000 });
    assert.equal(put.status, 0);
    const wrap = await driver.findElement(By.css(".canvas-wrap"));
    await driver.actions().move({ origin: wrap, x: 0, y: 0 }).perform();
    await pressCtrl(driver, "v");
    await driver.wait(until.elementLocated(By.css(".img-obj.selected")), 10000);
    const img = await driver.executeScript(`
      const o = window.__editor.note().doc.canvas.objects.find((x) => x.type === "image");
      return { w: o.width, h: o.height, key: o.media, known: !!window.__editor.note().media?.[o.media] };`);
    assert.deepEqual([img.w, img.h, img.known], [420, 210, true]);
  });

  test("resizing an image stored with width 0 gives finite sizes and the object survives the save", async () => {
    const { driver } = app;
    const path = await openNote(driver, (doc) =>
      withObjects(doc, [
        { id: "i_zero", type: "image", x: 200, y: 200, z: 1, width: 0, height: 0, media: "media/missing.png" },
      ]),
    );
    await pressCtrl(driver, "a");
    const handle = await driver.wait(until.elementLocated(By.css('.img-obj.selected [data-handle="se"]')), 5000);
    const h = await handle.getRect();
    const sx = h.x + h.width / 2,
      sy = h.y + h.height / 2;
    await dragWith(driver, [
      [sx, sy],
      [sx + 20, sy + 10],
      [sx + 60, sy + 40],
    ]);
    const size = await driver.executeScript(
      "const o = window.__editor.note().doc.canvas.objects[0]; return [o.width, o.height]",
    );
    assert.ok(
      size.every((v) => Number.isFinite(v) && v >= 24),
      JSON.stringify(size),
    );
    await saveNote(driver);
    const saved = noteJson(path).canvas?.objects ?? [];
    assert.equal(saved.filter((o) => o.id === "i_zero").length, 1);
  });

  test("a PDF object whose file is missing shows that it could not be read; the rest renders and saves", async () => {
    const { driver } = app;
    const path = await openNote(driver, (doc) =>
      withObjects(doc, [
        {
          id: "p_gone",
          type: "pdf",
          x: 100,
          y: 100,
          z: 1,
          media: "media/gone.pdf",
          pages: [1, 2],
          aspects: [1.3, 1.3],
          layout: "stack",
          pageWidth: 300,
          gap: 14,
        },
        {
          id: "t_next",
          type: "text",
          x: 500,
          y: 100,
          z: 2,
          width: 200,
          blocks: [{ kind: "p", indent: 0, bullet: null, align: "left", runs: [{ text: "still here" }] }],
        },
      ]),
    );
    const failed = await driver.wait(until.elementLocated(By.css('.pdf-obj[data-oid="p_gone"] .pdf-failed')), 10000);
    assert.equal(await failed.getText(), "Couldn\u2019t read this PDF");
    assert.equal(await driver.findElement(By.css('.text-window[data-oid="t_next"] .content')).getText(), "still here");
    await saveNote(driver);
    assert.deepEqual((noteJson(path).canvas?.objects ?? []).map((o) => o.id).sort(), ["p_gone", "t_next"]);
  });

  test("the harness page is of the application's own origin", async () => {
    const { driver } = app;
    await driver.get(harnessUrl(""));
    assert.match(await driver.getCurrentUrl(), /^tessarine:\/\/app\/editor\/harness\//);
    assert.deepEqual(await invokeFromPage(driver, "is_force_quit", {}), { ok: false });
  });

  test("a fold collapses by its toggle and opens by its mark; the group bar moves a selection; an arrow bends by its control point", async () => {
    const { driver } = app;
    const stroke = (id, x, y) => ({
      id,
      type: "drawing",
      x,
      y,
      z: 2,
      item: {
        kind: "stroke",
        points: [
          [0, 0],
          [40, 10],
          [80, 0],
        ],
        width: 3,
        color: "#23201c",
      },
    });
    const arrow = {
      id: "d_arrow",
      type: "drawing",
      x: 500,
      y: 400,
      z: 3,
      item: { kind: "arrow", tail: [0, 0], head: [150, 0], c1: [50, 0], c2: [100, 0], width: 2, color: "#23201c" },
    };
    await openNote(driver, (doc) =>
      withObjects(doc, [
        { id: "g_f", type: "group", x: 100, y: 100, z: 1, width: 300, min_height: 120, children: ["d_in"] },
        stroke("d_in", 140, 160),
        stroke("d_a", 500, 150),
        stroke("d_b", 620, 220),
        arrow,
      ]),
    );
    const objects = () => driver.executeScript("return window.__editor.note().doc.canvas.objects");
    await driver.findElement(By.css('.fold[data-oid="g_f"] .fold-toggle')).click();
    await driver.wait(until.elementLocated(By.css('.fold.collapsed[data-oid="g_f"] .fold-mark')), 3000);
    assert.equal((await driver.findElements(By.css('[data-oid="d_in"]'))).length, 0);
    await driver.findElement(By.css(".fold-mark")).click();
    await driver.wait(until.elementLocated(By.css('[data-oid="d_in"]')), 3000);
    assert.equal((await objects()).find((o) => o.id === "g_f").collapsed, false);

    // Two strokes selected by a marquee move together by the bar above them.
    const toClient = await worldToClient(driver);
    await dragWith(driver, [toClient(470, 120), toClient(600, 200), toClient(720, 250)]);
    const bar = await driver.wait(until.elementLocated(By.css(".sel-move")), 3000);
    const b = await bar.getRect();
    const bx = b.x + b.width / 2,
      by = b.y + b.height / 2;
    await dragWith(driver, [
      [bx, by],
      [bx + 10, by + 5],
      [bx + 40, by + 30],
    ]);
    const moved = await objects();
    assert.deepEqual(
      ["d_a", "d_b"].map((id) => {
        const o = moved.find((x) => x.id === id);
        return [o.x, o.y];
      }),
      [
        [540, 180],
        [660, 250],
      ],
    );

    // The arrow alone: its second control point follows the pointer.
    await pressKey(driver, "Escape");
    const [ax, ay] = toClient(575, 400);
    await driver
      .actions()
      .move({ x: Math.round(ax), y: Math.round(ay) })
      .click()
      .perform();
    await driver.wait(
      until.elementLocated(By.css('.draw-obj[data-oid="d_arrow"] .ctrl-handle[data-handle="c2"]')),
      3000,
    );
    // The handle is a group of the drawing's SVG; its box is read in the page.
    const [hx, hy] = await driver.executeScript(
      "const b = document.querySelector(arguments[0]).getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2]",
      '.draw-obj[data-oid="d_arrow"] .ctrl-handle[data-handle="c2"]',
    );
    await dragWith(driver, [
      [hx, hy],
      [hx, hy + 10],
      [hx, hy + 60],
    ]);
    const bent = (await objects()).find((o) => o.id === "d_arrow").item;
    assert.ok(Math.abs(bent.c2[0] - 100) <= 1 && Math.abs(bent.c2[1] - 60) <= 1, JSON.stringify(bent.c2));

    // The head is dragged by its hit box; the guide from it to c2 follows.
    const guides = '.draw-obj[data-oid="d_arrow"] .ctrl-line';
    assert.equal((await driver.findElements(By.css(guides))).length, 2);
    const end = await driver
      .findElement(By.css('.draw-obj[data-oid="d_arrow"] .shape-hit[data-handle="head"]'))
      .getRect();
    const [tx, ty] = toClient(500 + 190, 400 + 50);
    await dragWith(driver, [
      [end.x + end.width / 2, end.y + end.height / 2],
      [end.x + end.width / 2 + 10, end.y + end.height / 2],
      [tx, ty],
    ]);
    const moved2 = (await objects()).find((o) => o.id === "d_arrow");
    const near = (p, q) => Math.abs(p[0] - q[0]) <= 1 && Math.abs(p[1] - q[1]) <= 1;
    assert.ok(near(moved2.item.head, [190, 50]), JSON.stringify(moved2.item));
    assert.deepEqual([moved2.x, moved2.y, moved2.item.tail], [500, 400, [0, 0]]);
    assert.ok(near(moved2.item.c2, [100, 60]), JSON.stringify(moved2.item.c2));
    const line = await driver.findElements(By.css(guides));
    assert.deepEqual(
      await Promise.all(["x1", "y1"].map((k) => line[1].getAttribute(k).then(Number))),
      moved2.item.head,
    );
  });
});

/// Client coordinates of world points under the editor's present camera.
async function worldToClient(driver) {
  const r = await driver.findElement(By.css(".canvas-wrap")).getRect();
  const [a, b] = await driver.executeScript(
    "const [x, y] = arguments; const h = window.__editor.handle; return [h.point(x, y), h.point(x + 100, y)]",
    r.x,
    r.y,
  );
  const z = 100 / (b.x - a.x);
  return (wx, wy) => [r.x + (wx - a.x) * z, r.y + (wy - a.y) * z];
}

async function pressKey(driver, key) {
  const { Key } = await import("selenium-webdriver");
  await driver
    .actions()
    .sendKeys(key === "Escape" ? Key.ESCAPE : key)
    .perform();
}

// A 1200 × 600 PNG made with zlib alone, written to standard output.
const PNG_1200x600 = `
import struct, sys, zlib
w, h = 1200, 600
raw = b"".join(b"\\x00" + bytes([40, 120, 200]) * w for _ in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
sys.stdout.buffer.write(b"\\x89PNG\\r\\n\\x1a\\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
`;
