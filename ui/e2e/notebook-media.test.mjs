// Media and the tool wheel in the notebook shell end to end: a file handed
// over with "tn:place-file" becomes a chip, a script chip pressed twice is
// only shown, the GIF picker asks a stub service on 127.0.0.1 once per pause
// in typing, a right-and-left chord opens the tool wheel, and a file dropped
// from another program lands where it was dropped.
//
// The GIF search goes to the service the build names: configure the build
// with -DTN_GIF_ORIGIN=http://127.0.0.1:47399 (or set TN_E2E_GIF_PORT to the
// port it names); other builds skip that test. The GIF download itself needs
// an https host on the Internet, so the test answers "gif_fetch" in the page
// with the stored bytes of a real GIF (through media_put).
//
// Dropping a file needs a program that drags one: a few lines of GTK built
// with the system compiler when the test runs, moved by xdotool.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { chmodSync, mkdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { Key } from "selenium-webdriver";
import { By, binary, freshFolders, startApp, tnInvoke, until, waitForAppFrame, writeSettings } from "./harness.mjs";
import { mainWindow } from "./appWindow.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const GIF_PORT = Number(process.env.TN_E2E_GIF_PORT ?? 47399);

// Whether the binary under test was built to ask the stub for GIFs; any other
// build would send the picker's first request to the outside service.
function builtForGifStub() {
  try {
    const cache = readFileSync(join(dirname(binary), "CMakeCache.txt"), "utf8");
    return cache.includes(`TN_GIF_ORIGIN:STRING=http://127.0.0.1:${GIF_PORT}\n`);
  } catch {
    return false;
  }
}
// A 1 × 1 GIF.
const GIF_B64 = "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";

function ok(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

/** A stand-in for xdg-open, first on PATH, so nothing real opens; it notes its arguments. */
function fakeOpener(dirs) {
  const bin = join(dirs.root, "bin");
  mkdirSync(bin, { recursive: true });
  const log = join(dirs.root, "opened.txt");
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\necho "$@" >> "${log}"\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
  return { bin, log };
}

/** The GIF service stub: notes every request with its arrival time. */
function gifStub() {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push({ url: req.url, at: Date.now() });
    res.setHeader("content-type", "application/json");
    const q = new URL(req.url, "http://x").searchParams.get("q") ?? "";
    res.end(
      JSON.stringify({
        data: [{ id: `g-${q || "top"}`, url: `https://media.klipy.com/t/${q || "top"}.gif`, width: 200, height: 100 }],
      }),
    );
  });
  return new Promise((resolve) => {
    server.once("error", () => resolve(null));
    server.listen(GIF_PORT, "127.0.0.1", () => resolve({ server, requests }));
  });
}

// A window whose button drags one file: the URI given as its argument.
const DRAG_SOURCE_C = `#include <gtk/gtk.h>
static void get_data(GtkWidget* w, GdkDragContext* c, GtkSelectionData* d, guint i, guint t, gpointer uri) {
  gchar* uris[] = { (gchar*)uri, NULL };
  gtk_selection_data_set_uris(d, uris);
}
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "tn-drag-source");
  gtk_window_move(GTK_WINDOW(win), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(win), 200, 120);
  GtkWidget* b = gtk_button_new_with_label("drag me");
  gtk_container_add(GTK_CONTAINER(win), b);
  gtk_drag_source_set(b, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(b);
  g_signal_connect(b, "drag-data-get", G_CALLBACK(get_data), argv[1]);
  gtk_widget_show_all(win);
  gtk_main();
}
`;

/** Builds the drag source; null when there is no compiler or GTK to build it with. */
function buildDragSource(dir) {
  const source = join(dir, "drag_source.c");
  const program = join(dir, "drag_source");
  writeFileSync(source, DRAG_SOURCE_C);
  const flags = spawnSync("pkg-config", ["--cflags", "--libs", "gtk+-3.0"], { encoding: "utf8" });
  if (flags.status !== 0) return null;
  const cc = spawnSync("cc", ["-o", program, source, ...flags.stdout.trim().split(/\s+/)], { encoding: "utf8" });
  return cc.status === 0 ? program : null;
}

const xdo = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

async function count(driver, css) {
  return (await driver.findElements(By.css(css))).length;
}

async function toasts(driver) {
  return driver.executeScript("return [...document.querySelectorAll('.toast')].map((t) => t.textContent)");
}

describe("media in the notebook shell", () => {
  let app;
  let dirs;
  let notePath;
  let opener;
  let stub;

  before(async () => {
    dirs = freshFolders();
    writeSettings(dirs, { autosave: false });
    opener = fakeOpener(dirs);
    process.env.PATH = `${opener.bin}:${process.env.PATH}`;
    stub = await gifStub();
    const parent = join(dirs.root, "notes");
    mkdirSync(parent, { recursive: true });
    const nb = ok(tnInvoke(dirs, "create_notebook", { parent, name: "Course" }), "create_notebook");
    notePath = ok(tnInvoke(dirs, "create_note", { notebookPath: nb }), "create_note").path;
    app = await startApp({ folders: dirs });
    const { driver } = app;
    await waitForAppFrame(driver);
    await driver.executeScript(
      "window.__TESSARINE__.emit('open-file', JSON.stringify(['tessarine', arguments[0]]))",
      nb,
    );
    // Every test here needs the shell: when it does not open, they all fail.
    await driver.wait(until.elementLocated(By.css(".ribbon")), 20000, "the notebook shell did not open");
    await driver.wait(
      until.elementLocated(By.css(".canvas-wrap")),
      20000,
      "the notebook shell did not open its canvas",
    );
  });

  after(async () => {
    await app?.stop();
    stub?.server.close();
  });

  test("a file handed over with tn:place-file becomes a chip; a script chip is only shown", async () => {
    const { driver } = app;
    const script = join(dirs.root, "build.sh");
    writeFileSync(script, "#!/bin/sh\necho built\n");
    const stored = ok(tnInvoke(dirs, "media_import", { path: script }), "media_import");
    const answer = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.dispatchEvent(new CustomEvent("tn:place-file", { detail: { file: arguments[0], notePath: arguments[1], done } }));
       setTimeout(() => done("no answer"), 8000);`,
      { key: stored.key, mime: stored.mime, size: stored.size, name: "build.sh" },
      notePath,
    );
    assert.equal(answer, "booting");
    const chip = await driver.wait(until.elementLocated(By.css(".file-chip")), 10000);
    // The driver's visible-text rule misreads clipped text under the canvas
    // transform, so the chip's own text is read.
    assert.match(await chip.getAttribute("textContent"), /build\.sh/);

    await driver.actions().doubleClick(chip).perform();
    const shown = "Programs and scripts don't run from a note. It's selected in the file manager instead.";
    await driver.wait(async () => (await toasts(driver)).includes(shown), 10000, "the file-manager toast");
    // What was handed to the desktop is the folder holding a copy, never the script.
    await driver.wait(() => existsSync(opener.log), 5000);
    assert.doesNotMatch(readFileSync(opener.log, "utf8"), /build\.sh/);
  });

  test("the GIF picker searches 220 ms after the last key; a picked GIF is one undo step", async (t) => {
    if (!stub) return t.skip(`port ${GIF_PORT} is taken`);
    if (!builtForGifStub()) return t.skip(`this build's GIF service is not the stub on 127.0.0.1:${GIF_PORT}`);
    const { driver } = app;
    await driver.executeScript("document.activeElement?.blur()");
    const before = await count(driver, ".img-obj");
    await driver.findElement(By.css('[data-command="media"]')).click();
    await driver.findElement(By.xpath("//div[contains(@class,'media-items')]/button[normalize-space()='Gif']")).click();
    const search = await driver.wait(until.elementLocated(By.css('input[placeholder="Search GIFs"]')), 5000);
    await driver.wait(
      async () => (await driver.executeScript("return document.activeElement?.placeholder")) === "Search GIFs",
      5000,
    );
    await sleep(400);
    assert.ok(
      stub.requests.some((r) => r.url.includes("/trending")),
      "the picker opens with the stub's trending list",
    );
    stub.requests.length = 0;

    // The three keys are typed by the page's own timers, 100 ms apart: one
    // driver call per key can take longer than the 220 ms pause on a busy
    // machine, which would be a real pause to the picker.
    const lastKey = await driver.executeAsyncScript(
      `const [input, done] = arguments;
       const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
       const type = (text) => {
         setValue.call(input, text);
         input.dispatchEvent(new Event("input", { bubbles: true }));
       };
       type("c");
       setTimeout(() => type("ca"), 100);
       setTimeout(() => { type("cat"); done(Date.now()); }, 200);`,
      search,
    );
    await sleep(800);
    assert.deepEqual(
      stub.requests.map((r) => new URL(r.url, "http://x").searchParams.get("q")),
      ["cat"],
    );
    const delay = stub.requests[0].at - lastKey;
    assert.ok(delay >= 200 && delay < 600, `searched ${delay} ms after the last key`);

    // The download needs the Internet: answer it with the bytes of a real GIF stored through media_put.
    const wrapped = await driver.executeScript(
      `
      const real = window.webkit.messageHandlers.tessarine;
      const post = real.postMessage.bind(real);
      const gif = arguments[0];
      const postMessage = (m) => m.cmd === "gif_fetch" ? post({ cmd: "media_put", bytesB64: gif, headers: { "x-ext": "gif" } }) : post(m);
      const tries = [
        () => { real.postMessage = postMessage; },
        () => Object.defineProperty(window.webkit.messageHandlers, "tessarine", { value: { postMessage }, configurable: true }),
        () => Object.defineProperty(window, "webkit", { value: { messageHandlers: { tessarine: { postMessage } } }, configurable: true }),
      ];
      for (const t of tries) {
        try { t(); } catch { continue; }
        if (window.webkit.messageHandlers.tessarine.postMessage === postMessage) return true;
      }
      return false;`,
      GIF_B64,
    );
    if (!wrapped) return t.skip("the page's command channel cannot be wrapped to stand in for the GIF download");
    const cell = await driver.wait(until.elementLocated(By.css('.gif-cell[title="Add this GIF"]')), 5000);
    await cell.click();
    await driver.wait(async () => (await count(driver, ".img-obj")) === before + 1, 10000, "the GIF is on the canvas");
    const size = await driver.executeScript(
      "const r = document.querySelectorAll('.img-obj')[arguments[0]].style; return [r.width, r.height]",
      before,
    );
    assert.deepEqual(size, ["200px", "100px"]);

    await driver.executeScript("document.activeElement?.blur()");
    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await driver.wait(async () => (await count(driver, ".img-obj")) === before, 5000, "one Ctrl+Z takes it away");
  });

  test("a right-and-left chord opens the tool wheel", async () => {
    const { driver } = app;
    await driver.executeScript("document.activeElement?.blur()");
    const wrap = await driver.findElement(By.css(".canvas-wrap"));
    // Away from the middle, where the earlier tests placed a chip and a picture.
    const r = await driver.executeScript(
      "const b = arguments[0].getBoundingClientRect(); return { x: b.left + b.width * 0.75, y: b.top + b.height * 0.7 };",
      wrap,
    );
    const at = { x: Math.round(r.x), y: Math.round(r.y) };
    // No browser driver holds two mouse buttons at once: the chord is sent as
    // the page would see it, a right press and then a left press.
    await driver.executeScript(
      `
      const [x, y] = arguments;
      const target = document.elementFromPoint(x, y);
      const send = (button, buttons) => target.dispatchEvent(new PointerEvent("pointerdown", {
        bubbles: true, cancelable: true, composed: true, pointerId: 1, pointerType: "mouse", isPrimary: true, button, buttons, clientX: x, clientY: y }));
      send(2, 2);
      send(0, 3);`,
      at.x,
      at.y,
    );
    await driver.wait(until.elementLocated(By.css(".tool-wheel")), 5000);
    const labels = await driver.executeScript(
      "return [...document.querySelectorAll('.tool-wheel .wheel-btn')].map((b) => b.textContent)",
    );
    assert.deepEqual(labels, ["Select", "Draw", "Delete", "Increase size", "Arrow", "Decrease size", "Line", "Lasso"]);
    const centre = await driver.executeScript(
      "const b = document.querySelector('.tool-wheel').getBoundingClientRect(); return [b.left, b.top]",
    );
    assert.deepEqual(centre.map(Math.round), [at.x, at.y]);
    await driver.findElement(By.css('.tool-wheel .wheel-btn[title="Arrow"]')).click();
    await driver.wait(async () => (await count(driver, ".tool-wheel")) === 0, 3000);
    assert.equal(
      await driver.executeScript(
        "return document.querySelector('.rb-tab[data-tab=\"Draw\"]').classList.contains('on')",
      ),
      true,
    );
    assert.equal(
      await driver.executeScript(
        "return document.querySelector('[data-tool=\"arrow\"]')?.getAttribute('aria-pressed')",
      ),
      "true",
    );
  });

  test("a file dropped from another program becomes a chip where it was dropped; the page stays", async (t) => {
    const program = buildDragSource(dirs.root);
    if (!program) return t.skip("no C compiler with GTK to build a drag source");
    const { driver } = app;
    const file = join(dirs.root, "Reading list 2.txt");
    writeFileSync(file, "chapter 3\n");
    const source = spawn(program, ["file://" + encodeURI(file)], { stdio: "ignore" });
    try {
      await sleep(1500);
      const page = await driver.getCurrentUrl();
      await driver.executeScript(`window.__drops = [];
        const hub = window.__TESSARINE__, emit = hub.emit.bind(hub);
        hub.emit = (name, payload) => { if (name === "drag-drop") window.__drops.push(JSON.parse(payload)); return emit(name, payload); };`);
      const { x: wx, y: wy } = mainWindow(app.dirs.appData);
      const r = await driver.executeScript(
        "const b = document.querySelector('.canvas-wrap').getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 };",
      );
      const to = { x: Math.round(wx + r.x), y: Math.round(wy + r.y) };
      xdo("mousemove", 60, 40);
      await sleep(200);
      xdo("mousedown", 1);
      await sleep(200);
      for (let i = 1; i <= 20; i++) {
        xdo("mousemove", Math.round(60 + ((to.x - 60) * i) / 20), Math.round(40 + ((to.y - 40) * i) / 20));
        await sleep(40);
      }
      await driver.wait(until.elementLocated(By.css(".file-drop-overlay")), 5000);
      assert.equal(await driver.findElement(By.css(".file-drop-overlay")).getText(), "Drop to add to this note");
      xdo("mouseup", 1);
      const chip = await driver.wait(
        async () => {
          for (const c of await driver.findElements(By.css(".file-chip")))
            if ((await c.getAttribute("textContent")).includes("Reading list 2.txt")) return c;
          return null;
        },
        10000,
        "the dropped file's chip",
      );
      const drops = await driver.executeScript("return window.__drops");
      assert.deepEqual([...new Set(drops.map((d) => d.type))], ["enter", "over", "drop"]);
      const drop = drops.at(-1);
      assert.deepEqual(drop.paths, [file]);
      const dpr = await driver.executeScript("return window.devicePixelRatio || 1");
      const cx = await driver.executeScript(
        "const b = arguments[0].getBoundingClientRect(); return b.left + b.width / 2;",
        chip,
      );
      assert.ok(
        Math.abs(cx - drop.position.x / dpr) < 2,
        `chip centred on the drop point (${cx} vs ${drop.position.x / dpr})`,
      );
      assert.equal(await count(driver, ".file-drop-overlay"), 0);
      assert.equal(await driver.getCurrentUrl(), page);
    } finally {
      source.kill();
    }
  });
});
