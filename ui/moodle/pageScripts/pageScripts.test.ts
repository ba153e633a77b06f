// @vitest-environment jsdom
// The page scripts as the pane sends them: built into one text each and run
// in a jsdom page with a recording `tessarinePost`.

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { fileParts } from "./files";
import { MONTHS, weekFinderScript, weekParts } from "./week";

const SITE = { moodleDomain: "moodle.uni.test", federationDomain: "fed.test" };
let posted: Record<string, unknown>[] = [];

function runText(text: string): void {
  new Function(text)();
}

beforeEach(() => {
  posted = [];
  const w = window as unknown as Record<string, unknown>;
  w.tessarinePost = (m: Record<string, unknown>) => {
    posted.push(m);
    return Promise.resolve(true);
  };
  w.M = { cfg: { sesskey: "k" } };
  window.history.replaceState({}, "", "/course/view.php?id=7");
});

afterEach(() => {
  const w = window as unknown as Record<string, unknown>;
  (w.__tnWeekObs as MutationObserver | undefined)?.disconnect();
  clearInterval(w.__tnWeekTimer as number);
  document.body.innerHTML = "";
});

const until = async (check: () => unknown, ms = 6000) => {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error("timed out");
    await new Promise((r) => setTimeout(r, 20));
  }
};

describe("date ranges in section titles", () => {
  const jan5 = { y: 2025, m: 1, d: 5 };
  it.each([
    ["28.12. - 10.01.", jan5, true],
    ["28.12. – 10.01.", jan5, true],
    ["12.01. - 18.01.", jan5, false],
    ["3. Januar bis 9. Januar", jan5, true],
    ["Dec 29th, 2024 - Jan 4th, 2025", jan5, false],
    ["Dec 30 - Jan 5", jan5, true],
    ["30. Dezember 24 - 5. Jänner", jan5, false],
    ["Woche 3 (nothing dated)", jan5, false],
  ])("%s on %o holds today: %s", (title, today, holds) => {
    expect(weekParts.holdsToday(title, today, MONTHS)).toBe(holds);
  });
});

describe("the week finder", () => {
  it("reports the section marked current with high confidence, skipping General", async () => {
    document.body.innerHTML = `
      <ul><li class="section"><h3 class="sectionname">General</h3></li>
      <li class="section"><h3 class="sectionname">Week 1</h3></li>
      <li class="section current"><h3 class="sectionname">Week 2: Beams</h3></li></ul>`;
    runText(weekFinderScript(SITE));
    await until(() => posted.length > 0);
    expect(posted).toEqual([{ type: "week", title: "Week 2: Beams", confidence: "high" }]);
  });

  it("without marks or dates takes the highest week number with low confidence", async () => {
    document.body.innerHTML = `
      <li class="section"><h3 class="sectionname">Week 3</h3></li>
      <li class="section"><h3 class="sectionname">Week 12</h3></li>`;
    runText(weekFinderScript(SITE));
    await until(() => posted.length > 0);
    expect(posted).toEqual([{ type: "week", title: "Week 12", confidence: "low" }]);
  });

  it("a dated section holding today wins, and a collapsed one is opened", async () => {
    document.body.innerHTML = `
      <li class="section" data-number="1"><h3 class="sectionname">28.12. - 10.01.</h3>
        <div id="coursecontentcollapse1" class="collapse">x</div></li>`;
    runText(weekFinderScript(SITE, { y: 2025, m: 1, d: 5 }));
    await until(() => posted.length > 0);
    expect(posted[0]).toEqual({ type: "week", title: "28.12. - 10.01.", confidence: "high" });
    expect(document.getElementById("coursecontentcollapse1")!.className).toContain("show");
  });

  it("on a sign-in page says so, and without the site's configuration too", () => {
    window.history.replaceState({}, "", "/login/index.php");
    runText(weekFinderScript(SITE));
    window.history.replaceState({}, "", "/course/view.php?id=7");
    delete (window as unknown as Record<string, unknown>).M;
    runText(weekFinderScript(SITE));
    expect(posted).toEqual([{ type: "login-required" }, { type: "login-required" }]);
  });
});

const bytes = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);

describe("what a fetched file is", () => {
  it("finds %PDF only below min(length, 1024) - 4, and never in HTML", () => {
    const at = (offset: number) => {
      const b = new Uint8Array(2000).fill(0x20);
      b.set(bytes("%PDF"), offset);
      return b;
    };
    expect(fileParts.knownFile(at(1019))).toBe(true);
    expect(fileParts.knownFile(at(1020))).toBe(false);
    expect(fileParts.knownFile(bytes("<!DOCTYPE html><p>%PDF-1.4</p>"))).toBe(false);
  });

  it.each([
    ["\x89PNG\r\n\x1a\n", true],
    ["\xff\xd8\xff\xe0", true],
    ["GIF89a", true],
    ["RIFF\0\0\0\0WEBP", true],
    ["GIF8", false],
    ["PK\x03\x04zip", false],
  ])("%j is a known file: %s", (head, known) => {
    expect(fileParts.knownFile(bytes(head))).toBe(known);
  });

  it("reads pages and aspect from a PDF's page tree and first media box", () => {
    const pdf =
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type /Pages /Kids[3 0 R 4 0 R 5 0 R] /Count 3>>endobj\n" +
      "3 0 obj<</Type/Page/MediaBox [0 0 595 842]>>endobj\n%%EOF";
    const shape = fileParts.pdfShape(bytes(pdf));
    expect(shape.pages).toBe(3);
    expect(Math.abs(shape.aspect - 1.415)).toBeLessThanOrEqual(0.001);
    expect(fileParts.pdfShape(bytes("%PDF-1.4 nothing"))).toEqual({ pages: 1, aspect: 1.294 });
    expect(fileParts.pdfShape(bytes("%PDF /Pages /Count 9000 /MediaBox[0 0 10 10]")).pages).toBe(400);
  });

  it("names a file from its link without the trailing kind word", () => {
    const link = document.createElement("a");
    link.innerHTML = `<span class="instancename">Slides week 3 <span class="accesshide">File</span></span>`;
    expect(fileParts.fileName(link)).toBe("Slides week 3");
    link.innerHTML = "Datei";
    expect(fileParts.fileName(link)).toBe("file");
  });

  it("takes only https file addresses on the Moodle host", () => {
    window.history.replaceState({}, "", "/");
    const ok = (href: string) => fileParts.fileAddress(href, "moodle.uni.test") !== null;
    expect(ok("https://moodle.uni.test/pluginfile.php/1/a.zip")).toBe(true);
    expect(ok("https://moodle.uni.test/mod/resource/view.php?id=4")).toBe(true);
    expect(ok("https://sub.moodle.uni.test/x/Slides.PDF")).toBe(true);
    expect(ok("http://moodle.uni.test/x/a.pdf")).toBe(false);
    expect(ok("https://evil.test/x/a.pdf")).toBe(false);
    expect(ok("https://moodle.uni.test/course/view.php?id=2&f=a.pdf")).toBe(false);
  });
});
