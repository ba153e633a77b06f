// A note with a three-page lecture PDF and ink, exported to PDF through
// File → Export from Home: the exported pages, rendered, show the slides'
// own text and the ink, as the note does.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import {
  By,
  clickFresh,
  clickText,
  existsSync,
  freshFolders,
  screenshot,
  startApp,
  tnInvoke,
  until,
  waitForAppFrame,
  writeSettings,
} from "./harness.mjs";
import { browsersOf, destText, makeNote, ok, openTab } from "./noteExports.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const slides = join(here, "..", "..", "tests", "fixtures", "export", "lecture", "slides.pdf");
/** The lecture pages' width on the canvas, in CSS pixels. */
const PAGE_WIDTH = 600;
const INK = { x: 20, y: 150, length: 560, width: 8 };

/** Every page of a PDF rendered at 72 dpi, as { w, h, rgb } pictures. */
function renderPages(pdf, folder, ...options) {
  mkdirSync(folder, { recursive: true });
  execFileSync("pdftoppm", [...options, pdf, join(folder, "p")]);
  return readdirSync(folder)
    .filter((name) => name.endsWith(".ppm"))
    .sort()
    .map((name) => {
      const data = readFileSync(join(folder, name));
      const fields = [];
      let at = 0;
      while (fields.length < 4) {
        while (/\s/.test(String.fromCharCode(data[at]))) at++;
        const start = at;
        while (!/\s/.test(String.fromCharCode(data[at]))) at++;
        fields.push(data.toString("latin1", start, at));
      }
      return { w: Number(fields[1]), h: Number(fields[2]), rgb: data.subarray(at + 1) };
    });
}

/** Pixels of the pictures that are dark (the slides' text) and that are red (the ink). */
function census(pictures) {
  let dark = 0;
  let red = 0;
  for (const { rgb } of pictures)
    for (let i = 0; i + 2 < rgb.length; i += 3) {
      const [r, g, b] = [rgb[i], rgb[i + 1], rgb[i + 2]];
      if (r + g + b < 330) dark++;
      if (r > 180 && g < 90 && b < 90) red++;
    }
  return { dark, red };
}

describe("a lecture note exported from the export dialog", () => {
  let app;
  let dirs;
  let out;
  let note;

  before(async () => {
    dirs = freshFolders();
    out = join(dirs.userProfile, "Exports");
    mkdirSync(out, { recursive: true });
    writeSettings(dirs, {
      last_export_dir: out,
      export_defaults: { page_numbers: false, title_headers: false, export_date: false, geometry_block: false },
    });
    const parent = join(dirs.userProfile, "Study");
    mkdirSync(parent, { recursive: true });
    const nb = ok(tnInvoke(dirs, "create_notebook", { parent, name: "Physics" }), "create_notebook");
    const deck = {
      id: "deck",
      type: "pdf",
      x: 0,
      y: 0,
      z: 0,
      media: "media/slides.pdf",
      pages: [1, 2, 3],
      aspects: [0.7067, 0.7067, 0.7067],
      layout: "vertical",
      pageWidth: PAGE_WIDTH,
    };
    const ink = {
      id: "ink",
      type: "drawing",
      x: INK.x,
      y: INK.y,
      z: 1,
      item: {
        kind: "stroke",
        points: [
          [0, 0],
          [INK.length, 0],
        ],
        width: INK.width,
        color: "#ff0000",
      },
    };
    note = makeNote(dirs, nb, "Slides", [deck, ink], { "media/slides.pdf": readFileSync(slides) });
    ok(tnInvoke(dirs, "add_to_home", { paths: [nb], makeNotebook: false }), "add_to_home");
    app = await startApp({ folders: dirs });
    const { driver } = app;
    await waitForAppFrame(driver);
    await clickFresh(driver, `[data-tile-path="${nb}"]`, 15000);
    await clickFresh(driver, `.nl-row[data-path="${note}"]`, 20000);
    await driver.wait(until.elementLocated(By.css(".nb-canvas .pdf-obj")), 20000);
  });
  after(async () => {
    await app?.stop();
  });

  test("the exported pages show the slides' text with the ink over them", async () => {
    const { driver } = app;
    await openTab(driver, "File");
    await driver.findElement(By.css('[data-command="export"]')).click();
    await clickText(driver, ".export-card", "PDF");
    // The dialog starts the print browser while the user picks the options,
    // so the export finds it running.
    await driver.wait(() => browsersOf(dirs).length > 0, 60000, "no print browser started with the dialog");
    const file = join(out, "Slides.pdf");
    assert.equal(await destText(driver), file);
    await clickText(driver, ".modal .btn.primary", "Export");
    await driver.wait(() => existsSync(file), 90000);
    await screenshot(driver, "export-look");

    // The slides as poppler draws them at their width on the canvas (CSS
    // pixels × 0.75 at 72 dpi), against the export at 72 dpi, where the
    // pages may be drawn larger to fill the sheet's width.
    const expected = census(
      renderPages(slides, join(dirs.root, "slides"), "-scale-to-x", String(PAGE_WIDTH * 0.75), "-scale-to-y", "-1"),
    );
    const exported = census(renderPages(file, join(dirs.root, "exported"), "-r", "72"));
    const inkPixels = INK.length * 0.75 * INK.width * 0.75;
    const said = `slides ${expected.dark} dark pixels; export ${exported.dark} dark, ${exported.red} red`;
    assert.ok(expected.dark > 2000, said);
    assert.ok(exported.dark > 0.8 * expected.dark && exported.dark < 2 * expected.dark, said);
    assert.ok(exported.red > 0.7 * inkPixels, said);
  });
});
