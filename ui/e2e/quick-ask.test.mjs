// A quick ask through the real application against the fixture chat site
// (chatSites.mjs): the hidden view applies the model choice, gives the staged
// picture to the page's file input, sends the question and streams the
// answer as "quick" events; quick_stop ends a slow reply at its stop button.
// Needs the end-to-end build (fixture hosts, proxy and test certificate).

import assert from "node:assert/strict";
import { test } from "node:test";
import { eventually, startChatSites } from "./chatSites.mjs";
import { invokeFromPage, startApp, waitForAppFrame } from "./harness.mjs";

const PNG_1x1 = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

async function recordEvents(driver) {
  await driver.executeScript(`
    const hub = window.__TESSARINE__;
    const emit = hub.emit.bind(hub);
    window.__seenEvents = [];
    hub.emit = (name, payload) => { window.__seenEvents.push([name, payload]); emit(name, payload); };`);
}

async function quickEvents(driver, id) {
  const all = await driver.executeScript(
    "return window.__seenEvents.filter((e) => e[0] === 'quick').map((e) => typeof e[1] === 'string' ? JSON.parse(e[1]) : e[1])",
  );
  return all.filter((e) => e.id === id);
}

test("a quick ask chooses the model, attaches the picture and streams the answer; a stop ends it", async () => {
  const sites = await startChatSites();
  const app = await startApp();
  try {
    const { driver } = app;
    await waitForAppFrame(driver);
    await recordEvents(driver);

    const staged = await invokeFromPage(driver, "stage_analyze_png", { pngB64: PNG_1x1 });
    assert.ok(staged.ok, JSON.stringify(staged));
    const asked = invokeFromPage(driver, "quick_ask", {
      id: 1,
      host: "claude",
      text: "2+2?",
      fresh: true,
      prefs: JSON.stringify({ model: "Opus 4.1" }),
      filePaths: [staged.ok],
    });
    assert.deepEqual(await asked, { ok: null });

    const events = await quickEvents(driver, 1);
    const last = events.at(-1);
    assert.equal(last.done, true);
    assert.equal(last.error, null);
    assert.equal(last.text, "The answer is **4**.");
    const texts = events.filter((e) => !e.done).map((e) => e.text);
    assert.ok(texts.length >= 1 && texts.at(-1) === last.text, JSON.stringify(texts));
    for (let i = 1; i < texts.length; i++) assert.ok(texts[i].startsWith(texts[i - 1]), JSON.stringify(texts));

    const claude = sites.reports.filter((r) => r.host === "claude.test");
    const model = claude.findIndex((r) => r.event === "model");
    const send = claude.findIndex((r) => r.event === "send");
    assert.ok(model >= 0 && send > model, JSON.stringify(claude.map((r) => r.event)));
    assert.equal(claude[model].label, "Opus 4.1");
    assert.equal(claude[model].trusted, true);
    const files = claude.find((r) => r.event === "files");
    assert.equal(files.via, "input");
    assert.equal(files.files.length, 1);
    assert.match(files.files[0].name, /^analyze-.*\.png$/);
    assert.equal(claude[send].text, "2+2?");

    // A slow reply: the stop button is clicked and the partial text stays.
    // Started without waiting: the driver runs one script at a time.
    await driver.executeScript(
      `window.__slow = null;
       window.webkit.messageHandlers.tessarine.postMessage({ cmd: "quick_ask", args: arguments[0] })
         .then((r) => (window.__slow = JSON.parse(r)), (e) => (window.__slow = { err: String(e) }));`,
      { id: 2, host: "claude", text: "slow one", fresh: true },
    );
    await eventually(async () => (await quickEvents(driver, 2)).some((e) => e.text));
    await eventually(() => sites.reports.some((r) => r.event === "send" && r.text === "slow one"));
    await new Promise((r) => setTimeout(r, 2000));
    assert.deepEqual(await invokeFromPage(driver, "quick_stop"), { ok: null });
    assert.deepEqual(await eventually(() => driver.executeScript("return window.__slow")), { ok: null });
    await eventually(() => sites.reports.some((r) => r.event === "stop"));
    const stopped = (await quickEvents(driver, 2)).at(-1);
    assert.equal(stopped.done, true);
    assert.equal(stopped.error, null);
    assert.equal(stopped.text, "The partial answer");
  } finally {
    await app.stop();
    await sites.stop();
  }
});
