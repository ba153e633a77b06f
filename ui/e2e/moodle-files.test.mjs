// Files and drags out of the Moodle pane against the fixture site
// (chatSites.mjs), through the real application: a course page's PDF
// download reaches the media store and the main page hears "moodle-download"
// with the cleaned name; an HTML page served as a PDF is refused and
// removed; a ZIP is left to the engine's own download folder. A file drag
// posted from the page shows the chip while button 1 is held (xdotool),
// reports moves, and one end at the release. A sandboxed frame of the
// campus portal that navigates to the message address stores nothing.

import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, FIXTURE_PDF, startChatSites } from "./chatSites.mjs";
import { invokeFromPage, recordEvents, seenEvents, startApp, waitForAppFrame, xdotool } from "./harness.mjs";

const FILES = "https://moodle.uni.test/fixture/files/page";

const show = (driver, url) => invokeFromPage(driver, "moodle_show", { url, bounds: { x: 600, y: 80, w: 500, h: 400 } });
const evalInPane = (driver, script) => invokeFromPage(driver, "moodle_eval", { script });

async function openFilesPage(driver) {
  await recordEvents(driver);
  assert.deepEqual(await show(driver, FILES), { ok: true });
  await eventually(async () =>
    (await seenEvents(driver, "moodle-msg")).find(
      (e) => e.type === "page" && e.phase === "finished" && e.url === FILES,
    ),
  );
}

test("a course page's PDF download is stored, a fake PDF refused, a ZIP left alone", async () => {
  const sites = await startChatSites();
  // The engine's own download folder for what the pane does not take.
  const config = mkdtempSync(join(tmpdir(), "tn-e2e-config-"));
  const engineDownloads = join(config, "downloads");
  mkdirSync(engineDownloads);
  writeFileSync(join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${engineDownloads}"\n`);
  const previous = process.env.XDG_CONFIG_HOME;
  process.env.XDG_CONFIG_HOME = config;
  const app = await startApp();
  try {
    const { driver, dirs } = app;
    await waitForAppFrame(driver);
    await openFilesPage(driver);
    const downloads = () => seenEvents(driver, "moodle-download");
    const cache = join(dirs.localAppData, "Tessarine", "cache", "downloads");

    assert.deepEqual(await evalInPane(driver, `document.getElementById("pdf").click()`), { ok: null });
    const stored = await eventually(async () => (await downloads())[0]);
    assert.equal(stored.state, "completed", JSON.stringify(stored));
    assert.equal(stored.name, "Slides_ Week_3.pdf");
    assert.equal(stored.mime, "application/pdf");
    assert.equal(stored.size, FIXTURE_PDF.length);
    assert.match(stored.key, /^media\/[0-9a-f]{16}\.pdf$/);
    assert.deepEqual([stored.insert, stored.source, stored.token, stored.message], [false, false, 0, ""]);
    const media = join(dirs.localAppData, "Tessarine", "cache", stored.key);
    assert.equal(readFileSync(media, "latin1"), FIXTURE_PDF);
    assert.deepEqual(readdirSync(cache), []);

    assert.deepEqual(await evalInPane(driver, `document.getElementById("html").click()`), { ok: null });
    const refused = await eventually(async () => (await downloads())[1]);
    assert.deepEqual(
      [refused.state, refused.message, refused.name, refused.key],
      ["error", "The download was not a PDF.", "report.pdf", ""],
    );
    assert.deepEqual(readdirSync(cache), []);

    assert.deepEqual(await evalInPane(driver, `document.getElementById("zip").click()`), { ok: null });
    await eventually(() => readdirSync(engineDownloads).includes("Notes.zip"));
    assert.equal((await downloads()).length, 2, "a ZIP is not reported");
    assert.deepEqual(readdirSync(cache), []);
  } finally {
    await app.stop();
    await sites.stop();
    if (previous === undefined) delete process.env.XDG_CONFIG_HOME;
    else process.env.XDG_CONFIG_HOME = previous;
    rmSync(config, { recursive: true, force: true });
  }
});

test("a frame of a course page that navigates to the message address is never heard", async () => {
  const sites = await startChatSites();
  const app = await startApp();
  try {
    const { driver, dirs } = app;
    await waitForAppFrame(driver);
    await recordEvents(driver);
    // The campus portal first, so that the test certificate is taken for its host.
    const portal = "https://campus.uni.test/portal/co_loc_wbpi.list";
    assert.deepEqual(await show(driver, portal), { ok: true });
    const finished = (url) => async () =>
      (await seenEvents(driver, "moodle-msg")).find(
        (e) => e.type === "page" && e.phase === "finished" && e.url === url,
      );
    await eventually(finished(portal));
    assert.deepEqual(await evalInPane(driver, `location.assign("https://moodle.uni.test/fixture/framed")`), {
      ok: null,
    });
    const tried = await eventually(() => sites.reports.find((r) => r.event === "frame-tried"));
    assert.equal(tried.tried, 6, "every navigation of the frame was asked for");
    await eventually(() => sites.reports.find((r) => r.event === "top-sent"));
    // The page's own PDF arrives through the channel; the frame's never do.
    const downloads = await eventually(async () => {
      const seen = await seenEvents(driver, "moodle-download");
      return seen.length > 0 && seen;
    });
    await new Promise((r) => setTimeout(r, 1000));
    const names = (await seenEvents(driver, "moodle-download")).map((d) => [d.name, d.state, d.insert, d.source]);
    assert.deepEqual(names, [["top.pdf", "completed", true, false]], JSON.stringify(downloads));
    assert.deepEqual(readdirSync(join(dirs.localAppData, "Tessarine", "cache", "media")).length, 1);
    assert.equal(sites.requests.filter((r) => r.host === "tessarine-msg.local").length, 0);
  } finally {
    await app.stop();
    await sites.stop();
  }
});

const chips = () => {
  try {
    return xdotool("search", "--class", "TessarineDragChip");
  } catch {
    return ""; // xdotool ends with 1 when nothing matches
  }
};

test("a file drag shows the chip while the button is held and ends once at the release", async () => {
  const sites = await startChatSites();
  const app = await startApp();
  try {
    const { driver } = app;
    await waitForAppFrame(driver);
    await openFilesPage(driver);
    const drags = async () => (await seenEvents(driver, "moodle-msg")).filter((e) => e.type.startsWith("file-drag"));

    xdotool("mousemove", "700", "300");
    xdotool("mousedown", "1");
    const post = `window.tessarinePost({ type: "file-drag-begin", url: "https://moodle.uni.test/f.pdf", name: "Slides.pdf", cx: 5, cy: 6 })`;
    assert.deepEqual(await evalInPane(driver, post), { ok: null });
    const begin = await eventually(async () => (await drags()).find((e) => e.type === "file-drag-begin"));
    assert.deepEqual(
      [begin.url, begin.name, begin.px, begin.py, begin.cx, begin.cy],
      ["https://moodle.uni.test/f.pdf", "Slides.pdf", 700, 300, 5, 6],
    );
    await eventually(() => chips() !== "");
    xdotool("mousemove", "400", "500");
    const moved = await eventually(async () =>
      (await drags()).find((e) => e.type === "file-drag-move" && e.px === 400),
    );
    assert.deepEqual([moved.py, moved.name], [500, "Slides.pdf"]);
    xdotool("mouseup", "1");
    const end = await eventually(async () => (await drags()).find((e) => e.type === "file-drag-end"));
    assert.deepEqual([end.px, end.py, end.x, end.y], [400, 500, 400, 500]);
    await eventually(() => chips() === "");
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await drags()).filter((e) => e.type === "file-drag-end").length, 1);
  } finally {
    try {
      xdotool("mouseup", "1");
    } catch {
      // already up
    }
    await app.stop();
    await sites.stop();
  }
});
