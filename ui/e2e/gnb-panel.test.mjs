// The AI notebook panel end to end, from Home, against the fixture of the
// AI notebook web app (notebook.test, served by chatSites.mjs): a question
// about the selection goes to the course's notebook, its answer onto the
// note and its citation to the PDF on the note; an Audio Overview is made,
// downloaded and placed on the note, also across a restart; a question the
// page will not send fails plainly, logged, with the note untouched.
// Needs the end-to-end build (fixture hosts, proxy and test certificate).

import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { ok, openNoteFromHome } from "./chatNote.mjs";
import { eventually, notebookPageRuns, startChatSites } from "./chatSites.mjs";
import {
  By,
  freshFolders,
  invokeFromPage,
  startApp,
  tnInvoke,
  until,
  waitForAppFrame,
  writeSettings,
} from "./harness.mjs";

const NOTEBOOK = "notebook.test";

const noteJson = (path) => JSON.parse(execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" }));
const objectsOf = (doc) => doc.canvas?.objects ?? doc.objects ?? [];

/** The notebook "Physics" on Home with the note "Lecture 3": a text window and a PDF. */
function physics() {
  const dirs = freshFolders();
  writeSettings(dirs, { autosave: false });
  const book = join(dirs.userProfile, "Physics");
  mkdirSync(book, { recursive: true });
  ok(tnInvoke(dirs, "add_to_home", { paths: [book], makeNotebook: true }), "add_to_home");
  const note = ok(tnInvoke(dirs, "create_note", { notebookPath: book }), "create_note").path;
  const path = ok(tnInvoke(dirs, "rename_note", { path: note, newTitle: "Lecture 3" }), "rename_note");
  const pdf = join(dirs.root, "Lecture 3.pdf");
  writeFileSync(
    pdf,
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj 2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj 3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n",
  );
  const media = ok(tnInvoke(dirs, "media_import", { path: pdf }), "media_import");
  const loaded = ok(tnInvoke(dirs, "load_note", { path }), "load_note");
  const objects = [
    {
      id: "t_1",
      type: "text",
      x: 120,
      y: 120,
      z: 1,
      width: 320,
      blocks: [{ kind: "p", runs: [{ text: "Momentum p = m v is conserved", size: 20 }] }],
    },
    {
      id: "p_1",
      type: "pdf",
      x: 120,
      y: 300,
      z: 2,
      media: media.key,
      pages: [0],
      aspects: [842 / 595],
      layout: "vertical",
      pageWidth: 300,
    },
  ];
  const doc = { ...loaded.doc, canvas: { ...loaded.doc.canvas, objects } };
  const payload = {
    ...loaded,
    doc,
    media: { ...(loaded.media ?? {}), [media.key]: { mime: media.mime, size: media.size } },
  };
  ok(tnInvoke(dirs, "save_note_info", { payload }), "save_note_info");
  return { dirs, book, note: path, pdfKey: media.key };
}

const statusText = (driver) =>
  driver.executeScript("return document.querySelector('.side-panel .ask-status')?.textContent ?? ''");

async function waitStatus(driver, text, ms = 30000) {
  await driver.wait(async () => (await statusText(driver)) === text, ms, `the status "${text}"`);
}

async function clickPanel(driver, label) {
  const el = await driver.wait(
    until.elementLocated(By.xpath(`//div[contains(@class,'gnb-panel')]//button[normalize-space(text())='${label}']`)),
    10000,
    `the panel's ${label}`,
  );
  await driver.wait(until.elementIsEnabled(el), 20000);
  await el.click();
}

/** Opens the app on Home, then the notebook and its note, then the Gemini Notebook panel from the Study menu. */
async function openPanel(sites, setup, { linked = false } = {}) {
  const app = await startApp({ folders: setup.dirs });
  try {
    const { driver } = app;
    await openNoteFromHome(driver, setup.book, setup.note);
    await driver.findElement(By.css(".nb-study")).click();
    await driver.wait(until.elementLocated(By.css('.study-menu [data-key="N"]')), 5000).click();
    await driver.wait(until.elementLocated(By.css(".side-panel .gnb-panel")), 10000, "the AI notebook panel");
    await eventually(() => sites.requests.find((r) => r.host === NOTEBOOK && r.path === "/"));
    if (!linked) {
      // The student opens the course's notebook in the pane and links it.
      ok(await invokeFromPage(driver, "gnb_go", { url: `https://${NOTEBOOK}/notebook/phys1` }), "gnb_go");
      await notebookPageRuns(sites, "phys1");
      await eventually(async () => (await invokeFromPage(driver, "gnb_state", {})).ok?.id === "phys1");
      const link = await driver.wait(until.elementLocated(By.css(".side-panel .nb-link")), 10000, "the link button");
      assert.equal(await link.getText(), "Link to Physics");
      await link.click();
      await waitStatus(driver, "Linked “Physics notebook”.");
    }
    return app;
  } catch (e) {
    // The test's own cleanup comes after this returns: end the instance and
    // free the sites' port for the next test.
    await app.stop();
    await sites.stop();
    throw e;
  }
}

async function selectNoteText(driver) {
  await driver.executeScript(`
    const el = [...document.querySelectorAll('.text-window *')].find((e) => e.childElementCount === 0 && e.textContent.includes('Momentum'));
    const r = document.createRange();
    r.selectNodeContents(el);
    getSelection().removeAllRanges();
    getSelection().addRange(r);`);
  await new Promise((r) => setTimeout(r, 200));
}

test("Explain asks the course's notebook about the selection; To note and Show source use its answer; the context menu asks too", async () => {
  const sites = await startChatSites();
  const setup = physics();
  const app = await openPanel(sites, setup);
  try {
    const { driver } = app;
    await clickPanel(driver, "Add notes");
    await waitStatus(driver, "1 sent", 60000);
    const upload = await eventually(() => sites.reports.find((r) => r.host === NOTEBOOK && r.event === "upload"));
    assert.deepEqual(
      upload.files.map((f) => f.name),
      ["Physics - Lecture 3.pdf"],
    );
    // The answer will cite the PDF that is on the note.
    sites.options.gnb.cited = `Physics - ${setup.pdfKey.slice("media/".length)}`;
    await selectNoteText(driver);
    await clickPanel(driver, "Explain");
    const words = await driver.wait(until.elementLocated(By.css(".gnb-words")), 5000);
    await words.sendKeys("why", Key.ENTER);
    const question = await eventually(() => sites.reports.find((r) => r.host === NOTEBOOK && r.event === "question"));
    assert.ok(question.text.startsWith('You are helping a student with their course "Physics".'), question.text);
    assert.match(question.text, /They are looking at:\nMomentum p = m v is conserved/);
    assert.match(question.text, /In their words: why/);
    await waitStatus(driver, "Answered. To note puts it on the page.", 60000);

    await clickPanel(driver, "To note");
    await waitStatus(driver, "Put on the page.");
    await driver.wait(
      () => driver.executeScript("return document.querySelectorAll('.text-window').length === 2"),
      10000,
    );
    await driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform();
    await driver.wait(() => {
      const texts = objectsOf(noteJson(setup.note)).filter((o) => o.type === "text");
      return texts.some((t) => JSON.stringify(t.blocks).includes("is conserved in every collision"));
    }, 15000);

    await clickPanel(driver, "More");
    await clickPanel(driver, "Show source");
    await waitStatus(driver, "Showing that PDF.", 30000);

    // The note's context menu hands the selection to the panel, which asks about it.
    await selectNoteText(driver);
    const canvas = await driver.findElement(By.css(".canvas-wrap"));
    await driver.actions().move({ origin: canvas, x: 200, y: 200 }).contextClick().perform();
    await driver
      .wait(
        until.elementLocated(By.xpath("//button[contains(@class,'menu-item')][.//span[text()='Learn this method']]")),
        5000,
      )
      .click();
    const method = await eventually(
      () => sites.reports.filter((r) => r.host === NOTEBOOK && r.event === "question")[1],
    );
    assert.match(method.text, /They are looking at:\nMomentum p = m v is conserved/);
    assert.match(method.text, /They want to learn the method behind it\./);
    await waitStatus(driver, "Answered. To note puts it on the page.", 60000);
  } finally {
    await app.stop();
    await sites.stop();
  }
});

test("Listen and Make put the finished overview on the note, also after a restart during generation", async () => {
  const sites = await startChatSites();
  sites.options.gnb.readyAfterMs = 600000;
  const setup = physics();
  let app = await openPanel(sites, setup);
  try {
    let { driver } = app;
    await clickPanel(driver, "Listen");
    await driver.wait(
      until.elementLocated(By.css("[aria-label='Audio Overview options']")),
      30000,
      "the options sheet",
    );
    await clickPanel(driver, "Make");
    await waitStatus(driver, "Audio Overview is generating. It is added to the note when it is done.", 30000);
    await eventually(() => sites.options.gnb.overviews.length === 1);
    const jobs = await driver.executeScript("return localStorage.getItem('tn.gnb.podcasts')");
    assert.equal(JSON.parse(jobs).length, 1, jobs);

    // The program closes while the overview is generating; it is ready by the next start.
    await app.stop({ keepFolders: true });
    sites.options.gnb.readyAfterMs = 0;
    app = await startApp({ folders: setup.dirs });
    driver = app.driver;
    await waitForAppFrame(driver);
    // The resumed job opens the notebook panel itself, finds the overview and downloads it.
    await driver.wait(until.elementLocated(By.css(".side-panel .gnb-panel")), 30000, "the panel opened by the job");
    await driver.wait(until.elementLocated(By.css(`[data-tile-path="${setup.book}"]`)), 15000).click();
    await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${setup.note}"]`)), 20000).click();

    const key = "media/" + createHash("sha256").update(sites.options.gnb.audio).digest("hex").slice(0, 16) + ".m4a";
    await driver.wait(
      () => objectsOf(noteJson(setup.note)).some((o) => o.type === "file" && o.media === key),
      90000,
      "the audio on the note file",
    );
    await driver.findElement(By.css(".activity-btn")).click();
    await driver.wait(
      async () =>
        (
          await driver.executeScript("return [...document.querySelectorAll('.activity-row')].map((r) => r.textContent)")
        ).some((t) => t.includes("Podcast") && t.includes("Added to the note")),
      20000,
    );
    assert.equal(await driver.executeScript("return localStorage.getItem('tn.gnb.podcasts')"), "[]");
  } finally {
    await app.stop();
    await sites.stop();
  }
});

test("a question the page will not send fails plainly, is logged once and leaves the note alone", async () => {
  const sites = await startChatSites();
  const setup = physics();
  const before = readFileSync(setup.note);
  const app = await openPanel(sites, setup);
  try {
    const { driver } = app;
    const log = join(setup.dirs.localAppData, "Tessarine", "cache", "gnb", "log.txt");
    const lines = () =>
      existsSync(log)
        ? readFileSync(log, "utf8")
            .split("\n")
            .filter((l) => l)
        : [];
    const logged = lines().length;
    sites.options.gnb.holdSend = true;
    await selectNoteText(driver);
    await clickPanel(driver, "Explain");
    const words = await driver.wait(until.elementLocated(By.css(".gnb-words")), 5000);
    await words.sendKeys(Key.ENTER);
    await waitStatus(driver, "Gemini Notebook would not send the question.", 60000);
    const added = lines().slice(logged);
    assert.equal(added.length, 1, JSON.stringify(added));
    assert.ok(added[0].endsWith(" | /notebook/phys1 tab=chat"), added[0]);
    assert.deepEqual(readFileSync(setup.note), before);
  } finally {
    await app.stop();
    await sites.stop();
  }
});
