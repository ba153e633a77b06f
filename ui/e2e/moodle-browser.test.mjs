// The Moodle browser end to end, from Home, against the fixture site
// (moodleSite.mjs through chatSites.mjs): a lecture notebook's Moodle button
// opens the docked pane, which lists the web service's courses, links the
// notebook to its course, opens it at the current week and puts a lecture PDF
// on the open note; a file name dragged out of the page lands where it is
// dropped; and automatic two-factor codes are set up from the portal's QR
// code without submitting the portal's form.
// Needs the end-to-end build (scripts/test), xdotool and qrencode.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { eventually, startChatSites } from "./chatSites.mjs";
import {
  By,
  freshFolders,
  invokeFromPage,
  recordEvents,
  seenEvents,
  startApp,
  tnInvoke,
  until,
  waitForAppFrame,
  writeSettings,
  xdotool,
} from "./harness.mjs";
import { screenPoint } from "./appWindow.mjs";
import { CURRENT_SECTION, PORTAL_PAGE } from "./moodleSite.mjs";

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

async function a4Pdf(pages) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 1; i <= pages; i++)
    doc.addPage([595, 842]).drawText(`Lecture page ${i}`, { x: 60, y: 760, size: 28, font });
  return Buffer.from(await doc.save());
}

const noteJson = (path) => JSON.parse(execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" }));
const pdfObjects = (doc) => (doc.canvas?.objects ?? doc.objects ?? []).filter((o) => o.type === "pdf");
const status = (driver) => driver.executeScript(`return document.querySelector(".moodle-status")?.textContent ?? ""`);
const evalInPane = (driver, script) => invokeFromPage(driver, "moodle_eval", { script });

/** A lecture notebook with one note, on Home; the app open on Home (and the notebook opened unless `stayHome`). */
async function lectureNotebook({ stayHome = false, settings = {} } = {}) {
  const dirs = freshFolders();
  // The settings record always carries the switch (false by default), so the
  // button follows it rather than the notebook's "lectures" folder.
  writeSettings(dirs, { autosave: false, moodle_enabled: true, ...settings });
  const parent = join(dirs.root, "lectures");
  mkdirSync(parent, { recursive: true });
  const nb = ok(tnInvoke(dirs, "create_notebook", { parent, name: "Mechanics 1" }), "create_notebook");
  const notePath = ok(tnInvoke(dirs, "create_note", { notebookPath: nb }), "create_note").path;
  ok(tnInvoke(dirs, "add_to_home", { paths: [nb], makeNotebook: false }), "add_to_home");
  const app = await startApp({ folders: dirs });
  try {
    const { driver } = app;
    await waitForAppFrame(driver);
    await recordEvents(driver);
    const tile = await driver.wait(until.elementLocated(By.css(`[data-tile-path="${nb}"]`)), 15000, "the Home tile");
    if (stayHome) return { app, dirs, nb, notePath, tile };
    await tile.click();
    await driver.wait(until.elementLocated(By.css(".canvas-wrap")), 20000, "the notebook with its note");
    return { app, dirs, nb, notePath };
  } catch (e) {
    // The test's own cleanup only starts once this returns.
    await app.stop();
    throw e;
  }
}

async function openDockedPane(driver) {
  const button = await driver.wait(until.elementLocated(By.css(".nb-moodle")), 15000, "the Moodle button");
  assert.equal(await button.getText(), "Moodle");
  await button.click();
  await driver.wait(until.elementLocated(By.css(".moodle-dock .moodle-slot")), 10000, "the docked pane");
}

async function courseOpened(driver, sites, nb) {
  await eventually(() => sites.reports.find((r) => r.event === "service" && r.sesskey === "fixture-sesskey"), 30000);
  await eventually(() => {
    try {
      return JSON.parse(readFileSync(join(nb, ".notebook_data"), "utf8")).moodle_course_id === 101;
    } catch {
      return false;
    }
  }, 30000);
  await eventually(async () => (await status(driver)) === "Current week: " + CURRENT_SECTION, 30000).catch(
    async (error) => {
      throw new Error(`${error.message}; status "${await status(driver)}"`);
    },
  );
}

test("a lecture notebook's Moodle pane picks its course, opens the current week and adds a PDF to the note", async () => {
  const sites = await startChatSites();
  sites.options.signedIn = true;
  sites.options.lecturePdf = await a4Pdf(3);
  const { app, nb, notePath } = await lectureNotebook();
  try {
    const { driver } = app;
    await openDockedPane(driver);
    await courseOpened(driver, sites, nb);
    const options = await driver.executeScript(
      `return [...document.querySelectorAll(".moodle-toolbar select option")].map((o) => [o.value, o.selected])`,
    );
    assert.deepEqual(
      options.find(([, selected]) => selected),
      ["101", true],
      JSON.stringify(options),
    );

    // "Add to note" beside the lecture PDF in the page: the file is fetched
    // and offered; it goes on the note when the user presses our button.
    assert.deepEqual(
      await evalInPane(
        driver,
        `document.querySelector("#pdf").closest(".tn-file-row").querySelector(".tn-add").click()`,
      ),
      { ok: null },
    );
    await eventually(async () => (await status(driver)) === "Downloaded Lecture 3.");
    assert.equal((await driver.findElements(By.css(".pdf-obj"))).length, 0, "nothing on the note by the page alone");
    const offer = await driver.findElement(
      By.xpath(`//div[contains(@class,"moodle-download")]//button[.="Add to note"]`),
    );
    await offer.click();
    await driver.wait(until.elementLocated(By.css(".pdf-obj")), 20000, "the PDF on the note");
    const log = JSON.parse(await driver.executeScript(`return localStorage.getItem("tn.moodle.log")`));
    assert.equal(log.length, 1);
    assert.equal(log[0].name, "Lecture 3");
    assert.match(log[0].key, /^media\/[0-9a-f]{16}\.pdf$/);

    // The link that answers HTML twice adds nothing.
    await evalInPane(
      driver,
      `document.querySelector("#html").closest(".tn-file-row").querySelector(".tn-add").click()`,
    );
    await eventually(async () => (await status(driver)) === "That file can't be added to a note.");
    assert.equal(sites.reports.filter((r) => r.event === "html-resource").length, 2);
    assert.equal((await driver.findElements(By.css(".pdf-obj"))).length, 1);

    await driver.executeScript(`document.querySelector(".canvas-wrap")?.focus()`);
    await driver.actions().keyDown("\uE009").sendKeys("s").keyUp("\uE009").perform();
    const saved = await eventually(() => {
      const pdfs = pdfObjects(noteJson(notePath));
      return pdfs.length === 1 ? pdfs : null;
    });
    assert.equal(saved[0].media, log[0].key);
    assert.equal(saved[0].pages.length, 3);
  } finally {
    await app.stop();
    await sites.stop();
  }
});

test("a file name dragged onto the canvas lands there; released over the pane nothing is added", async () => {
  const sites = await startChatSites();
  sites.options.signedIn = true;
  sites.options.lecturePdf = await a4Pdf(3);
  const { app, nb } = await lectureNotebook();
  try {
    const { driver } = app;
    await openDockedPane(driver);
    await courseOpened(driver, sites, nb);
    // The week finder scrolls its section into view smoothly: the page is
    // measured once it rests.
    await new Promise((r) => setTimeout(r, 2000));
    const slot = await driver.executeScript(
      `const r = document.querySelector(".moodle-slot").getBoundingClientRect(); return [r.left, r.top]`,
    );
    const link = await evalLinkPoint(driver, sites);
    const canvas = await driver.executeScript(
      `const r = document.querySelector(".canvas-wrap").getBoundingClientRect(); return [r.left + r.width / 3, r.top + r.height / 3]`,
    );
    const [cx, cy] = await screenPoint(driver, canvas[0], canvas[1]);
    const drags = async () => (await seenEvents(driver, "moodle-msg")).filter((e) => e.type.startsWith("file-drag"));

    // A press on the estimated place of the link; its report says where the
    // page lies on the screen. Moved and released over the pane, nothing is added.
    let offset = null;
    for (const estimate of [null, "exact"]) {
      const [sx, sy] = estimate
        ? [link[0] + offset[0], link[1] + offset[1]]
        : await screenPoint(driver, slot[0] + link[0], slot[1] + link[1]);
      const seen = (await drags()).length;
      xdotool("mousemove", String(sx), String(sy));
      xdotool("mousedown", "1");
      const begin = await eventually(async () => (await drags()).slice(seen).find((e) => e.type === "file-drag-begin"));
      offset = [begin.px - begin.cx, begin.py - begin.cy];
      if (estimate) assert.equal(begin.name, "Lecture 3");
      xdotool("mousemove", String(sx + 60), String(sy + 20));
      await new Promise((r) => setTimeout(r, 400));
      xdotool("mouseup", "1");
      await eventually(async () => (await drags()).slice(seen).some((e) => e.type === "file-drag-end"));
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal((await driver.findElements(By.css(".pdf-obj"))).length, 0);
      assert.equal(await driver.executeScript(`return localStorage.getItem("tn.moodle.recent")`), null);
    }

    // Onto the canvas: the ghost follows, and the PDF lands at the drop.
    const [sx, sy] = [link[0] + offset[0], link[1] + offset[1]];
    xdotool("mousemove", String(sx), String(sy));
    xdotool("mousedown", "1");
    for (let step = 1; step <= 8; step++) {
      xdotool(
        "mousemove",
        String(Math.round(sx + ((cx - sx) * step) / 8)),
        String(Math.round(sy + ((cy - sy) * step) / 8)),
      );
      await new Promise((r) => setTimeout(r, 120));
    }
    await driver.wait(until.elementLocated(By.css(".pdf-drag-ghost")), 10000, "the ghost while moving");
    xdotool("mouseup", "1");
    await driver.wait(until.elementLocated(By.css(".pdf-obj")), 20000, "the dropped PDF");
    const placed = await driver.executeScript(
      `const r = document.querySelector(".pdf-obj").getBoundingClientRect(); return [r.left + r.width / 2, r.top]`,
    );
    assert.ok(Math.abs(placed[0] - canvas[0]) < 40, `centred on the drop: ${placed} vs ${canvas}`);
  } finally {
    await app.stop();
    await sites.stop();
  }
});

/** The lecture link's point in the Moodle page's own pixels, reported by the page to the fixture site. */
async function evalLinkPoint(driver, sites) {
  const before = sites.reports.length;
  await evalInPane(
    driver,
    `{ const r = document.querySelector("#pdf").getBoundingClientRect();
     fetch("/report", { method: "POST", headers: { "content-type": "application/json" },
       body: JSON.stringify({ event: "link-point", x: Math.round(r.left + 12), y: Math.round(r.top + r.height / 2) }) }); }`,
  );
  const point = await eventually(() => sites.reports.slice(before).find((r) => r.event === "link-point"));
  return [point.x, point.y];
}

test("automatic two-factor codes are set up from the portal's QR code without submitting its form", async () => {
  const sites = await startChatSites();
  sites.options.signedIn = true;
  sites.options.portalQr = execFileSync("qrencode", [
    "-o",
    "-",
    "-s",
    "3",
    "-m",
    "2",
    "otpauth://totp/X?secret=JBSWY3DPEHPK3PXP",
  ]);
  const { app, nb } = await lectureNotebook();
  try {
    const { driver } = app;
    await openDockedPane(driver);
    // Once the pane has settled on the course, so no navigation of its own follows.
    await courseOpened(driver, sites, nb);
    await driver.wait(async () => (await invokeFromPage(driver, "moodle_totp_saved")).ok === false, 5000);
    // The sign-in service's code page, as the pane meets it on signing in.
    await invokeFromPage(driver, "moodle_nav", {
      url: "https://login.uni.test/idp/profile/SAML2/Redirect/SSO?execution=e1s2",
    });
    const offer = await driver.wait(
      until.elementLocated(By.xpath("//button[normalize-space()='Fill codes automatically…']")),
      20000,
      "the offer on the code prompt",
    );
    await offer.click();
    await driver.wait(
      until.elementLocated(By.xpath("//strong[normalize-space()='Key saved']")),
      30000,
      "the key found on the portal page",
    );
    assert.ok(sites.requests.some((r) => r.host === "campus.uni.test" && r.path === PORTAL_PAGE));
    assert.deepEqual(await invokeFromPage(driver, "moodle_totp_saved"), { ok: true });
    await driver.wait(until.elementLocated(By.css(".moodle-totp-code")), 5000);
    // The field holds the code of the window it was typed in; typed again,
    // both are read in one window (a turn between gives a second try).
    let code = "";
    let field = null;
    for (let attempt = 0; attempt < 2 && (field === null || field.value !== code); attempt++) {
      await driver.findElement(By.xpath("//button[normalize-space()='Type code again']")).click();
      await new Promise((r) => setTimeout(r, 1200));
      const label = await driver.findElement(By.css(".moodle-totp-code")).getAttribute("aria-label");
      code = label.replace("Current code ", "");
      const before = sites.reports.length;
      await evalInPane(
        driver,
        `fetch("/report", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ event: "portal-field", value: document.getElementById("confirm").value }) })`,
      );
      field = await eventually(() => sites.reports.slice(before).find((r) => r.event === "portal-field"));
    }
    assert.match(code, /^\d{6}$/);
    assert.equal(field.value, code);
    assert.equal(sites.reports.filter((r) => r.event === "portal-post").length, 0);
  } finally {
    await app.stop();
    await sites.stop();
  }
});

test("Home's menu opens the floating Moodle window, and Put back docks it beside the note keeping its page", async () => {
  const sites = await startChatSites();
  sites.options.signedIn = true;
  const { app, nb, tile } = await lectureNotebook({ stayHome: true });
  try {
    const { driver } = app;
    // The tile's own menu (the same handler a right click reaches).
    await driver.executeScript(
      `const r = arguments[0].getBoundingClientRect();
       arguments[0].dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: r.left + 20, clientY: r.top + 20 }));`,
      tile,
    );
    const entry = await driver.wait(
      until.elementLocated(By.xpath("//*[@role='menuitem'][normalize-space()='Open Moodle for this course']")),
      5000,
      "the tile's menu entry",
    );
    await entry.click();
    const float = await driver.wait(until.elementLocated(By.css(".moodle-float")), 10000, "the floating window");
    assert.equal(
      await float.findElement(By.css(".moodle-float-title span")).getAttribute("textContent"),
      "Mechanics 1",
    );
    await courseOpened(driver, sites, nb);
    const loads = async () => (await seenEvents(driver, "moodle-msg")).filter((e) => e.type === "page").length;
    const before = await loads();

    await driver.findElement(By.xpath("//button[normalize-space()='Put back']")).click();
    await driver.wait(until.elementLocated(By.css(".moodle-dock .moodle-slot")), 15000, "the docked pane");
    assert.equal((await driver.findElements(By.css(".moodle-float"))).length, 0);
    await new Promise((r) => setTimeout(r, 2000));
    assert.equal(await loads(), before, "the page shown stays, nothing is loaded again");
    assert.equal(await status(driver), "");
  } finally {
    await app.stop();
    await sites.stop();
  }
});

test("the welcome tour points at a notebook's Moodle button, which the notebook shows only for that step", async () => {
  const { app, nb } = await lectureNotebook({
    stayHome: true,
    settings: { moodle_enabled: false, welcome_dismissed: false },
  });
  const { driver } = app;
  const tourAt = () => driver.executeScript("return document.documentElement.dataset.tourAt ?? null");
  // The card is drawn again as the tour looks at the page: clicked in the page, not through a held element.
  const press = (label) =>
    driver.wait(
      () =>
        driver.executeScript(
          `const b = [...document.querySelectorAll(".tour-card button")].find((e) => e.textContent.trim() === arguments[0]);
           b?.click();
           return !!b;`,
          label,
        ),
      5000,
      `the tour's ${label} button`,
    );
  try {
    await driver.wait(until.elementLocated(By.css(".tour-card")), 15000, "the welcome tour");
    // Home's steps, then the tour waits for a notebook.
    while ((await tourAt()) !== null) {
      const at = await tourAt();
      await press("Next");
      await driver.wait(async () => (await tourAt()) !== at, 5000, "the next step");
    }
    assert.equal((await driver.findElements(By.css(".nb-moodle"))).length, 0);
    // Home drew its tiles again as the tour moved: find the tile afresh.
    await driver.findElement(By.css(`[data-tile-path="${nb}"]`)).click();
    await driver.wait(async () => (await tourAt()) === "nb-home", 20000, "the notebook's first step");
    while ((await tourAt()) !== "nb-moodle") {
      assert.equal((await driver.findElements(By.css(".nb-moodle"))).length, 0, "no Moodle button before its step");
      const at = await tourAt();
      await press("Next");
      await driver.wait(async () => (await tourAt()) !== at, 5000, "the next step");
    }
    const button = await driver.wait(until.elementLocated(By.css(".nb-moodle")), 5000, "the Moodle button");
    assert.equal(await button.getText(), "Moodle");
    await driver.wait(
      async () =>
        (await driver.executeScript(`return document.querySelector(".tour-text")?.textContent ?? ""`)).includes(
          "To keep this button, turn on the Moodle course browser in Settings, Study.",
        ),
      5000,
      "the step's card beside the button, saying how to keep it",
    );
    await press("Done");
    await driver.wait(
      async () => (await driver.findElements(By.css(".nb-moodle"))).length === 0,
      5000,
      "the button gone",
    );
  } finally {
    await app.stop();
  }
});
