// Finding the printed page numbers of a PDF object's pages, so that custom
// numbering can cover them: candidates near the top or foot of a page whose
// number grows with the page's position, on enough pages.

export interface TextRun {
  text: string;
  /** Box in page pixels of a viewport `width` × `height`. */
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface PageRuns {
  runs: TextRun[];
  width: number;
  height: number;
}

export interface Candidate {
  page: number;
  run: TextRun;
  number: number;
  /** Centre as fractions of the page. */
  cx: number;
  cy: number;
}

const ROMAN: Record<string, number> = { i: 1, v: 5, x: 10, l: 50, c: 100, d: 500, m: 1000 };

export function romanValue(text: string): number | null {
  if (!/^[ivxlcdm]{1,8}$/i.test(text)) return null;
  const s = text.toLowerCase();
  let total = 0;
  for (let i = 0; i < s.length; i++) {
    const v = ROMAN[s[i]],
      next = ROMAN[s[i + 1]] ?? 0;
    total += v < next ? -v : v;
  }
  return total > 0 ? total : null;
}

/** The number a run's text stands for as a page number, or null. */
export function pageNumberOf(text: string): number | null {
  const t = text.trim();
  const m =
    /^(\d{1,4})$/.exec(t) ??
    /^page\s*(\d{1,4})$/i.exec(t) ??
    /^(\d{1,4})\s*\/\s*\d{1,4}$/.exec(t) ??
    /^-\s*(\d{1,4})\s*-$/.exec(t);
  if (m) return Number(m[1]);
  return romanValue(t);
}

/** Candidates of one page: numbers outside the middle band 0.22–0.78. */
export function candidates(page: number, p: PageRuns): Candidate[] {
  const out: Candidate[] = [];
  for (const run of p.runs) {
    const n = pageNumberOf(run.text);
    if (n === null || p.width <= 0 || p.height <= 0) continue;
    const cy = (run.y + run.h / 2) / p.height;
    if (cy >= 0.22 && cy <= 0.78) continue;
    out.push({ page, run, number: n, cx: (run.x + run.w / 2) / p.width, cy });
  }
  return out;
}

/** Pages a detection must cover: max(2, ceil(0.4 × n)). */
export function neededPages(count: number): number {
  return Math.max(2, Math.ceil(0.4 * count));
}

/**
 * The winning candidates, one per page, or [] when no consistent set covers
 * enough pages. Numbers must grow with the page position, and sit within
 * 0.02 of one place on the page.
 */
export function detectPageNumbers(pages: readonly PageRuns[]): Candidate[] {
  if (pages.length < 2) return [];
  const all = pages.flatMap((p, i) => candidates(i, p));
  const groups = new Map<number, Candidate[]>();
  for (const c of all) {
    const key = c.number - c.page;
    groups.set(key, [...(groups.get(key) ?? []), c]);
  }
  let best: Candidate[] = [];
  for (const group of groups.values()) {
    for (const anchor of group) {
      const byPage = new Map<number, { c: Candidate; d: number }>();
      for (const c of group) {
        if (Math.abs(c.cx - anchor.cx) > 0.02 || Math.abs(c.cy - anchor.cy) > 0.02) continue;
        const d = Math.hypot(c.cx - anchor.cx, c.cy - anchor.cy);
        const had = byPage.get(c.page);
        if (!had || d < had.d) byPage.set(c.page, { c, d });
      }
      if (byPage.size > best.length) best = [...byPage.values()].map((v) => v.c).sort((a, b) => a.page - b.page);
    }
  }
  return best.length >= neededPages(pages.length) ? best : [];
}
