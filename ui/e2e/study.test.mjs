// The study tools through the real application, starting from Home: a quiz
// made, answered, marked and kept on the note, and a study sheet written in
// the desk and saved as a note, against the fixture chat sites on 127.0.0.1
// (chatSites.mjs), whose canned replies hold card and review blocks.
// Needs the end-to-end build (fixture hosts, proxy and test certificate).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { eventually } from "./chatSites.mjs";
import { startOnNote } from "./chatNote.mjs";
import { By, clickText, until } from "./harness.mjs";

const noteJson = (path) => JSON.parse(execFileSync("unzip", ["-p", path, "note.json"], { encoding: "utf8" }));
const text = (driver, css) =>
  driver.executeScript(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? ""`);

async function openStudyMenu(driver) {
  await driver.findElement(By.css(".nb-study")).click();
  await driver.wait(until.elementLocated(By.css(".study-menu")), 5000);
}

describe("study tools", () => {
  let sites;
  let app;
  let book;
  let note;
  before(async () => {
    ({ sites, app, book, note } = await startOnNote({
      notebook: "Aero",
      title: "Week 1",
      text: "Lift: L = 1/2 rho v^2 S C_L",
    }));
  });
  after(async () => {
    await app?.stop();
    await sites?.stop();
  });

  test("Quiz me makes five cards, marks the answers, keeps the quiz on the note and lists it in the results", async () => {
    const { driver } = app;
    await openStudyMenu(driver);
    await driver.findElement(By.css('.study-menu [data-key="Q"]')).click();
    await driver.wait(until.elementLocated(By.css(".quiz-scope")), 5000);
    await clickText(driver, ".quiz-scope .chip", "5");
    await clickText(driver, ".quiz-scope .modal-actions .btn", "Make cards");
    await driver.wait(async () => (await text(driver, ".quiz-pos")).startsWith("1 of 5"), 60000);

    const answer = await driver.findElement(By.css(".quiz-answer"));
    await answer.sendKeys("Lift grows with v squared.");
    await clickText(driver, ".quiz-desk-actions .btn", "Next");
    await driver.findElement(By.css(".quiz-answer")).sendKeys("It depends on C_L.");
    await clickText(driver, ".quiz-desk-actions .btn", "Submit for review");
    await driver.wait(async () => (await text(driver, ".study-status")).includes("kept in the quiz history"), 60000);
    assert.equal(
      await text(driver, ".study-status"),
      "90% · kept in the quiz history of the note (Study → Review results).",
    );
    assert.match(await text(driver, ".quiz-score"), /^90%/);

    await driver.executeScript("document.activeElement?.blur()");
    await driver.actions().keyDown(Key.CONTROL).sendKeys("s").keyUp(Key.CONTROL).perform();
    const history = await driver.wait(() => {
      const h = noteJson(note).canvas.quizHistory;
      return Array.isArray(h) && h.length > 0 && h;
    }, 10000);
    assert.equal(history.length, 1);
    assert.match(history[0].id, /^q_[0-9a-f]{16}$/);
    assert.equal(history[0].count, 5);
    assert.equal(history[0].scope, "note");
    assert.deepEqual(history[0].notes, ["Week 1"]);

    await driver.findElement(By.css(".study-desk .modal-close")).click();
    await openStudyMenu(driver);
    const review = await driver.findElement(By.css('.study-menu [data-key="R"]'));
    assert.match(await review.getText(), /Review results \(1\)/);
    await review.click();
    await driver.wait(until.elementLocated(By.css(".quiz-results")), 5000);
    assert.equal(await text(driver, ".quiz-results .modal-title"), "Quiz results · Week 1");
    assert.match(await text(driver, ".quiz-result.on"), /^90%/);
    await driver.findElement(By.css(".quiz-results .modal-close")).click();
  });

  test("a study sheet written here is saved as a note of the notebook and opened", async () => {
    const { driver } = app;
    await openStudyMenu(driver);
    await driver.findElement(By.css('.study-menu [data-key="S"]')).click();
    await driver.wait(until.elementLocated(By.css(".study-desk")), 5000);
    await driver.wait(
      () =>
        driver.executeScript(
          "return [...document.querySelectorAll('.study-actions .btn')].some((b) => b.textContent === 'Write it here' && !b.disabled)",
        ),
      15000,
    );
    await clickText(driver, ".study-actions .btn", "Write it here");
    await driver.wait(
      async () => (await text(driver, ".study-status")) === "Done. Save it as a PDF or as a note, or copy it.",
      60000,
    );
    assert.match(await text(driver, ".study-result-text"), /Lift sheet/);
    await clickText(driver, ".study-result-bar .btn", "Save as note");
    const saved = join(book, "Summary — Week 1.note");
    await driver.wait(() => existsSync(saved), 20000);
    await driver.wait(until.elementLocated(By.css(`.nl-row.open[data-path="${saved}"]`)), 20000);
    assert.equal((await driver.findElements(By.css(".study-desk"))).length, 0);
    const [object] = noteJson(saved).canvas.objects;
    assert.deepEqual(
      [object.blocks[0].runs[0].text, object.blocks[0].runs[0].b, object.blocks[0].runs[0].size],
      ["Lift sheet", true, 18],
    );
    assert.ok(object.blocks.some((b) => b.bullet === "disc" && b.runs[0].text === "Lift grows with speed squared"));
  });

  test("a quiz in chat opens the Ask pane on the note and sends the chat quiz", async () => {
    const { driver } = app;
    await driver.wait(until.elementLocated(By.css(`.nl-row[data-path="${note}"]`)), 10000).click();
    await openStudyMenu(driver);
    await driver.findElement(By.css('.study-menu [data-key="Q"]')).click();
    await driver.wait(until.elementLocated(By.css(".quiz-scope")), 5000);
    await clickText(driver, ".quiz-scope .chip", "This note");
    await clickText(driver, ".quiz-scope .chip", "In chat, one at a time");
    const sends = sites.reports.filter((r) => r.event === "send").length;
    await clickText(driver, ".quiz-scope .modal-actions .btn", "Start in chat");
    await driver.wait(until.elementLocated(By.css(".ask-pane")), 5000);
    const send = await eventually(() => sites.reports.filter((r) => r.event === "send")[sends], 40000).catch(
      async (e) => {
        const status = await text(driver, ".ask-status");
        throw new Error(e.message + " · " + status + " · " + JSON.stringify(sites.reports.slice(-5)));
      },
    );
    assert.ok(
      send.text.startsWith("Quiz me from these notes only, one question at a time, 5 questions in all."),
      send.text,
    );
    assert.ok(
      send.files.some((f) => f.startsWith("Week 1")),
      JSON.stringify(send.files),
    );
  });
});
