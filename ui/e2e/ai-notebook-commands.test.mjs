// The AI notebook's question and Audio Overview commands through the real
// application against the fixture of its web app (notebook.test, served by
// chatSites.mjs from tests/fixtures/gnb): a question reaches the page as
// typed, the answer comes back as the Markdown the page's Copy puts on the
// clipboard (the user's own clipboard given back, and never taken for the
// answer when Copy does nothing), a citation opens its source, a held send button is reported,
// the customize dialog is read and set, and a finished overview's Download
// lands in the media store with one "gnb-download".
// Needs the end-to-end build (see ai-notebook.test.mjs).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, notebookPageRuns, startChatSites } from "./chatSites.mjs";
import { invokeFromPage, recordEvents, seenEvents, startApp, waitForAppFrame } from "./harness.mjs";

const NOTEBOOK = "notebook.test";
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

test("questions, answers, the Audio Overview dialog and a podcast download", async () => {
  const sites = await startChatSites();
  const app = await startApp();
  try {
    const { driver, dirs } = app;
    await waitForAppFrame(driver);
    await recordEvents(driver);
    const call = async (cmd, args = {}) => invokeFromPage(driver, cmd, args);
    const ok = async (cmd, args = {}) => {
      const answer = await call(cmd, args);
      assert.ok("ok" in answer, `${cmd}: ${JSON.stringify(answer)}`);
      return answer.ok;
    };
    const reports = (event) => sites.reports.filter((r) => r.host === NOTEBOOK && r.event === event);

    assert.deepEqual(await call("gnb_reply"), { err: "Open the Gemini Notebook pane first." });
    await ok("assistant_show", { host: "notebook", x: 600, y: 80, w: 700, h: 700 });
    await eventually(() => sites.requests.find((r) => r.host === NOTEBOOK && r.path === "/"));
    await ok("gnb_go", { url: `https://${NOTEBOOK}/notebook/phys1` });
    await notebookPageRuns(sites, "phys1");
    await eventually(async () => (await ok("gnb_state")).id === "phys1");

    // A question with quotes, a backslash and a line break arrives as typed.
    assert.deepEqual(await ok("gnb_reply"), { count: 0, done: false });
    const question = 'What is "momentum"?\\ \nExplain.';
    assert.equal(await ok("gnb_ask", { text: question }), null);
    assert.equal((await eventually(() => reports("question")[0])).text, question);
    await eventually(async () => {
      const reply = await ok("gnb_reply");
      return reply.count === 1 && reply.done === true && reply.busy !== true;
    });
    // The user's own clipboard text: given back after the page's Copy, and
    // never taken for the answer when Copy does nothing.
    const mine = "private: my bank PIN is 0000";
    execFileSync("xclip", ["-selection", "clipboard", "-i"], { input: mine, stdio: ["pipe", "ignore", "ignore"] });
    const clipboard = () => execFileSync("xclip", ["-selection", "clipboard", "-o"], { encoding: "utf8" });
    assert.equal(clipboard(), mine);
    assert.equal(await ok("gnb_last_answer"), "**Momentum** is conserved in every collision.");
    assert.equal(reports("copy").length, 1);
    assert.equal(clipboard(), mine);
    sites.options.gnb.copyDoesNothing = true;
    await pause(700);
    const rendered = await ok("gnb_last_answer");
    assert.equal(reports("copy").length, 2);
    assert.match(rendered, /^Momentum is conserved in every collision\./);
    assert.equal(clipboard(), mine);
    sites.options.gnb.copyDoesNothing = false;

    sites.options.gnb.cited = "Lecture 3.pdf";
    assert.equal(await ok("gnb_show_source"), "Lecture 3.pdf");
    assert.equal((await ok("gnb_state")).tab, "chat");

    sites.options.gnb.holdSend = true;
    await pause(700);
    assert.deepEqual(await call("gnb_ask", { text: "again" }), {
      err: "Gemini Notebook would not send the question.",
    });
    assert.equal(reports("question").length, 1);
    // The panel logs what it shows with where the pane stood.
    const log = await ok("gnb_log", { line: "Gemini Notebook would not send the question." });
    const lines = readFileSync(log, "utf8").trimEnd().split("\n");
    assert.equal(lines.length, 1);
    assert.ok(lines[0].endsWith("Gemini Notebook would not send the question. | /notebook/phys1 tab=chat"), lines[0]);
    sites.options.gnb.holdSend = false;

    // The customize dialog, read and set, then Generate.
    const options = await ok("gnb_audio_options");
    assert.equal((await ok("gnb_state")).tab, "studio");
    assert.deepEqual(
      options.groups.map((g) => [g.kind, g.index, g.label, g.items ? g.items.map((i) => i.checked) : g.value]),
      [
        ["radio", 0, "Format", [true, false]],
        ["toggle", 0, "Length", [false, true, false]],
        ["dropdown", 0, "Language", "English"],
      ],
    );
    assert.equal(options.hasFocus, true);
    assert.equal(await ok("gnb_audio_set", { kind: "radio", index: 0, k: 1 }), null);
    assert.equal(await ok("gnb_audio_set", { kind: "toggle", index: 0, k: 2 }), null);
    const choices = await ok("gnb_audio_menu", { index: 0 });
    assert.deepEqual(
      choices.map((c) => [c.k, c.label]),
      [
        [0, "English"],
        [1, "Deutsch"],
        [2, "Español"],
      ],
    );
    assert.deepEqual(await call("gnb_audio_pick", { k: 3 }), { err: "That choice is not on the page." });
    assert.equal(await ok("gnb_audio_pick", { k: 1 }), null);
    assert.equal(await ok("gnb_audio_generate", { focus: 'the "key" ideas' }), null);
    const generated = await eventually(() => reports("generate")[0]);
    assert.deepEqual(
      [generated.notebook, generated.focus, generated.format, generated.length, generated.language],
      ["phys1", 'the "key" ideas', 1, 2, "Deutsch"],
    );

    // The overview turns ready; its Download is stored and announced once.
    await eventually(async () => (await ok("gnb_audio_titles")).length === 1);
    assert.deepEqual(await ok("gnb_audio_titles"), ["Overview 1"]);
    const title = await eventually(async () => ok("gnb_podcast_ready", { known: [] }));
    assert.equal(title, "Overview 1");
    assert.deepEqual(await ok("gnb_audio_ready"), ["Overview 1"]);
    assert.equal(await ok("gnb_podcast_ready", { known: ["Overview 1"] }), null);
    assert.deepEqual(await call("gnb_podcast_download", { title: "Overview 9" }), {
      err: "The audio overview is no longer listed.",
    });
    assert.equal(await ok("gnb_podcast_download", { title }), null);
    const downloads = () => seenEvents(driver, "gnb-download");
    const stored = await eventually(async () => (await downloads())[0]);
    // The payload's text keeps its members in order (WebDriver's copy of the object does not).
    const [text] = await driver.executeScript(
      "return window.__seenEvents.filter((e) => e[0] === 'gnb-download').map((e) => e[1])",
    );
    assert.deepEqual(Object.keys(JSON.parse(text)), ["key", "mime", "size", "name", "error"]);
    assert.match(stored.key, /^media\/[0-9a-f]{16}\.m4a$/);
    assert.deepEqual(
      [stored.mime, stored.size, stored.name, stored.error],
      ["audio/mp4", sites.options.gnb.audio.length, "Overview 1.m4a", ""],
    );
    const cache = join(dirs.localAppData, "Tessarine", "cache");
    assert.deepEqual(readFileSync(join(cache, stored.key)), sites.options.gnb.audio);
    assert.deepEqual(readdirSync(join(cache, "downloads")), []);

    // Listen opens the dialog itself; a second download adds no second event.
    assert.equal(await ok("gnb_listen", { focus: "" }), null);
    await eventually(() => reports("generate")[1]);
    assert.equal(await ok("gnb_podcast_download", { title }), null);
    await eventually(async () => (await downloads()).length === 2);
    await pause(1000);
    assert.equal((await downloads()).length, 2);
    assert.ok(!existsSync(join(cache, "downloads", "2-Overview 1.m4a")));
  } finally {
    await app.stop();
    await sites.stop();
  }
});
