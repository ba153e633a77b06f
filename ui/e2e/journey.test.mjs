// A student's first hour, through the real interface only, from an empty
// profile: the welcome tour, a new notebook (the GTK folder chooser answered
// as a person would), a note with bold text, math and non-Latin letters, pen
// strokes, a picture and a lecture PDF through Media, Ctrl+S, a restart, the
// Continue card, a search for a word inside the PDF, both exports through
// the export dialog (the files checked), and the page's text read against
// its paper in all three themes.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Key } from "selenium-webdriver";
import { By, clickText, screenshot, startApp, until, waitForAppFrame } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const fixtures = join(here, "..", "..", "tests", "fixtures");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The visible top-level windows of the X server. */
function windows() {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "."], { encoding: "utf8" });
  return new Set(found.stdout.split("\n").filter(Boolean));
}

/**
 * Answers the GTK file chooser that `open` brings up, as a person would: the
 * location field (Ctrl+L), the full path typed, Enter.
 */
async function answerChooser(open, path) {
  const before = windows();
  await open();
  let dialog = null;
  for (let i = 0; i < 100 && !dialog; i++) {
    await sleep(150);
    dialog = [...windows()].find((w) => !before.has(w)) ?? null;
  }
  assert.ok(dialog, "the file chooser opened");
  await sleep(400);
  // Keys reach the chooser once a pointer press has gone into it.
  execFileSync("xdotool", ["mousemove", "--window", dialog, "100", "100", "click", "1"], { timeout: 5000 });
  await sleep(300);
  execFileSync("xdotool", ["key", "ctrl+l"], { timeout: 5000 });
  await sleep(300);
  execFileSync("xdotool", ["type", "--delay", "15", path], { timeout: 20000 });
  await sleep(300);
  execFileSync("xdotool", ["key", "Return"], { timeout: 5000 });
  for (let i = 0; i < 20 && windows().has(dialog); i++) await sleep(150);
  // A folder chooser may first go into the typed folder; Enter again chooses it.
  const name = spawnSync("xdotool", ["getwindowname", dialog], { encoding: "utf8" }).stdout.trim();
  const focused = spawnSync("xdotool", ["getwindowfocus", "getwindowname"], { encoding: "utf8" }).stdout.trim();
  assert.ok(!windows().has(dialog), `the file chooser "${name}" took the path (focus on "${focused}")`);
}

function listing(folder) {
  return readdirSync(folder, { recursive: true }).join(", ");
}

async function click(driver, css) {
  const el = await driver.wait(until.elementLocated(By.css(css)), 15000);
  await driver.wait(until.elementIsVisible(el), 5000);
  await el.click();
  return el;
}

async function ctrl(driver, key) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

async function openTab(driver, tab) {
  const el = await driver.findElement(By.css(`.rb-tab[data-tab="${tab}"]`));
  if ((await el.getAttribute("aria-selected")) !== "true") await el.click();
  await driver.wait(until.elementLocated(By.css(`.rb-section[data-tab="${tab}"]`)), 5000);
}

async function savedNote(driver) {
  await ctrl(driver, "s");
  await driver.wait(
    async () =>
      (await driver.executeScript("return document.querySelector('.save-status')?.textContent ?? ''")) === "Saved",
    15000,
  );
}

/** WCAG contrast of two "rgb(r, g, b)" colours. */
function contrast(a, b) {
  const lum = (css) => {
    const [r, g, bl] = css
      .match(/[\d.]+/g)
      .slice(0, 3)
      .map(Number);
    const ch = (v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * ch(r) + 0.7152 * ch(g) + 0.0722 * ch(bl);
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

describe("a student's journey", () => {
  let app;
  let work;
  let notePath;
  const words = "Mitochondria produce energy Grüße Δσ 微积分";

  before(async () => {
    app = await startApp();
    work = join(app.dirs.userProfile, "Study");
    mkdirSync(work, { recursive: true });
    copyFileSync(join(fixtures, "markdown", "import", "pixel.png"), join(app.dirs.userProfile, "cell.png"));
    copyFileSync(join(fixtures, "export", "lecture", "slides.pdf"), join(app.dirs.userProfile, "lecture.pdf"));
  });
  after(async () => {
    await app?.stop();
  });

  test("a first start shows the welcome tour; Skip ends it for good", async () => {
    const { driver } = app;
    await waitForAppFrame(driver);
    await driver.wait(until.elementLocated(By.css(".tour-card")), 15000);
    assert.equal(await driver.executeScript("return document.documentElement.dataset.tourAt"), "home-blank");
    await clickText(driver, ".tour-card button", "Next");
    await driver.wait(
      async () => (await driver.executeScript("return document.documentElement.dataset.tourAt")) === "home-add",
      5000,
    );
    await clickText(driver, ".tour-card button", "Skip tour");
    const settings = join(app.dirs.appData, "Tessarine", "settings.json");
    await driver.wait(
      () => existsSync(settings) && JSON.parse(readFileSync(settings, "utf8")).welcome_dismissed,
      10000,
    );
    assert.equal((await driver.findElements(By.css(".tour-card"))).length, 0);
  });

  test("a new notebook, a note with text, math, ink, a picture and a PDF, saved", async () => {
    const { driver } = app;
    await answerChooser(async () => {
      await click(driver, ".home-add");
      await clickText(driver, ".menu-item", "New notebook…");
    }, work);
    const name = await driver.wait(until.elementLocated(By.css(".prompt-field input")), 10000);
    await driver.wait(async () =>
      driver.executeScript("return document.activeElement?.closest('.prompt-field') != null"),
    );
    await ctrl(driver, "a");
    await driver.actions().sendKeys("Biology").perform();
    await driver.wait(async () => (await name.getAttribute("value")) === "Biology", 5000);
    await clickText(driver, ".modal .btn.primary", "Create");
    await driver.wait(until.elementLocated(By.css(".notebook")), 15000);
    await click(driver, ".nb-empty .btn.primary");
    const wrap = await driver.wait(until.elementLocated(By.css(".canvas-wrap")), 15000);

    // Text: a double press on the page places a text window.
    const box = await wrap.getRect();
    await driver
      .actions()
      .move({ origin: wrap, x: Math.round(-box.width / 2 + 120), y: Math.round(-box.height / 2 + 80) })
      .doubleClick()
      .perform();
    const content = await driver.wait(until.elementLocated(By.css(".text-window .content")), 10000);
    await driver.wait(async () => driver.executeScript("return document.activeElement?.closest('.content') != null"));
    await content.sendKeys("Mitochondria ");
    await ctrl(driver, "b");
    await content.sendKeys("produce");
    await ctrl(driver, "b");
    await content.sendKeys(" energy Grüße Δσ 微积分 ");
    await ctrl(driver, "m");
    await driver.wait(until.elementLocated(By.css(".math-pop")), 10000);
    await driver.wait(
      async () => driver.executeScript("return document.activeElement?.tagName === 'MATH-FIELD'"),
      10000,
    );
    await sleep(300);
    await driver.actions().sendKeys("x^2").perform();
    await clickText(driver, ".math-pop-actions button", "Done (Enter)");
    const text = await content.getText();
    assert.ok(text.includes(words), `typed text: ${text}`);
    assert.equal(
      await driver.executeScript("return document.querySelector('.text-window .content b')?.textContent"),
      "produce",
    );
    assert.ok((await driver.findElements(By.css(".text-window .content .tn-math"))).length === 1);

    // Ink with the default pen.
    await openTab(driver, "Draw");
    await click(driver, '[data-tool="pen"]');
    const start = { x: Math.round(-box.width / 2 + 120), y: Math.round(-box.height / 2 + 220) };
    let chain = driver
      .actions()
      .move({ origin: wrap, ...start })
      .press();
    for (let i = 1; i <= 8; i++) chain = chain.move({ origin: wrap, x: start.x + i * 25, y: start.y + (i % 2) * 12 });
    await chain.release().perform();
    await driver.wait(until.elementLocated(By.css(".draw-obj")), 10000);
    await click(driver, '[data-tool="select"]');

    // A picture and the lecture PDF through Media.
    await openTab(driver, "Edit");
    await answerChooser(
      async () => {
        await clickText(driver, ".media-menu .rb-btn", "▣ Media");
        await clickText(driver, ".media-items button", "Image");
      },
      join(app.dirs.userProfile, "cell.png"),
    );
    await driver.wait(until.elementLocated(By.css(".img-obj, [data-oid] img")), 15000);
    await answerChooser(
      async () => {
        await clickText(driver, ".media-menu .rb-btn", "▣ Media");
        await clickText(driver, ".media-items button", "Pdf");
      },
      join(app.dirs.userProfile, "lecture.pdf"),
    );
    await driver.wait(until.elementLocated(By.css(".pdf-obj")), 15000);

    await savedNote(driver);
    const notes = readdirSync(join(work, "Biology")).filter((f) => f.endsWith(".note"));
    assert.equal(notes.length, 1, `the note in the chosen folder: ${listing(app.dirs.userProfile)}`);
    notePath = join(work, "Biology", notes[0]);
    const doc = JSON.parse(execFileSync("unzip", ["-p", notePath, "note.json"], { encoding: "utf8" }));
    const kinds = doc.canvas.objects.map((o) => o.type).sort();
    assert.deepEqual(kinds, ["drawing", "image", "pdf", "text"]);
  });

  test("after a restart the Continue card reopens the note; search finds a word inside the PDF", async () => {
    await app.stop({ keepFolders: true });
    app = await startApp({ folders: app.dirs });
    const { driver } = app;
    await waitForAppFrame(driver);
    await click(driver, ".home-continue-main");
    await driver.wait(until.elementLocated(By.css(".text-window .content .tn-math")), 20000);
    assert.ok((await driver.findElement(By.css(".text-window .content")).getText()).includes(words));

    await click(driver, ".nb-home");
    await click(driver, ".home-search");
    const field = await driver.wait(until.elementLocated(By.css(".home-search-field")), 10000);
    // The PDF's words are indexed in the background after the restart.
    let hit = null;
    for (let i = 0; i < 30 && !hit; i++) {
      await field.clear();
      await field.sendKeys("membranes");
      await sleep(800);
      hit = (await driver.findElements(By.css(".home-search-hit")))[0] ?? null;
    }
    assert.ok(hit, "the word inside the PDF is found");
    await hit.click();
    await driver.wait(until.elementLocated(By.css(".notebook .pdf-obj")), 15000);
  });

  test("the export dialog writes a PDF and a Markdown file that hold the note", async () => {
    const { driver } = app;
    const out = join(app.dirs.userProfile, "exports");
    mkdirSync(out, { recursive: true });
    for (const [format, file] of [
      ["PDF", "cells.pdf"],
      ["Markdown", "cells.md"],
    ]) {
      await openTab(driver, "File");
      await click(driver, '[data-command="export"]');
      await clickText(driver, ".export-card", format);
      assert.equal(
        await driver.executeScript("return document.querySelector('.export-card.selected')?.textContent"),
        format,
      );
      // The dialog adds the format's extension to the name given.
      await answerChooser(() => clickText(driver, ".export-field .btn", "Change…"), join(out, "cells"));
      await clickText(driver, ".modal .btn.primary", "Export");
      await driver
        .wait(() => existsSync(join(out, file)), 30000)
        .catch(() => assert.fail(`${file} written: ${listing(app.dirs.userProfile)}`));
    }
    await sleep(1000);
    const pdfText = execFileSync("pdftotext", [join(out, "cells.pdf"), "-"], { encoding: "utf8" });
    assert.ok(pdfText.includes("Mitochondria") && pdfText.includes("produce"), pdfText);
    const markdown = readFileSync(join(out, "cells.md"), "utf8");
    assert.ok(markdown.includes("**produce**") && /\$x\^\{?2\}?\$/.test(markdown), markdown);
    assert.ok(markdown.includes("Grüße Δσ 微积分"), markdown);
    // Letters outside the standard PDF fonts are printed with an embedded font.
    // Chinese may break between any two letters, so the words are looked for
    // in the printed order with the line ends taken out.
    const printed = execFileSync("pdftotext", ["-raw", join(out, "cells.pdf"), "-"], { encoding: "utf8" }).replace(
      /\s+/g,
      "",
    );
    for (const ch of ["Grüße", "Δσ", "微积分"])
      assert.ok(printed.includes(ch), `"${ch}" in the exported PDF: ${printed}`);
    const fonts = execFileSync("pdffonts", [join(out, "cells.pdf")], { encoding: "utf8" });
    assert.match(fonts, /\+\S+\s.*\syes\s/, fonts);
  });

  test("the text reads against its paper in every theme, and the default ink shows on the dark page", async () => {
    const { driver } = app;
    await openTab(driver, "View");
    await click(driver, ".zoom-chip.zoom-fit");
    for (const theme of ["bright", "mix", "dark"]) {
      await click(
        driver,
        `.rb-section[data-tab="View"] button[title="${
          { bright: "Bright theme", mix: "Dark interface, bright page", dark: "Dark theme" }[theme]
        }"]`,
      );
      await driver.wait(
        async () => (await driver.executeScript("return document.documentElement.dataset.theme")) === theme,
      );
      await sleep(300);
      const colours = await driver.executeScript(`
        const text = document.querySelector(".text-window .content");
        const paper = getComputedStyle(document.querySelector(".canvas-wrap")).backgroundColor;
        const ink = document.querySelector(".draw-obj svg");
        return { text: getComputedStyle(text).color, paper, ink: getComputedStyle(ink).color };`);
      const ratio = contrast(colours.text, colours.paper);
      assert.ok(ratio >= 4.5, `${theme}: text ${colours.text} on paper ${colours.paper} is ${ratio.toFixed(2)}:1`);
      const inkRatio = contrast(colours.ink, colours.paper);
      assert.ok(inkRatio >= 3, `${theme}: ink ${colours.ink} on paper ${colours.paper} is ${inkRatio.toFixed(2)}:1`);
      await screenshot(driver, `journey-${theme}`);
    }
  });
});
