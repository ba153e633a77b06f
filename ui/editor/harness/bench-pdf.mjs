// Measures a large PDF object in the real application through the editor's
// test page: a 300-page PDF of more than 2 MiB (made here with pdf-lib, page
// numbers at the foot of every page) in one PDF object. Prints the time to
// the first rendered page, the range requests and bytes read by then, frame
// times while panning through 50 pages, and the time of page-number
// detection. Asserts nothing. Run through scripts/bench-pdf.

import { randomBytes } from "node:crypto";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { invokeFromPage, startApp, waitForFrame } from "../../e2e/harness.mjs";
import { harnessUrl } from "../../e2e/editorDriver.mjs";
import { encodePng } from "../../e2e/png.mjs";

const PAGES = 300,
  PAN_PAGES = 50,
  PAGE_WIDTH = 620;

function answer(reply, what) {
  if ("err" in reply) throw new Error(`${what}: ${reply.err}`);
  return reply.ok;
}

// Noise pictures do not compress, which keeps the file above 2 MiB.
function noisePng(w, h) {
  return encodePng(w, h, randomBytes(h * 3 * w));
}

async function makePdf() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 1; i <= PAGES; i++) {
    const page = doc.addPage([595, 842]);
    page.drawText(`Chapter ${Math.ceil(i / 10)}, slide ${i}`, { x: 60, y: 760, size: 22, font });
    page.drawText("Lorem ipsum dolor sit amet, consectetur adipiscing elit.", { x: 60, y: 700, size: 12, font });
    // Every page has a picture of its own, so what a page needs lies in
    // its own part of the file.
    page.drawImage(await doc.embedPng(noisePng(112, 112)), { x: 60, y: 300, width: 300, height: 300 });
    page.drawText(String(i), { x: 290, y: 30, size: 11, font });
  }
  return Buffer.from(await doc.save());
}

const app = await startApp();
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 180000 });
  await waitForFrame(driver);
  console.error("making the PDF");
  const bytes = await makePdf();
  const stored = JSON.parse(
    await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
     window.webkit.messageHandlers.tessarine.postMessage({ cmd: "media_put", bytesB64: arguments[0], headers: { "x-ext": "pdf" } })
       .then(done, (e) => done(JSON.stringify({ err: String(e) })));`,
      bytes.toString("base64"),
    ),
  );
  const file = answer(stored, "media_put");
  const path = answer(await invokeFromPage(driver, "create_blank_note", {}), "create_blank_note");
  const note = answer(await invokeFromPage(driver, "load_note", { path }), "load_note");
  const obj = {
    id: "p_bench",
    type: "pdf",
    x: 40,
    y: 40,
    z: 1,
    media: file.key,
    pages: Array.from({ length: PAGES }, (_, i) => i + 1),
    aspects: Array(PAGES).fill(842 / 595),
    layout: "stack",
    pageWidth: PAGE_WIDTH,
    gap: 14,
    numbering: "custom",
  };
  answer(
    await invokeFromPage(driver, "save_note_info", {
      payload: {
        ...note,
        media: { [file.key]: { mime: file.mime, size: file.size } },
        doc: { ...note.doc, canvas: { ...(note.doc.canvas ?? {}), objects: [obj] } },
      },
    }),
    "save_note_info",
  );

  console.error("opening it");
  await driver.get(harnessUrl(path));
  const first = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const began = performance.timeOrigin;
    const look = () => {
      if (document.querySelector(".pdf-page canvas.ready")) {
        const s = window.__pdfStats;
        return done({ at: performance.now(), requests: s.rangeRequests, bytes: s.bytes });
      }
      requestAnimationFrame(look);
    };
    look();`);

  const pan = await driver.executeAsyncScript(
    `
    const [pages, pageH] = arguments;
    const done = arguments[arguments.length - 1];
    const wrap = document.querySelector(".canvas-wrap");
    const r = wrap.getBoundingClientRect();
    const step = 60, frames = Math.ceil((pages * pageH) / step);
    const times = [];
    let last = null, n = 0;
    const tick = (t) => {
      if (last !== null) times.push(t - last);
      last = t;
      if (n++ >= frames) return done({ times, ready: document.querySelectorAll(".pdf-page canvas.ready").length });
      const at = { clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 };
      wrap.dispatchEvent(new WheelEvent("wheel", { deltaY: step, deltaMode: 0, ...at, bubbles: true, cancelable: true }));
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`,
    PAN_PAGES,
    PAGE_WIDTH * (842 / 595) + 14,
  );

  // Detection runs 400 ms after the object first shows; wait for it.
  const detect = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const until = performance.now() + 60000;
    const look = () => {
      const s = window.__pdfStats;
      // The masks reach the note a moment after detection ends.
      const masks = (window.__editor.note().doc.canvas.objects[0].masks || []).length;
      if ((s.detectMs.length && masks) || performance.now() > until)
        return done({ ms: s.detectMs[0] ?? null, masks, bytes: s.bytes, requests: s.rangeRequests });
      setTimeout(look, 100);
    };
    look();`);

  const sorted = [...pan.times].sort((a, b) => a - b);
  const pick = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const ms = (v) => (v === null || v === undefined ? "n/a" : `${v.toFixed(1)} ms`);
  console.log(`file: ${PAGES} pages, ${file.size} bytes`);
  console.log(`first page ready: ${ms(first.at)} after navigation start`);
  const share = ((100 * first.bytes) / file.size).toFixed(1);
  console.log(`by then: ${first.requests} range requests, ${first.bytes} bytes (${share} % of the file)`);
  const spread = `p50 ${ms(pick(0.5))}  p95 ${ms(pick(0.95))}  max ${ms(sorted[sorted.length - 1])}`;
  console.log(`panning ${PAN_PAGES} pages: ${pan.times.length} frames  ${spread}`);
  console.log(
    `page-number detection: ${ms(detect.ms)}, ${detect.masks} masks; in all ${detect.requests} range requests, ${detect.bytes} bytes`,
  );
} finally {
  await app.stop();
}
