// The AI notebook pane against a fixture of its web app (notebook.test,
// served by chatSites.mjs from tests/fixtures/gnb) through the real
// application: a note goes up as a PDF source through the page's own Add
// sources dialog with its file input caught, is skipped while unchanged and
// replaces its older source once edited. Off the web app nothing goes out: a
// link the user clicks to another host opens in the browser, and on a page
// of another host the notes, a question and the link are refused.
// Needs the end-to-end build: scripts/test configures it with the fixture
// hosts, the proxy on 127.0.0.1:47398 and the test certificate.

import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, notebookPageRuns, startChatSites } from "./chatSites.mjs";
import { invokeFromPage, recordEvents, seenEvents, startApp, waitForAppFrame, xdotool } from "./harness.mjs";
import { screenPoint } from "./appWindow.mjs";

const NOTEBOOK = "notebook.test";

test("notes go to the AI notebook as PDF sources, once per version", async () => {
  const sites = await startChatSites();
  const app = await startApp();
  try {
    const { driver, dirs } = app;
    await waitForAppFrame(driver);

    const physics = join(dirs.userProfile, "Physics");
    mkdirSync(physics, { recursive: true });
    const source = join(dirs.root, "Lecture 3.md");
    writeFileSync(source, "# Lecture 3\n\nMomentum is conserved.\n");
    const imported = await invokeFromPage(driver, "import_markdown", { src: source, destDir: physics });
    assert.ok(imported.ok, JSON.stringify(imported));
    const note = imported.ok.path;

    assert.deepEqual(await invokeFromPage(driver, "gnb_state", {}), { ok: { open: false } });
    const shown = await invokeFromPage(driver, "assistant_show", { host: "notebook", x: 600, y: 80, w: 700, h: 700 });
    assert.deepEqual(shown, { ok: true });
    await eventually(() => sites.requests.find((r) => r.host === NOTEBOOK && r.path === "/"));
    const go = await invokeFromPage(driver, "gnb_go", { url: `https://${NOTEBOOK}/notebook/phys1?x=1` });
    assert.deepEqual(go, { ok: null });
    await notebookPageRuns(sites, "phys1");
    await eventually(async () => {
      const state = (await invokeFromPage(driver, "gnb_state", {})).ok;
      return state.id === "phys1" && state.title === "Physics notebook";
    });

    const add = async () => {
      const answer = await invokeFromPage(driver, "gnb_add_notes", { notePaths: [note] });
      assert.ok(answer.ok, JSON.stringify(answer));
      return answer.ok;
    };
    assert.deepEqual(await add(), { uploaded: 1, replaced: 0, skipped: 0, notice: null, cancelled: false });
    const uploads = () => sites.reports.filter((r) => r.host === NOTEBOOK && r.event === "upload");
    const first = await eventually(() => uploads()[0]);
    assert.deepEqual(
      first.files.map((f) => [f.name, f.head]),
      [["Physics - Lecture 3.pdf", "%PDF-"]],
    );
    const choosers = sites.reports.filter((r) => r.event === "chooser");
    assert.ok(choosers.length > 0 && choosers.every((r) => r.opened === false), JSON.stringify(choosers));

    assert.deepEqual(await add(), { uploaded: 0, replaced: 0, skipped: 1, notice: null, cancelled: false });
    assert.equal(uploads().length, 1);

    // An edit saved: the old source goes, the new version comes.
    const loaded = (await invokeFromPage(driver, "load_note", { path: note })).ok;
    const saved = await invokeFromPage(driver, "save_note_info", {
      payload: { ...loaded, doc: { ...loaded.doc, revised: true } },
    });
    assert.ok("ok" in saved, JSON.stringify(saved));
    assert.deepEqual(await add(), { uploaded: 1, replaced: 1, skipped: 0, notice: null, cancelled: false });
    const deletions = sites.reports.filter((r) => r.host === NOTEBOOK && r.event === "delete");
    assert.deepEqual(
      deletions.map((r) => r.name),
      ["Physics - Lecture 3.pdf"],
    );
    assert.equal(uploads().length, 2);
  } finally {
    await app.stop();
    await sites.stop();
  }
});

test("off the web app nothing is sent: a clicked link goes to the browser, another host gets no note", async () => {
  const sites = await startChatSites();
  // A stand-in for xdg-open, first on PATH: it notes what the browser was given.
  const bin = mkdtempSync(join(tmpdir(), "tn-e2e-opener-"));
  const opened = join(bin, "opened.txt");
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\necho "$@" >> "${opened}"\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
  const previousPath = process.env.PATH;
  process.env.PATH = `${bin}:${previousPath}`;
  const app = await startApp();
  try {
    const { driver, dirs } = app;
    await waitForAppFrame(driver);
    const call = (cmd, args) => invokeFromPage(driver, cmd, args);
    const book = join(dirs.userProfile, "Physics");
    mkdirSync(book, { recursive: true });
    assert.ok("ok" in (await call("add_to_home", { paths: [book], makeNotebook: true })));
    const source = join(dirs.root, "Lecture 3.md");
    writeFileSync(source, "# Lecture 3\n\nMomentum is conserved.\n");
    const note = (await call("import_markdown", { src: source, destDir: book })).ok.path;

    await recordEvents(driver);
    assert.deepEqual(await call("assistant_show", { host: "notebook", x: 600, y: 80, w: 700, h: 700 }), { ok: true });
    const loaded = (url) => async () =>
      (await seenEvents(driver, "assistant")).find((e) => e.kind === "loaded" && e.detail === url);
    await eventually(loaded(`https://${NOTEBOOK}/`));
    const click = async (x, y) => {
      const [sx, sy] = await screenPoint(driver, 600 + x, 80 + y);
      xdotool("mousemove", String(sx), String(sy), "click", "1");
    };

    // The link to a chat site: the user's browser gets it, the pane stays.
    await click(150, 75);
    await eventually(
      () => existsSync(opened) && readFileSync(opened, "utf8").includes("https://claude.test/chat/away"),
    );
    // The Google account page is a page the pane may show: it goes there.
    await click(150, 275);
    await eventually(loaded("https://myaccount.test/chat/account"));

    const refusal = "The Gemini Notebook pane is not showing notebook.test. Open your notebook there first.";
    assert.deepEqual(await call("gnb_add_notes", { notePaths: [note] }), { err: refusal });
    assert.deepEqual(await call("gnb_ask", { text: "What is momentum?" }), { err: refusal });
    assert.deepEqual(await call("gnb_remember", { notePath: note, also: false }), { err: refusal });
    assert.deepEqual(
      sites.requests.filter((r) => r.host === "claude.test"),
      [],
      "the clicked chat site was never reached from the pane",
    );
    const elsewhere = sites.reports.filter((r) => r.host !== NOTEBOOK && r.event !== "load");
    assert.deepEqual(elsewhere, [], "no file, text or send reached another host");
  } finally {
    await app.stop();
    await sites.stop();
    process.env.PATH = previousPath;
    rmSync(bin, { recursive: true, force: true });
  }
});
