// The look script: restyles the Moodle pages in the application's colours,
// shows English labels for the German interface, shows course links under
// short names and splits the course overview into "Lectures" and
// "Exercises". Run with the switch off, it undoes every change.

import { scriptText } from "./build";
import { commonParts, foldParts } from "./common";
import { PHRASES } from "./phrases";
import { lookStyleSheet } from "./lookStyle";

export interface Colours {
  bg: string;
  bg2: string;
  surface: string;
  ink: string;
  ink2: string;
  ink3: string;
  accent: string;
  accentInk: string;
  soft: string;
  border: string;
}

export const DEFAULT_COLOURS: Colours = {
  bg: "#f6f4ef",
  bg2: "#efece5",
  surface: "#ffffff",
  ink: "#23201c",
  ink2: "#6f6a62",
  ink3: "#908a80",
  accent: "#6d4fc4",
  accentInk: "#ffffff",
  soft: "#ece7f9",
  border: "#e2ddd3",
};

/** A colour goes into the style sheet only in one of these plain forms. */
export function safeColour(value: string | undefined | null, fallback: string): string {
  const v = String(value ?? "").trim();
  if (/^#[0-9a-fA-F]{3,8}$/.test(v)) return v;
  if (/^(rgb|rgba|hsl|hsla)\([0-9.,% /]*\)$/.test(v)) return v;
  return fallback;
}

export function safeColours(colours: Partial<Colours>): Colours {
  const out = { ...DEFAULT_COLOURS };
  for (const key of Object.keys(out) as (keyof Colours)[]) out[key] = safeColour(colours[key], DEFAULT_COLOURS[key]);
  return out;
}

/** Course id (digits) → display name without control characters, trimmed, at most 120 characters. */
export function cleanDisplayNames(names: Record<string, string>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [id, name] of Object.entries(names)) {
    if (!/^\d+$/.test(id)) continue;
    const clean = Array.from(String(name))
      .filter((ch) => ch.charCodeAt(0) > 0x1f)
      .join("")
      .trim()
      .slice(0, 120);
    if (clean !== "") out[id] = clean;
  }
  return out;
}

const COURSE_CHROME =
  ".navbar, .primary-navigation, .secondary-navigation, .moremenu, .usermenu, .dropdown-menu, .popover, " +
  ".breadcrumb, #page-footer, #courseindex, .tertiary-navigation";

const TRANSLATE_ROOTS =
  ".navbar, .primary-navigation, .secondary-navigation, .tertiary-navigation, .moremenu, .usermenu, " +
  ".dropdown-menu, .popover, .popover-region-container, .drawerheader, .breadcrumb, #page-header, #page-footer, " +
  ".modal, [role='dialog'], [role='menu'], [role='tooltip'], .block .card-title, .block .card-header, " +
  ".page-header-headings, .helpdoc, .popover-body, .modal-body, .block_course_overview_campus, footer, " +
  ".block_timeline, .block_calendar_upcoming, .block_calendar_month, .block_private_files";

export const lookParts = {
  ...commonParts,
  ...foldParts,
  wordsOf(text: string): string[] {
    return this.fold(text).split(/[^a-z0-9]+/);
  },
  exerciseKind(text: string): "exercise" | "tutorial" | null {
    const words = this.wordsOf(text);
    if (["tutorial", "tutorials", "tutorium"].some((w) => words.includes(w))) return "tutorial";
    if (["ubung", "uebung", "ubungen", "uebungen", "exercise", "exercises"].some((w) => words.includes(w))) {
      return "exercise";
    }
    return null;
  },
  cleaned(text: string): string {
    const edge = "(?<![\\p{L}\\p{N}])";
    const end = "(?![\\p{L}\\p{N}])";
    const removals = [
      new RegExp(
        edge + "(?:übungen|übung|uebungen|uebung|exercises|exercise|tutorials|tutorial|tutorium)" + end,
        "giu",
      ),
      new RegExp(edge + "(?:vorlesung|lecture)" + end, "giu"),
      new RegExp(edge + "(?:ws|ss|wise|sose)\\s*\\d{0,4}" + end, "giu"),
      new RegExp(edge + "[ws]\\d{2}/\\d{2}(?!\\p{N})", "giu"),
      /(?<!\p{N})(?:19|20)\d{2}(?!\p{N})/gu,
      /(?<!\p{N})\d{6,}(?!\p{N})/gu,
      new RegExp(edge + "(?:wintersemester|summersemester|sommersemester)" + end, "giu"),
      /[()[\]]/g,
    ];
    let out = text;
    for (const pattern of removals) out = out.replace(pattern, " ");
    out = out.replace(/\s+/g, " ").trim();
    return out === "" ? text : out;
  },
  shortName(text: string, display: string | undefined): string {
    const folded = this.fold(text);
    let base: string;
    if (display) base = display;
    else if (
      /cad(\/td|\s+td)/.test(folded) ||
      folded.includes("technical drawing") ||
      folded.includes("technisches zeichnen")
    ) {
      base = "CAD & Technical Drawing";
    } else base = this.cleaned(text);
    const kind = this.exerciseKind(text);
    if (kind && !base.endsWith(" – Exercise") && !base.endsWith(" – Tutorial")) {
      base += kind === "tutorial" ? " – Tutorial" : " – Exercise";
    }
    return base;
  },
  translateValue(value: string, table: [string, string][]): string {
    if (value.length > 900) return value;
    const whole = value.replace(/\s+/g, " ").trim();
    if (whole === "") return value;
    for (const [de, en] of table) {
      if (de === whole) {
        const lead = /^\s*/.exec(value)![0];
        const trail = /\s*$/.exec(value)![0];
        return lead + en + trail;
      }
    }
    let out = value;
    const letter = "A-Za-z0-9ÄÖÜäöüß";
    for (const [de, en] of table) {
      if (de.length < 14 || !out.includes(de)) continue;
      const escaped = de.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
      out = out.replace(new RegExp("(?<![" + letter + "])" + escaped + "(?![" + letter + "])", "g"), () => en);
    }
    return out;
  },
  translate(table: [string, string][], roots: string): void {
    const skipRoot = ".tn-full, .tn-short, #tn-tabs, textarea, input, script, style";
    const skipNode =
      ".tn-full, .tn-short, #tn-tabs, .activity-description, .coursebox .coursename, .coc-metainfo, textarea, script, style";
    for (const root of Array.from(document.querySelectorAll(roots))) {
      if (root.closest(skipRoot)) continue;
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const parent = node.parentElement;
        if (!parent || parent.closest(skipNode)) continue;
        const next = this.translateValue(node.nodeValue ?? "", table);
        if (next !== node.nodeValue) node.nodeValue = next;
      }
      for (const el of [root, ...Array.from(root.querySelectorAll("*"))]) {
        if (el.closest(skipNode)) continue;
        for (const name of ["aria-label", "title", "placeholder"]) {
          const value = el.getAttribute(name);
          if (value === null) continue;
          const next = this.translateValue(value, table);
          if (next !== value) el.setAttribute(name, next);
        }
      }
    }
  },
  restoreLinks(): void {
    for (const link of Array.from(document.querySelectorAll("[data-tn-html]"))) {
      link.innerHTML = link.getAttribute("data-tn-html") ?? "";
      link.removeAttribute("data-tn-html");
      link.removeAttribute("data-tn-text");
      link.removeAttribute("data-tn-shown");
    }
    for (const el of Array.from(document.querySelectorAll("[data-tn-hide]"))) el.removeAttribute("data-tn-hide");
    document.getElementById("tn-tabs")?.remove();
  },
  undo(): void {
    this.restoreLinks();
    document.getElementById("tn-look")?.remove();
    document.documentElement.classList.remove("tn-look");
  },
  linkText(link: Element): string {
    return link.getAttribute("data-tn-text") ?? this.collapse(link.textContent);
  },
  courseLinks(chrome: string): Map<string, HTMLAnchorElement> {
    const skip = /^(enter|open|view|go|ansehen|öffnen|offnen)$/i;
    const byId = new Map<string, HTMLAnchorElement>();
    const links = document.querySelectorAll<HTMLAnchorElement>(
      "#region-main a[href*='course/view.php'], [data-region='courses-view'] a[href*='course/view.php']",
    );
    for (const link of Array.from(links)) {
      if (link.closest(chrome)) continue;
      let url: URL;
      try {
        url = new URL(link.getAttribute("href") ?? "", location.href);
      } catch {
        continue;
      }
      const id = url.searchParams.get("id");
      if (!/\/course\/view\.php$/i.test(url.pathname) || url.searchParams.has("section") || !id) continue;
      const text = this.linkText(link);
      if (text.length < 8 || skip.test(text)) continue;
      const kept = byId.get(id);
      if (!kept || this.linkText(kept).length < text.length) byId.set(id, link);
    }
    return byId;
  },
  card(link: Element): Element {
    const card = link.closest(".dashboard-card, .course-card, .coursebox, .course-listitem, tr, .card");
    if (!card || card.querySelector("#tn-tabs")) return link;
    return card.querySelectorAll("a[href*='course/view.php']").length > 3 ? link : card;
  },
  relabel(link: HTMLElement, short: string, text: string): void {
    if (link.getAttribute("data-tn-shown") === short + "|" + text) return;
    if (!link.hasAttribute("data-tn-html")) link.setAttribute("data-tn-html", link.innerHTML);
    link.setAttribute("data-tn-text", text);
    const controls = Array.from(
      link.querySelectorAll("input, button, .form-switch, .form-check, .custom-control, .dropdown, .action-menu"),
    ).filter((el, _i, all) => !all.some((other) => other !== el && other.contains(el)));
    for (const control of controls) control.remove();
    link.textContent = "";
    const shortSpan = document.createElement("span");
    shortSpan.className = "tn-short";
    shortSpan.textContent = short;
    link.appendChild(shortSpan);
    if (short !== text) {
      const full = document.createElement("span");
      full.className = "tn-full";
      full.textContent = text;
      link.appendChild(full);
    }
    for (const control of controls) link.appendChild(control);
    link.setAttribute("data-tn-shown", short + "|" + text);
  },
  tabBar(tab: string, empty: boolean, onTab: (tab: string) => void): void {
    let bar = document.getElementById("tn-tabs");
    if (!bar) {
      bar = document.createElement("div");
      bar.id = "tn-tabs";
      bar.setAttribute("role", "tablist");
      for (const [key, label] of [
        ["lectures", "Lectures"],
        ["exercises", "Exercises"],
      ]) {
        const button = document.createElement("button");
        button.type = "button";
        button.setAttribute("role", "tab");
        button.setAttribute("data-tn-tab", key);
        button.textContent = label;
        button.addEventListener("click", (e) => {
          e.preventDefault();
          onTab(key);
        });
        bar.appendChild(button);
      }
      const note = document.createElement("span");
      note.className = "tn-tab-note";
      bar.appendChild(note);
      const host = document.getElementById("region-main") ?? document.getElementById("page-content") ?? document.body;
      host.insertBefore(bar, host.firstChild);
    }
    for (const button of Array.from(bar.querySelectorAll("[data-tn-tab]"))) {
      button.setAttribute("aria-selected", button.getAttribute("data-tn-tab") === tab ? "true" : "false");
    }
    const note = bar.querySelector(".tn-tab-note");
    const text = empty ? "Nothing on this tab." : "";
    if (note && note.textContent !== text) note.textContent = text;
  },
  apply(A: LookArgs, tab: string, onTab: (tab: string) => void): void {
    this.translate(A.phrases, A.roots);
    const links = this.courseLinks(A.chrome);
    if (links.size < 2 || /\/course\/view\.php/i.test(location.pathname)) {
      this.restoreLinks();
      return;
    }
    let visible = 0;
    for (const [id, link] of links) {
      const text = this.linkText(link);
      const short = this.shortName(text, A.names[id]);
      const belongs = this.exerciseKind(text) ? "exercises" : "lectures";
      const card = this.card(link);
      if (belongs === tab) {
        visible++;
        if (card.hasAttribute("data-tn-hide")) card.removeAttribute("data-tn-hide");
      } else if (card.getAttribute("data-tn-hide") !== "1") card.setAttribute("data-tn-hide", "1");
      this.relabel(link, short, text);
    }
    this.tabBar(tab, visible === 0, onTab);
  },
};

export interface LookArgs {
  on: boolean;
  tab: string;
  names: Record<string, string>;
  style: string;
  phrases: [string, string][];
  federationDomain: string;
  chrome: string;
  roots: string;
}

export function lookMain(P: typeof lookParts, A: LookArgs): void {
  const w = window as unknown as Record<string, unknown>;
  (w.__tnLookObs as MutationObserver | undefined)?.disconnect();
  w.__tnLookObs = undefined;
  if (!A.on || P.hostUnder(location.hostname, A.federationDomain)) {
    P.undo();
    return;
  }
  let style = document.getElementById("tn-look");
  if (!style) {
    style = document.createElement("style");
    style.id = "tn-look";
    (document.head ?? document.documentElement).appendChild(style);
  }
  if (style.textContent !== A.style) style.textContent = A.style;
  document.documentElement.classList.add("tn-look");
  let stored: string | null = null;
  try {
    stored = sessionStorage.getItem("tn-tab");
  } catch {
    stored = null;
  }
  let tab = stored === "lectures" || stored === "exercises" ? stored : A.tab;
  const run = () => {
    if (w.__tnLookBusy) return;
    w.__tnLookBusy = true;
    try {
      P.apply(A, tab, onTab);
    } catch {
      /* a page in the middle of a change is looked at again */
    } finally {
      w.__tnLookBusy = false;
    }
  };
  const onTab = (next: string) => {
    if (next === tab) return;
    tab = next;
    try {
      sessionStorage.setItem("tn-tab", next);
    } catch {
      /* the tab is kept for this run only */
    }
    if (typeof w.tessarinePost === "function") void P.post({ type: "custom-tab", tab: next });
    run();
  };
  let queued = false;
  const observer = new MutationObserver(() => {
    if (queued || w.__tnLookBusy) return;
    queued = true;
    P.frame(() => {
      queued = false;
      run();
    });
  });
  if (document.body) observer.observe(document.body, { childList: true, subtree: true });
  w.__tnLookObs = observer;
  run();
}

export interface LookInputs {
  on: boolean;
  tab: string;
  names: Record<string, string>;
  colours: Partial<Colours>;
  federationDomain: string;
}

export function lookScript(inputs: LookInputs): string {
  const args: LookArgs = {
    on: inputs.on,
    tab: inputs.tab === "exercises" ? "exercises" : "lectures",
    names: cleanDisplayNames(inputs.names),
    style: lookStyleSheet(safeColours(inputs.colours)),
    phrases: sortedPhrases(),
    federationDomain: inputs.federationDomain,
    chrome: COURSE_CHROME,
    roots: TRANSLATE_ROOTS,
  };
  return scriptText(lookMain, lookParts, args);
}

/** Longest German text first; equal lengths keep the table's order. */
export function sortedPhrases(): [string, string][] {
  return PHRASES.map((pair, i) => ({ pair, i }))
    .sort((a, b) => b.pair[0].length - a.pair[0].length || a.i - b.i)
    .map(({ pair }) => [pair[0], pair[1]]);
}
