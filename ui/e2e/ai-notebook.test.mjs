// The AI notebook pane against a fixture of its web app (notebook.test,
// served by chatSites.mjs from tests/fixtures/gnb) through the real
// application: a note goes up as a PDF source through the page's own Add
// sources dialog with its file input caught, is skipped while unchanged and
// replaces its older source once edited.
// Needs the end-to-end build: scripts/test configures it with the fixture
// hosts, the proxy on 127.0.0.1:47398 and the test certificate.

import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, startChatSites } from "./chatSites.mjs";
import { invokeFromPage, startApp, waitForAppFrame } from "./harness.mjs";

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
