// Measures the canvas editor in the real application through its test page:
// a generated note of 5,000 strokes (40 points each, spread over 20,000 ×
// 20,000 units) is opened, then panned by wheel events for 600 frames.
// Prints the figures; asserts nothing. Run through scripts/bench-editor.

import { invokeFromPage, startApp, waitForFrame } from "../../e2e/harness.mjs";
import { harnessUrl } from "../../e2e/editorDriver.mjs";

const STROKES = Number(process.env.BENCH_STROKES ?? 5000),
  POINTS = 40,
  SPAN = 20000,
  FRAMES = 600;

function answer(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

const app = await startApp();
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 120000 });
  await waitForFrame(driver);
  console.error("making the note");
  const path = answer(await invokeFromPage(driver, "create_blank_note", {}), "create_blank_note");
  // The note is made and saved inside the page: its 200,000 points would be
  // slow through the driver's protocol.
  const made = await driver.executeAsyncScript(
    `
    const [path, strokes, points, span] = arguments;
    const done = arguments[arguments.length - 1];
    const call = (cmd, args) => window.webkit.messageHandlers.tessarine.postMessage({ cmd, args }).then((r) => JSON.parse(r));
    let seed = 7;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    call("load_note", { path }).then((loaded) => {
      if (loaded.err) return done(loaded.err);
      const note = loaded.ok;
      const objects = [];
      for (let i = 0; i < strokes; i++) {
        const pts = [];
        let x = 0, y = 0;
        for (let k = 0; k < points; k++) {
          pts.push([Math.round(x * 10) / 10, Math.round(y * 10) / 10]);
          x += 2 + rnd() * 4;
          y += (rnd() - 0.5) * 6;
        }
        objects.push({ id: "d_b" + i, type: "drawing", x: Math.round(rnd() * span), y: Math.round(rnd() * span), z: i + 1,
          item: { kind: "stroke", points: pts, width: 2, color: "#23201c" } });
      }
      note.doc = { ...note.doc, canvas: { ...(note.doc.canvas || {}), objects } };
      return call("save_note_info", { payload: note }).then((r) => done(r.err ? String(r.err) : "ok"));
    }, (e) => done(String(e)));`,
    path,
    STROKES,
    POINTS,
    SPAN,
  );
  if (made !== "ok") throw new Error(`making the note: ${made}`);

  console.error("opening it");
  await driver.get(harnessUrl(path));
  await driver.wait(
    async () => driver.executeScript("return !!(window.__editor && window.__editor.firstRender !== null)"),
    60000,
  );
  const open = await driver.executeScript(
    "return { first: window.__editor.firstRender, count: window.__editor.note().doc.canvas.objects.length }",
  );

  // Frames with nothing to do: what the display itself allows.
  const idle = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const times = [];
    let last = null;
    const tick = (t) => {
      if (last !== null) times.push(t - last);
      last = t;
      if (times.length >= 60) return done(times);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`);

  const run = await driver.executeAsyncScript(
    `
    const frames = arguments[0];
    const done = arguments[arguments.length - 1];
    const wrap = document.querySelector(".canvas-wrap");
    const r = wrap.getBoundingClientRect();
    const rendersBefore = window.__editor.renders;
    const times = [];
    let last = null, n = 0;
    const tick = (t) => {
      if (last !== null) times.push(t - last);
      last = t;
      if (n++ >= frames) return done({ times, renders: window.__editor.renders - rendersBefore });
      // Down for the first half, then back and across.
      const down = n <= frames / 2;
      wrap.dispatchEvent(new WheelEvent("wheel", { deltaX: down ? 0 : 30, deltaY: down ? 40 : -40, deltaMode: 0,
        clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, bubbles: true, cancelable: true }));
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`,
    FRAMES,
  );

  const sorted = [...run.times].sort((a, b) => a - b);
  const pick = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`objects: ${open.count}`);
  console.log(`open to first render: ${ms(open.first)}`);
  const idleSorted = [...idle].sort((a, b) => a - b);
  console.log(`idle frames: p50 ${ms(idleSorted[Math.floor(idleSorted.length / 2)])}`);
  console.log(
    `frames: ${run.times.length}  p50 ${ms(pick(0.5))}  p95 ${ms(pick(0.95))}  max ${ms(sorted[sorted.length - 1])}`,
  );
  console.log(`object-layer renders while panning: ${run.renders}`);
} finally {
  await app.stop();
}
