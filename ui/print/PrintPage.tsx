// The page the headless print browser loads: every page of every note of
// the job as one sheet of paper, the canvas drawn by the static renderer.

import { useEffect, useState } from "react";
import { StaticNote } from "../editor/static/StaticNote";
import type { NotePayload } from "../app/api/records";
import { loadJob, type Loaded, type PrintJob, type PrintPage as Page } from "./job";
import { collectStamps, waitAndReport, type Box, type SheetView } from "./report";

function boxOf(el: Element): Box {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
}

function sheetViews(): SheetView[] {
  return Array.from(document.querySelectorAll(".print-sheet")).map((sheet) => {
    const content = sheet.querySelector(".content-clip");
    return {
      box: boxOf(sheet),
      content: content ? boxOf(content) : null,
      stamps: Array.from(sheet.querySelectorAll("[data-stamp]")).map((el) => ({
        box: boxOf(el),
        stamp: el.getAttribute("data-stamp") ?? "",
        slot: el.getAttribute("data-slot") ?? "",
      })),
    };
  });
}

function complete(): boolean {
  if (!document.querySelector(".print-sheet")) return false;
  const images = Array.from(document.images).every((img) => img.complete);
  const canvases = Array.from(document.querySelectorAll("canvas")).every((c) => c.classList.contains("ready"));
  return images && canvases;
}

const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(null)));

function report(loaded: Loaded) {
  const pages: Page[] = "job" in loaded ? loaded.job.notes.flatMap((n) => n.pages) : [];
  void waitAndReport({
    fontsReady: () => document.fonts.ready,
    complete,
    frames: async () => {
      await frame();
      await frame();
    },
    stamps: () => collectStamps(sheetViews(), pages),
    publish: (stamps) => {
      if (stamps) (window as unknown as { __tnStamps: unknown }).__tnStamps = stamps;
      document.documentElement.dataset.ready = "1";
    },
  });
}

function Sheet(p: { note: PrintJob; page: Page; pageNumbers: boolean; date: string | null; stamp: Set<string> }) {
  const { w, h, margin } = p.note.sheet;
  const page = p.page;
  const areaW = w - 2 * margin;
  const areaH = h - 2 * margin - page.titleBlock;
  const view = page.clip
    ? { x: page.x, y: page.y, w: page.w, h: page.h }
    : { x: page.x, y: page.y, w: areaW / page.scale, h: Math.max(1, areaH / page.scale) };
  const only = page.ids ? { ids: new Set(page.ids), slots: page.pdfSlots ?? [] } : null;
  const windowStyle = page.clip
    ? { left: page.ox, top: page.oy, width: page.w * page.scale, height: page.h * page.scale }
    : { left: 0, top: 0, width: "100%", height: "100%" };
  return (
    <div className={`pdf-page print-sheet ${w > h ? "landscape" : "portrait"}`} style={{ width: w, height: h }}>
      <div className="content-clip" style={{ left: margin, top: margin, width: areaW, height: h - 2 * margin }}>
        {page.title !== undefined ? (
          <div className="pdf-title" style={{ left: 0, top: 0, height: page.titleBlock, fontSize: "15pt" }}>
            {page.title}
          </div>
        ) : null}
        <div className="pdf-content" style={{ top: page.titleBlock, height: areaH }}>
          <div className="print-window" style={windowStyle}>
            <div className="pdf-static">
              <div
                className="print-canvas"
                style={{ transform: `scale(${page.scale}) translate(${-page.x}px, ${-page.y}px)` }}
              >
                <StaticNote
                  note={p.note.payload as unknown as Pick<NotePayload, "doc" | "media">}
                  view={view}
                  only={only}
                  stamp={p.stamp}
                  mediaBase={new URL("media", location.href).href}
                />
              </div>
            </div>
          </div>
        </div>
      </div>
      {p.pageNumbers ? <div className="print-mark print-number">{`${page.number} / ${page.total}`}</div> : null}
      {p.date ? (
        <div className="print-mark print-date" style={{ left: margin }}>
          {p.date}
        </div>
      ) : null}
    </div>
  );
}

export function PrintPage() {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  useEffect(() => {
    void loadJob((url) => fetch(url)).then((result) => {
      setLoaded(result);
      report(result);
    });
  }, []);
  if (!loaded) return null;
  if ("error" in loaded) return <pre>{loaded.error}</pre>;
  const job = loaded.job;
  const stamp = new Set(job.stampIds);
  const date = job.exportDate ? job.date : null;
  return (
    <div className="pdf-scroll print-root">
      {job.notes.flatMap((note, n) =>
        note.pages.map((page, i) => (
          <Sheet key={`${n}-${i}`} note={note} page={page} pageNumbers={job.pageNumbers} date={date} stamp={stamp} />
        )),
      )}
    </div>
  );
}
