// Exports from a notebook, end to end from Home: several notes ticked in the
// note list's selection mode go into one file in the list's order, and a
// slow export shows in the activity indicator with its progress and Cancel,
// which stops it and leaves no file behind.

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
import { destText, makeNote, ok, openTab, textObject } from "./noteExports.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const slides = join(here, "..", "..", "tests", "fixtures", "export", "lecture", "slides.pdf");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/** Pages of the lecture PDF the slow note shows: enough to take many seconds to export. */
const LECTURE_PAGES = 1200;
/** Pages of the shorter deck: an export that runs a few seconds, then finishes. */
const DECK_PAGES = 600;

/** A notebook "Biology" on Home with three short notes and a lecture of many PDF pages. */
function makeNotebook(dirs) {
  const parent = join(dirs.userProfile, "Study");
  mkdirSync(parent, { recursive: true });
  const nb = ok(tnInvoke(dirs, "create_notebook", { parent, name: "Biology" }), "create_notebook");
  const notes = {};
  for (const [title, text] of [
    ["Cells", "Cells are the units of life"],
    ["Energy", "Mitochondria produce energy"],
    ["Genes", "Genes are read into proteins"],
  ])
    notes[title] = makeNote(dirs, nb, title, [textObject("t1", text)]);
  const deck = (pages) => {
    const pdf = join(dirs.root, `lecture-${pages}.pdf`);
    execFileSync("qpdf", ["--empty", "--pages", ...Array(pages / 3).fill(slides), "--", pdf]);
    const object = {
      id: "deck",
      type: "pdf",
      x: 0,
      y: 120,
      z: 0,
      media: "media/lecture.pdf",
      pages: Array.from({ length: pages }, (_, i) => i + 1),
      aspects: Array(pages).fill(0.7067),
      layout: "vertical",
      pageWidth: 600,
    };
    return [object, { "media/lecture.pdf": readFileSync(pdf) }];
  };
  for (const [title, pages] of [
    ["Lecture", LECTURE_PAGES],
    ["Slides", DECK_PAGES],
  ]) {
    const [object, media] = deck(pages);
    notes[title] = makeNote(dirs, nb, title, [textObject("t1", "Week 3 lecture"), object], media);
  }
  ok(tnInvoke(dirs, "add_to_home", { paths: [nb], makeNotebook: false }), "add_to_home");
  return { nb, notes };
}

const barText = (driver) =>
  driver.executeScript("return document.querySelector('.export-selection-bar span')?.textContent ?? null");

/** Presses a row's checkbox and lets go on it: one note ticked or unticked. */
async function tick(driver, path) {
  const box = await driver.findElement(By.css(`.nl-row[data-path="${path}"] .nl-tick`));
  await driver.actions().move({ origin: box }).press().release().perform();
}

/** The rows of the activity indicator's pop-up, opened when it is closed. */
async function activityRows(driver) {
  if ((await driver.findElements(By.css(".activity-pop"))).length === 0)
    await driver.wait(until.elementLocated(By.css(".activity-btn")), 10000).then((b) => b.click());
  await driver.wait(until.elementLocated(By.css(".activity-pop")), 5000);
  return driver.executeScript(`return [...document.querySelectorAll(".activity-row")].map((r) => ({
    title: r.querySelector(".activity-title")?.textContent,
    state: r.dataset.state,
    text: r.querySelector(".activity-state")?.textContent,
    cancel: !!r.querySelector('button[aria-label="Cancel"]'),
  }))`);
}

/** Waits until the pop-up holds an entry titled `title` in `state` whose other fields match `want`. */
async function waitForEntry(driver, title, state, want = {}) {
  await driver.wait(async () => {
    const rows = await activityRows(driver);
    return rows.some(
      (r) => r.title === title && r.state === state && Object.entries(want).every(([k, v]) => r[k] === v),
    );
  }, 30000);
}

/**
 * Whether the indicator's ring turns: two looks at its rotation 250 ms apart
 * differ. Null when no indicator shows.
 */
function ringTurning(driver) {
  return driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    const turn = () => { const r = document.querySelector(".activity-ring"); return r ? getComputedStyle(r).transform : null; };
    const first = turn();
    setTimeout(() => { const second = turn(); done(first === null || second === null ? null : first !== second); }, 250);`);
}

/** Within 2 s of the work's end the indicator stands still (it is shown: its pop-up is open). */
async function settlesStill(driver) {
  await driver.wait(async () => (await ringTurning(driver)) === false, 2000, "the ring still turns");
}

/** Presses Cancel on the running entry, waits for it to end cancelled, and lists the folder. */
async function cancelEntry(driver, title, folder) {
  await driver.findElement(By.css('.activity-row[data-state="running"] button[aria-label="Cancel"]')).click();
  await waitForEntry(driver, title, "done", { text: "Cancelled", cancel: false });
  await settlesStill(driver);
  await sleep(500);
  return readdirSync(folder).sort();
}

/** Opens the note at `path` and exports it as a PDF through "Export note" to `file`. */
async function exportPdf(driver, path, file) {
  await driver.executeScript("document.activeElement?.blur()");
  // The list may still be redrawing after the previous export's activity
  // changed: a row replaced under the click is looked up again.
  await clickFresh(driver, `.nl-row[data-path="${path}"]`, 10000);
  await driver.wait(until.elementLocated(By.css(".nb-canvas .pdf-obj")), 20000);
  await openTab(driver, "File");
  await driver.findElement(By.css('[data-command="export"]')).click();
  await clickText(driver, ".export-card", "PDF");
  assert.equal(await destText(driver), file);
  await clickText(driver, ".modal .btn.primary", "Export");
}

describe("exports from a notebook", () => {
  let app;
  let book;
  let out;

  before(async () => {
    const dirs = freshFolders();
    out = join(dirs.userProfile, "Exports");
    mkdirSync(out, { recursive: true });
    // The folder chosen last time is where the dialog proposes to write.
    writeSettings(dirs, { last_export_dir: out });
    book = makeNotebook(dirs);
    app = await startApp({ folders: dirs });
    const { driver } = app;
    await waitForAppFrame(driver);
    await driver.wait(until.elementLocated(By.css(`[data-tile-path="${book.nb}"]`)), 15000).then((t) => t.click());
    await driver.wait(until.elementLocated(By.css(".notebook .nl-row")), 20000);
  });
  after(async () => {
    await app?.stop();
  });

  test("notes ticked in the note list's selection mode export into one file, in the list's order", async () => {
    const { driver } = app;
    await openTab(driver, "File");
    await driver.findElement(By.css('[data-command="export-multiple"]')).click();
    await driver.wait(async () => (await barText(driver)) === "5 / 5 selected", 5000);
    await tick(driver, book.notes.Lecture);
    await driver.wait(async () => (await barText(driver)) === "4 / 5 selected", 5000);
    await clickText(driver, ".export-selection-bar .btn", "None");
    await driver.wait(async () => (await barText(driver)) === "0 / 5 selected", 5000);
    assert.equal(await driver.findElement(By.css(".export-selection-bar .btn.primary")).isEnabled(), false);
    await clickText(driver, ".export-selection-bar .btn", "All");
    await tick(driver, book.notes.Lecture);
    await tick(driver, book.notes.Slides);
    await driver.wait(async () => (await barText(driver)) === "3 / 5 selected", 5000);
    await clickText(driver, ".export-selection-bar .btn", "Export selected…");

    const title = await driver.wait(until.elementLocated(By.css(".modal h2, .modal .modal-title")), 5000);
    assert.equal(await title.getText(), "Export 3 notes");
    await clickText(driver, ".export-card", "Markdown");
    assert.equal(await destText(driver), join(out, "Biology.md"));
    await screenshot(driver, "export-several");
    await clickText(driver, ".modal .btn.primary", "Export");
    const file = join(out, "Biology.md");
    await driver.wait(() => existsSync(file), 20000);
    await sleep(300);
    const md = readFileSync(file, "utf8");
    const at = ["units of life", "Mitochondria produce energy", "read into proteins"].map((t) => md.indexOf(t));
    assert.ok(
      at.every((i, k) => i >= 0 && (k === 0 || i > at[k - 1])),
      md,
    );
    assert.ok(!md.includes("Week 3 lecture"), md);
    // The selection mode ended with the export.
    assert.equal(await barText(driver), null);
    assert.deepEqual(readdirSync(out), ["Biology.md"]);
  });

  test("a slow export shows its progress and Cancel in the activity indicator; Cancel leaves no file", async () => {
    const { driver } = app;
    // Two notes as separate PDF files: the short one first, then the long lecture.
    await openTab(driver, "File");
    await driver.findElement(By.css('[data-command="export-multiple"]')).click();
    await driver.wait(async () => (await barText(driver)) === "5 / 5 selected", 5000);
    await clickText(driver, ".export-selection-bar .btn", "None");
    await tick(driver, book.notes.Cells);
    await tick(driver, book.notes.Lecture);
    await driver.wait(async () => (await barText(driver)) === "2 / 5 selected", 5000);
    await clickText(driver, ".export-selection-bar .btn", "Export selected…");
    await clickText(driver, ".export-card", "PDF");
    const separate = await driver.wait(
      until.elementLocated(By.xpath("//label[contains(., 'Separate files, one per note')]/input")),
      5000,
    );
    if (!(await separate.isSelected())) await separate.click();
    assert.equal(await destText(driver), out);
    await clickText(driver, ".modal .btn.primary", "Export");

    await waitForEntry(driver, "Export · 2 notes", "running", { text: "1 / 2", cancel: true });
    // The ring shows the half done.
    const ring = await driver.executeScript(
      "const c = document.querySelector('.activity-btn circle'); return [c.closest('svg').dataset.ring, c.getAttribute('stroke-dasharray')]",
    );
    assert.deepEqual(ring, ["arc", "50 50"]);
    assert.equal(await driver.findElement(By.css(".activity-btn .activity-percent")).getText(), "50%");
    await screenshot(driver, "export-progress");
    // The short note was written; nothing of the lecture is left.
    assert.deepEqual(await cancelEntry(driver, "Export · 2 notes", out), ["Biology.md", "Cells.pdf"]);

    // One note through "Export note": the entry runs with Cancel, and a cancel leaves nothing.
    await exportPdf(driver, book.notes.Lecture, join(out, "Lecture.pdf"));
    await waitForEntry(driver, "Export · Lecture", "running", { text: "Working…", cancel: true });
    // Without a figure the ring turns while the work runs.
    assert.equal(await ringTurning(driver), true);
    assert.deepEqual(await cancelEntry(driver, "Export · Lecture", out), ["Biology.md", "Cells.pdf"]);
  });

  test("an export that finishes leaves the indicator still, with its finished mark", async () => {
    const { driver } = app;
    await exportPdf(driver, book.notes.Slides, join(out, "Slides.pdf"));
    await waitForEntry(driver, "Export · Slides", "running", { text: "Working…" });
    assert.equal(await ringTurning(driver), true);
    await waitForEntry(driver, "Export · Slides", "done");
    await settlesStill(driver);
    assert.ok(existsSync(join(out, "Slides.pdf")));
    await driver.findElement(By.css(".activity-btn")).click();
    await driver.wait(async () => (await driver.findElements(By.css(".activity-pop"))).length === 0, 5000);
    // Closed, a finished export that ran for seconds keeps its still ring and mark until seen; seen, it goes.
    const shown = await driver.executeScript(
      "const r = document.querySelector('.activity-ring'); return r ? [r.dataset.ring, document.querySelector('.activity-mark')?.dataset.mark ?? null] : null",
    );
    assert.ok(shown === null || (shown[0] === "still" && shown[1] === null), JSON.stringify(shown));
  });
});
