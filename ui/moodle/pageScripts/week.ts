// The week finder: on a course page, the section of the current week (marked
// current, else titled with a date range holding today, else the highest
// "Week n"), opened, scrolled to and reported as "week".

import { scriptText } from "./build";
import { commonParts, foldParts, type SiteArgs } from "./common";

export interface Day {
  y: number;
  m: number;
  d: number;
}

type Pick = { el: Element; title: string; confidence: "high" | "low" } | null;

const MONTHS: [string, number][] = [
  ["januar", 1], ["jan", 1], ["january", 1],
  ["februar", 2], ["feb", 2], ["february", 2],
  ["marz", 3], ["mrz", 3], ["mar", 3], ["march", 3],
  ["april", 4], ["apr", 4],
  ["mai", 5], ["may", 5],
  ["juni", 6], ["jun", 6], ["june", 6],
  ["juli", 7], ["jul", 7],
  ["august", 8], ["aug", 8],
  ["september", 9], ["sep", 9], ["sept", 9],
  ["oktober", 10], ["okt", 10], ["october", 10], ["oct", 10],
  ["november", 11], ["nov", 11],
  ["dezember", 12], ["dez", 12], ["december", 12], ["dec", 12],
]; // prettier-ignore

export const weekParts = {
  ...commonParts,
  ...foldParts,
  monthNumber(name: string, months: [string, number][]): number {
    for (const [word, n] of months) if (word === name) return n;
    return 0;
  },
  year(text: string | undefined, fallback: number): number {
    if (!text) return fallback;
    const n = Number(text);
    return n < 100 ? n + 2000 : n;
  },
  // The date range of a title, as [start, end] of y*10000+m*100+d, or null.
  dateRange(title: string, today: Day, months: [string, number][]): [number, number] | null {
    const t = this.fold(title)
      .replace(/[\u2013\u2014]/g, "-")
      .replace(/\bbis\b/g, "-");
    const at = (y: number, m: number, d: number) => y * 10000 + m * 100 + d;
    const build = (d1: string, m1: number, y1: string | undefined, d2: string, m2: number, y2: string | undefined) => {
      const start = this.year(y1, today.y);
      const end = this.year(y2, start);
      return [at(start, m1, Number(d1)), at(end, m2, Number(d2))] as [number, number];
    };
    const numeric = /(\d{1,2})\.(\d{1,2})\.(\d{2,4})?\s*-\s*(\d{1,2})\.(\d{1,2})\.?(\d{2,4})?/.exec(t);
    if (numeric) return build(numeric[1], Number(numeric[2]), numeric[3], numeric[4], Number(numeric[5]), numeric[6]);
    const dayFirst = /(\d{1,2})\.?\s*([a-z]+)\.?\s*(\d{2,4})?\s*-\s*(\d{1,2})\.?\s*([a-z]+)\.?\s*(\d{2,4})?/g;
    for (const m of t.matchAll(dayFirst)) {
      const m1 = this.monthNumber(m[2], months);
      const m2 = this.monthNumber(m[5], months);
      if (m1 && m2) return build(m[1], m1, m[3], m[4], m2, m[6]);
    }
    const monthFirst =
      /([a-z]+)\.?\s*(\d{1,2})(?:st|nd|rd|th)?,?\s*(\d{4})?\s*-\s*([a-z]+)\.?\s*(\d{1,2})(?:st|nd|rd|th)?,?\s*(\d{4})?/g;
    for (const m of t.matchAll(monthFirst)) {
      const m1 = this.monthNumber(m[1], months);
      const m2 = this.monthNumber(m[4], months);
      if (m1 && m2) return build(m[2], m1, m[3], m[5], m2, m[6]);
    }
    return null;
  },
  holdsToday(title: string, today: Day, months: [string, number][]): boolean {
    const range = this.dateRange(title, today, months);
    if (!range) return false;
    const [start, end] = range;
    const now = today.y * 10000 + today.m * 100 + today.d;
    if (end >= start) return now >= start && now <= end;
    return (now >= start && now <= end + 10000) || (now >= start - 10000 && now <= end);
  },
  sections(doc: Document): Element[] {
    return Array.from(doc.querySelectorAll("li.section, div.section, [data-sectionid]")).filter(
      (el) => !el.parentElement?.closest("li.section, [data-sectionid]"),
    );
  },
  sectionTitle(section: Element): string {
    const name = section.querySelector(".sectionname");
    if (name) return this.collapse(name.textContent);
    const heading = section.querySelector("h3, h4");
    if (heading) return this.collapse(heading.textContent);
    return this.collapse(section.getAttribute("aria-label"));
  },
  isGeneral(title: string): boolean {
    const t = title.toLowerCase();
    return t === "general" || t === "allgemein";
  },
  markedCurrent(section: Element): boolean {
    if (section.classList.contains("current")) return true;
    const header = section.querySelector(".course-section-header") ?? section.querySelector(".sectionname") ?? section;
    const text = (header.textContent ?? "").toLowerCase();
    return text.includes("aktuelle woche") || text.includes("current week");
  },
  pick(sections: Element[], today: Day, months: [string, number][]): Pick {
    let dated: Pick = null;
    let numbered: Pick = null;
    let best = -1;
    for (const el of sections) {
      const title = this.sectionTitle(el);
      if (title === "" || this.isGeneral(title)) continue;
      if (this.markedCurrent(el)) return { el, title, confidence: "high" };
      if (!dated && this.holdsToday(title, today, months)) dated = { el, title, confidence: "high" };
      const m = /(?:phase|woche|week)\D{0,3}?(\d{1,2})(?!\d)/i.exec(this.fold(title));
      if (m && Number(m[1]) >= best) {
        best = Number(m[1]);
        numbered = { el, title, confidence: "low" };
      }
    }
    return dated ?? numbered;
  },
  hiddenContent(el: Element): boolean {
    const c = el.classList;
    if (c.contains("collapsing")) return false;
    if ((c.contains("collapse") && !c.contains("show")) || c.contains("collapsed") || c.contains("hidden")) return true;
    if (c.contains("d-none") || el.hasAttribute("hidden") || el.getAttribute("aria-hidden") === "true") return true;
    const style = window.getComputedStyle(el);
    return style.display === "none" || style.visibility === "hidden";
  },
  sectionContent(section: Element): Element | null {
    const number = section.getAttribute("data-number") ?? section.getAttribute("data-sectionnum");
    const byId = (id: string | null | undefined) => (id ? section.querySelector("#coursecontentcollapse" + id) : null);
    const own = (selector: string) =>
      Array.from(section.querySelectorAll(selector)).find(
        (el) => !el.closest(".activity") && el.parentElement?.closest("li.section, [data-sectionid]") === section,
      ) ?? null;
    return (
      byId(number) ??
      byId(/^section-(\d+)$/.exec(section.id)?.[1]) ??
      own(
        ".course-section-content, [data-region='section-content'], .course-content-item-content, [id^='coursecontentcollapse']",
      ) ??
      own(".content")
    );
  },
  sectionToggle(section: Element): HTMLElement | null {
    const selectors = [
      "[data-for='sectiontoggler']",
      "button.section-collapsemenu",
      "a.section-collapsemenu",
      "[data-action='togglecoursecontentsection']",
      "[data-bs-toggle='collapse'], [data-toggle='collapse']",
    ];
    const fits = (el: Element) =>
      el.parentElement?.closest("li.section, [data-sectionid]") === section &&
      el.id !== "collapsesections" &&
      el.getAttribute("data-mode") !== "toggleall" &&
      !(el.getAttribute("aria-controls") ?? "").trim().includes(" ") &&
      !(el.tagName === "A" && /^https?:/i.test(el.getAttribute("href") ?? ""));
    for (const selector of selectors) {
      const found = Array.from(section.querySelectorAll<HTMLElement>(selector)).find(fits);
      if (found) return found;
    }
    const header = section.querySelector(".course-section-header") ?? section;
    return (
      Array.from(header.querySelectorAll<HTMLElement>("button, a[role='button']")).find(
        (el) =>
          fits(el) &&
          !el.closest(".action-menu, .dropdown") &&
          (el.hasAttribute("aria-expanded") ||
            el.classList.contains("icons-collapse-expand") ||
            el.classList.contains("collapsed")),
      ) ?? null
    );
  },
  // true, false, or null when undecided.
  collapsed(section: Element): boolean | null {
    const content = this.sectionContent(section);
    if (content) return this.hiddenContent(content);
    const toggle = this.sectionToggle(section);
    if (toggle?.getAttribute("aria-expanded") === "false") return true;
    if (toggle?.classList.contains("collapsed") && toggle.getAttribute("aria-expanded") !== "true") return true;
    if (toggle?.hasAttribute("aria-expanded")) return false;
    if (section.classList.contains("collapsed")) return true;
    return null;
  },
  forceOpen(section: Element): void {
    const toggle = this.sectionToggle(section);
    const content = this.sectionContent(section) as HTMLElement | null;
    section.classList.remove("collapsed");
    toggle?.classList.remove("collapsed");
    if (content) {
      content.classList.remove("collapsed", "hidden", "d-none");
      if (content.classList.contains("collapse")) content.classList.add("show");
      content.removeAttribute("hidden");
      content.setAttribute("aria-hidden", "false");
      if (content.style.display === "none") content.style.display = "";
    }
    if (toggle?.getAttribute("aria-expanded") === "false") toggle.setAttribute("aria-expanded", "true");
  },
  async open(section: Element, stale: () => boolean): Promise<void> {
    const wait = (ms: number) => new Promise((r) => setTimeout(r, ms));
    let state = this.collapsed(section);
    for (let waited = 0; state === null && waited < 1500 && !stale(); waited += 200) {
      await wait(200);
      state = this.collapsed(section);
    }
    if (state !== true) return;
    let toggle = this.sectionToggle(section);
    for (let waited = 0; !toggle && waited < 1200 && !stale(); waited += 200) {
      await wait(200);
      toggle = this.sectionToggle(section);
    }
    if (!toggle) return this.forceOpen(section);
    toggle.click();
    await wait(400);
    if (this.collapsed(section) !== true) return;
    toggle.click();
    await wait(400);
    if (this.collapsed(section) === true) this.forceOpen(section);
  },
};

export interface WeekArgs extends SiteArgs {
  months: [string, number][];
  /** Today for tests; the page's local date otherwise. */
  today?: Day | null;
}

export function weekFinderMain(P: typeof weekParts, A: WeekArgs): void {
  const w = window as unknown as Record<string, unknown> & { M?: { cfg?: unknown } };
  if (typeof w.tessarinePost !== "function") return;
  if (P.signInPage(location, A.federationDomain)) {
    void P.post({ type: "login-required" });
    return;
  }
  if (!/course\/view\.php/i.test(location.pathname)) return;
  if (!w.M || !w.M.cfg) {
    void P.post({ type: "login-required" });
    return;
  }
  (w.__tnWeekObs as MutationObserver | undefined)?.disconnect();
  clearInterval(w.__tnWeekTimer as number);
  const gen = ((w.__tnWeekGen as number) || 0) + 1;
  w.__tnWeekGen = gen;
  const stale = () => w.__tnWeekGen !== gen;
  const now = new Date();
  const today = A.today ?? { y: now.getFullYear(), m: now.getMonth() + 1, d: now.getDate() };
  const started = Date.now();
  let count = -1;
  let stableSince = Date.now();
  let done = false;
  let pending = 0;
  const finish = (pick: ReturnType<typeof P.pick>) => {
    done = true;
    observer.disconnect();
    clearInterval(timer);
    clearTimeout(pending);
    if (!pick) {
      void P.post({ type: "week", title: "", confidence: "low" });
      return;
    }
    void P.open(pick.el, stale).then(() => {
      if (stale()) return;
      const el = pick.el as HTMLElement;
      if (typeof el.scrollIntoView === "function") el.scrollIntoView({ behavior: "smooth", block: "start" });
      const before = [el.style.outline, el.style.outlineOffset];
      el.style.outline = "2px solid #6d4fc4";
      el.style.outlineOffset = "2px";
      setTimeout(() => {
        el.style.outline = before[0];
        el.style.outlineOffset = before[1];
      }, 1600);
      void P.post({ type: "week", title: pick.title.slice(0, 240), confidence: pick.confidence });
    });
  };
  const check = () => {
    if (done) return;
    if (stale()) {
      done = true;
      observer.disconnect();
      clearInterval(timer);
      return;
    }
    if (!/course\/view\.php/i.test(location.pathname)) {
      done = true;
      observer.disconnect();
      clearInterval(timer);
      return;
    }
    const list = P.sections(document);
    if (list.length !== count) {
      count = list.length;
      stableSince = Date.now();
    }
    const pick = list.length ? P.pick(list, today, A.months) : null;
    if (pick && pick.confidence === "high") return finish(pick);
    const elapsed = Date.now() - started;
    if (elapsed >= 4500) return finish(pick);
    if (list.length === 0 || document.readyState !== "complete") return;
    const stable = Date.now() - stableSince;
    const titled = list.some((el) => {
      const title = P.sectionTitle(el);
      return title !== "" && !P.isGeneral(title);
    });
    if ((stable >= 600 && titled) || stable >= 1200) finish(pick);
  };
  const observer = new MutationObserver(() => {
    clearTimeout(pending);
    pending = window.setTimeout(check, 40);
  });
  observer.observe(document.documentElement, { childList: true, subtree: true, attributes: true });
  const timer = window.setInterval(check, 200);
  w.__tnWeekObs = observer;
  w.__tnWeekTimer = timer;
  check();
}

export function weekFinderScript(siteArgs: SiteArgs, today: Day | null = null): string {
  return scriptText(weekFinderMain, weekParts, { ...siteArgs, months: MONTHS, today });
}

export { MONTHS };
