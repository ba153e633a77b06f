// Quick-ask cards, the Ask pane and the analyze overlay through the real
// application, starting from Home, against the fixture chat sites on
// 127.0.0.1 (chatSites.mjs), which report what reaches them.
// Needs the end-to-end build (fixture hosts, proxy and test certificate).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { Button, Key } from "selenium-webdriver";
import { eventually } from "./chatSites.mjs";
import { startOnNote } from "./chatNote.mjs";
import { By, until } from "./harness.mjs";

const ATTACHMENT_NOTICE =
  "Each note is attached twice: as a PDF (the page as I see it, with drawings, diagrams and slides) and as Markdown (the same text with its layout and colours). PDFs that sat on the page are attached too.";

const cardTexts = (driver) =>
  driver.executeScript(
    "return [...document.querySelectorAll('.qa-card')].map((c) => c.querySelector('.qa-body').textContent)",
  );

async function ctrl(driver, key, shift = false) {
  let chain = driver.actions().keyDown(Key.CONTROL);
  if (shift) chain = chain.keyDown(Key.SHIFT);
  chain = chain.sendKeys(key);
  if (shift) chain = chain.keyUp(Key.SHIFT);
  await chain.keyUp(Key.CONTROL).perform();
}

async function quickAsk(driver, question) {
  await driver.executeScript("document.activeElement?.blur()");
  await ctrl(driver, "k");
  await driver.wait(
    async () => driver.executeScript("return document.activeElement?.matches('.qa-field input')"),
    5000,
  );
  await driver.actions().sendKeys(question, Key.ENTER).perform();
}

async function closeCards(driver) {
  for (const button of await driver.findElements(By.css(".qa-card [title='Close (Esc)']"))) await button.click();
  await driver.wait(async () => (await driver.findElements(By.css(".qa-card"))).length === 0, 5000);
}

describe("quick asks, the Ask pane and analyze", () => {
  let sites;
  let app;
  let note;
  before(async () => {
    ({ sites, app, note } = await startOnNote({ notebook: "Physics", title: "Lecture", text: "Newton: F = m a" }));
  });
  after(async () => {
    await app?.stop();
    await sites?.stop();
  });

  test("Ctrl+K asks in a card, a stop keeps the partial answer, and the history keeps the question", async () => {
    const { driver } = app;
    await quickAsk(driver, "What is 2+2?");
    await driver.wait(async () => (await cardTexts(driver)).some((t) => t.includes("The answer is 4.")), 30000);
    const sent = await eventually(() =>
      sites.reports.find((r) => r.event === "send" && r.text.startsWith("What is 2+2?")),
    );
    assert.match(sent.text, /Answer briefly by default/);
    const entry = await driver.executeScript(
      "return [...document.querySelectorAll('.activity-btn')].length > 0 && (document.querySelector('.activity-btn').click(), true)",
    );
    assert.ok(entry);
    const rows = await driver.wait(async () => {
      const found = await driver.executeScript(
        "return [...document.querySelectorAll('.activity-row')].map((r) => r.textContent)",
      );
      return found.some((r) => r.includes("Claude · Question") && !r.includes("Working")) && found;
    }, 15000);
    assert.ok(!rows.some((r) => /error|failed/i.test(r)), JSON.stringify(rows));
    await driver.findElement(By.css(".activity-btn")).click();

    // A slow reply: Stop clicks the page's stop button and the partial text stays.
    await quickAsk(driver, "a slow one");
    await driver.wait(async () => (await cardTexts(driver)).some((t) => t.includes("The partial answer")), 30000);
    await eventually(() => sites.reports.some((r) => r.event === "send" && r.text.startsWith("a slow one")));
    await new Promise((r) => setTimeout(r, 2200));
    await driver
      .wait(until.elementLocated(By.xpath("//div[contains(@class,'qa-card')]//button[text()='Stop']")), 5000)
      .click();
    await eventually(() => sites.reports.some((r) => r.event === "stop"));
    await driver.wait(
      async () =>
        driver.executeScript(
          "return [...document.querySelectorAll('.qa-card .qa-turn.model .qa-answer')].some((a) => a.textContent.includes('The partial answer'))",
        ),
      20000,
    );

    await closeCards(driver);
    await driver.findElement(By.css(".qa-history-btn")).click();
    const history = await driver.wait(until.elementLocated(By.css(".qa-history")), 5000).getText();
    assert.match(history, /What is 2\+2\?/);
    assert.match(history, /a slow one/);
    await driver.findElement(By.css(".qa-history-btn")).click();
  });

  test("a card hands over to the Ask pane, which sends the note and pins the chat's answer", async () => {
    const { driver } = app;
    await quickAsk(driver, "What is 2+2?");
    await driver.wait(async () => (await cardTexts(driver)).some((t) => t.includes("The answer is 4.")), 30000);
    const loads = sites.reports.filter((r) => r.event === "load").length;
    await driver.findElement(By.css(".qa-card .qa-handover")).click();
    const pane = await driver.wait(until.elementLocated(By.css(".ask-pane")), 5000);
    assert.equal((await driver.findElements(By.css(".qa-card"))).length, 0);
    const box = await pane.findElement(By.css(".ask-input"));
    // The card ended on a chat address: the pane opens it, the first question in the box.
    assert.equal(await box.getAttribute("value"), "What is 2+2?");
    // The pane shows the site, then opens the card's chat address in it.
    await eventually(() => sites.reports.filter((r) => r.event === "load").length > loads);
    await driver.wait(async () => (await driver.findElements(By.css(".ask-loading"))).length === 0, 10000);
    await new Promise((r) => setTimeout(r, 1500));

    const before = sites.reports.filter((r) => r.event === "send").length;
    await pane.findElement(By.css(".ask-send")).click();
    const status = () => driver.executeScript("return document.querySelector('.ask-status')?.textContent ?? ''");
    await driver.wait(async () => !/Attaching|Sending/.test(await status()), 30000);
    const shown = await status();
    assert.ok(shown.startsWith("Sent."), shown + " " + JSON.stringify(sites.reports.slice(-6)));
    const files = await eventually(() =>
      sites.reports.find((r) => r.event === "files" && r.files.some((f) => f.name.startsWith("Lecture"))),
    );
    assert.deepEqual(
      files.files.map((f) => f.name.replace(/ \d+(?=\.)/, "")),
      ["Lecture.pdf", "Lecture.md"],
    );
    const send = await eventually(() => sites.reports.filter((r) => r.event === "send")[before]);
    assert.ok(send.text.trimEnd().endsWith(ATTACHMENT_NOTICE), send.text);
    await driver.wait(async () => (await pane.findElement(By.css(".ask-status")).getText()).startsWith("Sent."), 20000);

    // The fixture selects its finished reply; Pin puts it on the note.
    await new Promise((r) => setTimeout(r, 2500));
    await pane.findElement(By.css(".ask-pin")).click();
    await driver.wait(
      () => driver.executeScript("return document.querySelectorAll('.text-window').length === 2"),
      10000,
    );
    await driver.executeScript("document.activeElement?.blur()");
    await ctrl(driver, "s");
    await driver.wait(
      () => execFileSync("unzip", ["-p", note, "note.json"], { encoding: "utf8" }).includes("The answer is"),
      10000,
    );
  });

  test("sending after the note's file went away says so, keeps the question and sends nothing", async () => {
    const { driver } = app;
    const pane = await driver.findElement(By.css(".ask-pane"));
    await driver.executeScript("document.querySelector('.ask-attach:not(.on)')?.click()");
    rmSync(note);
    const box = await pane.findElement(By.css(".ask-input"));
    await box.clear();
    await box.sendKeys("Is this kept?");
    const sends = sites.reports.filter((r) => r.event === "send").length;
    await pane.findElement(By.css(".ask-send")).click();
    await driver.wait(
      async () =>
        (await pane.findElement(By.css(".ask-status")).getText()) ===
        "This note isn't saved yet, so it can't be attached.",
      20000,
    );
    assert.equal(await box.getAttribute("value"), "Is this kept?");
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(sites.reports.filter((r) => r.event === "send").length, sends);
    assert.ok(await pane.findElement(By.css(".ask-send")).isEnabled());
    // Put the note back for the next test.
    await driver.executeScript("document.activeElement?.blur()");
    await ctrl(driver, "s");
    await driver.findElement(By.css(".ask-pane [title='Close (Ctrl+J, then A)']")).click();
  });

  test("Ctrl+Shift+A marks an area, Explain sends its picture in a card, and closes again", async () => {
    const { driver } = app;
    const windowBox = await driver.findElement(By.css(".text-window")).getRect();
    // Nothing selected on the canvas: a press on its empty part.
    await driver
      .actions()
      .move({ x: Math.round(windowBox.x + windowBox.width + 300), y: Math.round(windowBox.y + 300) })
      .click()
      .perform();
    await driver.executeScript("document.activeElement?.blur()");
    await ctrl(driver, "a", true);
    const overlay = await driver.wait(until.elementLocated(By.css(".analyze-overlay")), 5000);

    // A tiny drag, away from the text windows, stays 24 × 24.
    const spot = { x: Math.round(windowBox.x + windowBox.width + 200), y: Math.round(windowBox.y + 250) };
    await driver
      .actions()
      .move(spot)
      .press()
      .move({ x: spot.x + 6, y: spot.y + 6, duration: 50 })
      .move({ x: spot.x + 10, y: spot.y + 10, duration: 50 })
      .release()
      .perform();
    const small = await driver.findElement(By.css(".analyze-sel")).getRect();
    assert.deepEqual([Math.round(small.width), Math.round(small.height)], [24, 24]);

    const origin = { x: Math.round(windowBox.x + 4), y: Math.round(windowBox.y + 4) };
    await driver.actions().move({ x: 5, y: 5, origin: overlay }).perform();
    await driver
      .actions()
      .move(origin)
      .press()
      .move({ x: origin.x + 100, y: origin.y + 30, duration: 50 })
      .move({
        x: Math.round(origin.x + windowBox.width - 8),
        y: Math.round(origin.y + windowBox.height - 8),
        duration: 50,
      })
      .release()
      .perform();
    const filesBefore = sites.reports.filter((r) => r.event === "files").length;
    await driver
      .wait(
        until.elementLocated(By.xpath("//div[contains(@class,'analyze-bar')]//button[contains(., 'Explain')]")),
        5000,
      )
      .click();
    await driver.wait(async () => (await driver.findElements(By.css(".analyze-overlay"))).length === 0, 20000);
    await driver.wait(until.elementLocated(By.css(".qa-card .qa-picture img")), 10000);
    const files = await eventually(() => sites.reports.filter((r) => r.event === "files")[filesBefore], 30000);
    assert.equal(files.files.length, 1);
    assert.match(files.files[0].name, /\.png$/);
    const send = await eventually(() =>
      sites.reports.find(
        (r) => r.event === "send" && r.text.startsWith("Explain what is shown in this image clearly and briefly."),
      ),
    );
    assert.ok(send);

    await ctrl(driver, "a", true);
    await driver.wait(until.elementLocated(By.css(".analyze-overlay")), 5000);
    await ctrl(driver, "a", true);
    await driver.wait(async () => (await driver.findElements(By.css(".analyze-overlay"))).length === 0, 5000);
  });

  test("over the analyze overlay a drag held at the note's edge scrolls it, and a middle press pans it", async () => {
    const { driver } = app;
    const textTop = () =>
      driver.executeScript("return document.querySelector('.text-window').getBoundingClientRect().top");
    await driver.executeScript("document.activeElement?.blur()");
    await ctrl(driver, "a", true);
    await driver.wait(until.elementLocated(By.css(".analyze-overlay")), 5000);
    const view = await driver.findElement(By.css(".canvas-wrap")).getRect();
    const box = await driver.findElement(By.css(".text-window")).getRect();
    const spot = { x: Math.round(box.x + box.width + 150), y: Math.round(view.y + view.height / 2) };

    // A selection dragged to the bottom edge and held there: the note scrolls
    // and the selection keeps its start on the note, above where it began.
    const before = await textTop();
    const edge = { x: spot.x + 40, y: Math.round(view.y + view.height - 6) };
    await driver
      .actions()
      .move(spot)
      .press()
      .move({ x: spot.x + 20, y: spot.y + 20, duration: 50 })
      .move({ ...edge, duration: 100 })
      .pause(800)
      .release()
      .perform();
    const scrolled = before - (await textTop());
    assert.ok(scrolled > 60, `the note scrolled by ${scrolled}`);
    const sel = await driver.findElement(By.css(".analyze-sel")).getRect();
    assert.ok(sel.y < spot.y - 40, `the selection starts at ${sel.y}, the press was at ${spot.y}`);

    // A middle press goes to the note's own panning. Last in this suite: the
    // driver delivers no release of the middle button.
    const held = await textTop();
    await driver
      .actions()
      .move(spot)
      .press(Button.MIDDLE)
      .move({ x: spot.x, y: spot.y - 120, duration: 100 })
      .perform();
    const panned = held - (await textTop());
    assert.ok(panned > 80, `the note moved up by ${panned}`);
    assert.equal((await driver.findElements(By.css(".analyze-overlay"))).length, 1);
  });
});
