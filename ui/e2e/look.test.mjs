// How the screens read, through the real application from Home, in the three
// themes: the conflict dialog and the sync section, Home with the Ask pane,
// a note, an Analyze card near the note's right edge, Quiz me, the study
// desk with its quiz marked, and the quiz results. Every visible text has a
// contrast of at least 4.5:1 against its own background; nothing of the note
// view is drawn over a dialog or the desk; no control lies under the pane and
// no card outside the window. Screenshots go to the artifacts folder.
// Needs the end-to-end build (fixture chat sites, proxy and test certificate).

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { startChatSites } from "./chatSites.mjs";
import { ok, writeNote } from "./chatNote.mjs";
import { By, clickText, freshFolders, screenshot, startApp, tnInvoke, until, waitForAppFrame } from "./harness.mjs";
import { contrastFailures, coverPoints, setTheme, smallestGap, THEMES, topmostAt } from "./look.mjs";
import { makeConflictClones, reachConflictDialog } from "./syncConflict.mjs";

const text = (driver, css) =>
  driver.executeScript(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? ""`);

/** In each theme: every visible text of `scope` (the page when null) reads at 4.5:1 or better; a screenshot each. */
async function readsWell(driver, shot, scope = null) {
  for (const theme of THEMES) {
    await setTheme(driver, theme);
    await screenshot(driver, `look-${shot}-${theme}`);
    const { checked, failures } = await contrastFailures(driver, scope);
    assert.ok(checked > 0, `${shot} (${theme}): no text was checked`);
    assert.deepEqual(failures, [], `${shot} (${theme}): texts below 4.5:1`);
  }
  await setTheme(driver, "mix");
}

/** Nothing of the note view shows over the element `css` selects: its corners and the note's chips hit it. */
async function nothingAbove(driver, css, cover = css) {
  const hits = await topmostAt(driver, await coverPoints(driver, css), cover);
  assert.deepEqual(
    hits.filter((h) => !h.inside),
    [],
    `drawn over ${css}`,
  );
  return hits.length;
}

async function openStudyMenu(driver, button) {
  await driver.findElement(By.css(button)).click();
  await driver.wait(until.elementLocated(By.css(".study-menu")), 5000);
}

describe("every screen reads well", () => {
  let sites;
  let app;
  let book;
  let note;
  before(async () => {
    sites = await startChatSites();
    const dirs = freshFolders();
    makeConflictClones(dirs, { autosave: false });
    book = join(dirs.userProfile, "Aero");
    mkdirSync(book, { recursive: true });
    ok(tnInvoke(dirs, "add_to_home", { paths: [book], makeNotebook: true }), "add_to_home");
    note = join(book, "Week 1.note");
    writeNote(dirs, note, "Lift: L = 1/2 rho v^2 S C_L");
    app = await startApp({ folders: dirs });
    await waitForAppFrame(app.driver);
  });
  after(async () => {
    await app?.stop();
    await sites?.stop();
  });

  test("the conflict dialog names the note, not object ids, and its buttons and the sync section's stand apart", async () => {
    const { driver } = app;
    const row = await reachConflictDialog(driver);
    assert.equal(await row.findElement(By.css("strong")).getText(), "lecture");
    assert.equal(await text(driver, ".sync-conflict-objects"), "Changed on both computers: 1 item on the page");
    assert.doesNotMatch(await row.getText(), /\bp1\b/);
    assert.ok((await smallestGap(driver, ".sync-conflict-actions button")) >= 6);
    await readsWell(driver, "conflict", ".modal");
    await nothingAbove(driver, ".sync-conflicts", ".modal");
    await clickText(driver, ".modal-actions .btn", "Later");
    await driver.wait(async () => (await driver.findElements(By.css(".sync-conflict"))).length === 0, 5000);

    // The sync section in the settings: its texts keep clear of their buttons.
    if ((await driver.findElements(By.css(".settings-dialog"))).length === 0)
      await driver.findElement(By.css('[data-tour="home-settings"]')).click();
    await clickText(driver, ".settings-tab", "Files");
    await driver.wait(until.elementLocated(By.css(".sync-status")), 10000);
    for (const row of [".sync-folder > *", ".sync-status > *"])
      assert.ok((await smallestGap(driver, row)) >= 6, `${row} touch`);
    await readsWell(driver, "sync-section", ".settings-dialog");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.css(".settings-dialog"))).length === 0, 5000);
  });

  test("Home reads well, and beside the Ask pane Settings and Study stay clear of it and Settings opens", async () => {
    const { driver } = app;
    await driver.wait(until.elementLocated(By.css(`[data-tile-path="${book}"]`)), 15000);
    await readsWell(driver, "home");

    await openStudyMenu(driver, ".home-study");
    await driver.findElement(By.css('.study-menu [data-key="A"]')).click();
    const pane = await driver.wait(until.elementLocated(By.css(".ask-pane")), 5000);
    // At its first width, then at half the window.
    for (const step of ["first", "half"]) {
      if (step === "half") {
        const before = (await pane.getRect()).width;
        await pane.findElement(By.css("button[title='Half the window']")).click();
        await driver
          .wait(async () => (await pane.getRect()).width !== before, 5000)
          .catch(() => assert.fail(`the pane stayed ${before} pixels wide`));
      }
      const paneLeft = (await pane.getRect()).x;
      const clear = await driver.executeScript(
        `return ["[data-tour='home-settings']", ".home-study"].map((css) => {
           const el = document.querySelector(css);
           const r = el.getBoundingClientRect();
           const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
           return { css, right: r.right, onTop: !!hit && el.contains(hit) };
         });`,
      );
      for (const c of clear) {
        assert.ok(c.onTop, `${c.css} is covered (${step} width)`);
        assert.ok(c.right <= paneLeft, `${c.css} reaches under the pane (${c.right} > ${paneLeft}, ${step} width)`);
      }
      await screenshot(driver, `look-home-ask-${step}`);
    }
    await readsWell(driver, "home-ask", ".app-frame");
    await driver.findElement(By.css('[data-tour="home-settings"]')).click();
    await driver.wait(until.elementLocated(By.css(".settings-dialog")), 10000);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.css(".settings-dialog"))).length === 0, 10000);
    await openStudyMenu(driver, ".home-study");
    await driver.findElement(By.css('.study-menu [data-key="A"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css(".ask-pane"))).length === 0, 5000);
  });

  test("a note reads well, and an Analyze card for an area at its right edge stands inside the window", async () => {
    const { driver } = app;
    await driver.findElement(By.css(`[data-tile-path="${book}"]`)).click();
    await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${note}"]`)), 20000).click();
    await driver.wait(
      () => driver.executeScript("return document.querySelectorAll('.text-window').length === 1"),
      15000,
    );
    await readsWell(driver, "note");

    const view = await driver.findElement(By.css(".nb-canvas")).getRect();
    await driver.executeScript("document.activeElement?.blur()");
    await driver
      .actions()
      .keyDown(Key.CONTROL)
      .keyDown(Key.SHIFT)
      .sendKeys("a")
      .keyUp(Key.SHIFT)
      .keyUp(Key.CONTROL)
      .perform();
    await driver.wait(until.elementLocated(By.css(".analyze-overlay")), 5000);
    const from = { x: Math.round(view.x + view.width - 160), y: Math.round(view.y + 200) };
    await driver
      .actions()
      .move(from)
      .press()
      .move({ x: from.x + 60, y: from.y + 40, duration: 50 })
      .move({ x: Math.round(view.x + view.width - 30), y: from.y + 120, duration: 50 })
      .release()
      .perform();
    await driver
      .wait(
        until.elementLocated(By.xpath("//div[contains(@class,'analyze-bar')]//button[contains(., 'Explain')]")),
        5000,
      )
      .click();
    const card = await driver.wait(until.elementLocated(By.css(".qa-card")), 20000);
    await driver.wait(async () => (await card.getRect()).width > 0, 5000);
    const placed = await driver.executeScript(
      `const card = document.querySelector(".qa-card").getBoundingClientRect();
       const close = document.querySelector(".qa-card [title='Close (Esc)']").getBoundingClientRect();
       const hit = document.elementFromPoint(close.left + close.width / 2, close.top + close.height / 2);
       return { left: card.left, right: card.right, top: card.top, bottom: card.bottom, width: innerWidth, height: innerHeight,
                closeReachable: !!hit && !!hit.closest("[title='Close (Esc)']") };`,
    );
    await screenshot(driver, "look-analyze-card");
    assert.ok(placed.left >= 0 && placed.right <= placed.width, JSON.stringify(placed));
    assert.ok(placed.top >= 0 && placed.bottom <= placed.height, JSON.stringify(placed));
    assert.ok(placed.closeReachable, "the card's close button is covered");
    // The answer in before the card closes, so the next ask meets an idle chat page.
    await driver.wait(
      () =>
        driver.executeScript(
          "return document.querySelector('.qa-card .qa-body')?.textContent.includes('The answer is 4.')",
        ),
      30000,
    );
    await driver.findElement(By.css(".qa-card [title='Close (Esc)']")).click();
    await driver.wait(async () => (await driver.findElements(By.css(".qa-card"))).length === 0, 5000);
  });

  test("Quiz me, the study desk with its marked quiz and the quiz results read well, above the note", async () => {
    const { driver } = app;
    await openStudyMenu(driver, ".nb-study");
    await readsWell(driver, "study-menu", ".study-menu");
    await driver.findElement(By.css('.study-menu [data-key="Q"]')).click();
    await driver.wait(until.elementLocated(By.css(".quiz-scope")), 5000);
    assert.ok((await nothingAbove(driver, ".quiz-scope", ".modal-backdrop")) > 4, "the note's chips are not shown");
    await readsWell(driver, "quiz-me", ".quiz-scope");
    // The notes of the notebook, picked on the desk (the analyze area above would otherwise be the scope).
    await clickText(driver, ".quiz-scope .chip", "Choose notes…");
    await clickText(driver, ".quiz-scope .chip", "5");
    await clickText(driver, ".quiz-scope .modal-actions .btn", "Pick notes");
    await driver.wait(until.elementLocated(By.css(".study-desk .study-note")), 15000);
    // One check box per note row.
    const boxes = await driver.executeScript(
      "return [...document.querySelectorAll('.study-note')].map((r) => r.querySelectorAll('input[type=checkbox]').length)",
    );
    assert.ok(boxes.length > 0 && boxes.every((n) => n === 1), JSON.stringify(boxes));
    await driver.wait(
      () =>
        driver.executeScript(
          "return [...document.querySelectorAll('.study-actions .btn')].some((b) => b.textContent === 'Make cards' && !b.disabled)",
        ),
      15000,
    );
    await clickText(driver, ".study-actions .btn", "Make cards");
    await driver
      .wait(async () => (await text(driver, ".quiz-pos")).startsWith("1 of 5"), 60000)
      .catch(async (e) => {
        await screenshot(driver, "look-study-desk-cards-failed");
        throw new Error(`${e.message} · ${await text(driver, ".study-status")} · ${await text(driver, ".quiz-pos")}`);
      });
    await nothingAbove(driver, ".study-desk");
    await readsWell(driver, "study-desk", ".study-desk");

    await driver.findElement(By.css(".quiz-answer")).sendKeys("Lift grows with v squared.");
    await clickText(driver, ".quiz-desk-actions .btn", "Next");
    await driver.findElement(By.css(".quiz-answer")).sendKeys("It depends on C_L.");
    await clickText(driver, ".quiz-desk-actions .btn", "Submit for review");
    await driver
      .wait(async () => (await text(driver, ".study-status")).includes("kept in the quiz history"), 60000)
      .catch(async (e) => {
        await screenshot(driver, "look-quiz-marking-failed");
        throw new Error(`${e.message} · ${await text(driver, ".study-status")}`);
      });
    // A reviewed card's mark stands apart from its topic.
    const heads = await driver.executeScript(
      `return [...document.querySelectorAll(".quiz-card-head")].filter((h) => h.children.length > 1).map((h) => {
         const [mark, topic] = [...h.children].map((c) => c.getBoundingClientRect());
         return { text: h.textContent, gap: topic.top >= mark.bottom ? 99 : topic.left - mark.right };
       });`,
    );
    assert.ok(heads.length > 0, "no reviewed card shows a topic");
    for (const h of heads) assert.ok(h.gap >= 4, `${h.text}: mark and topic run together`);
    await nothingAbove(driver, ".study-desk");
    await readsWell(driver, "quiz-marked", ".study-desk");
    await driver.findElement(By.css(".study-desk-head .modal-close")).click();
    await driver.wait(async () => (await driver.findElements(By.css(".study-desk"))).length === 0, 5000);

    await openStudyMenu(driver, ".nb-study");
    await driver.findElement(By.css('.study-menu [data-key="R"]')).click();
    await driver.wait(until.elementLocated(By.css(".quiz-results")), 5000);
    await nothingAbove(driver, ".quiz-results", ".modal-backdrop");
    await readsWell(driver, "quiz-results", ".quiz-results");
    await driver.findElement(By.css(".quiz-results .modal-close")).click();
  });
});
