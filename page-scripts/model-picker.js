/* The model-picker library: reads what a chat site lets its user choose about
   how it answers (a model, a thinking level, a "Think" switch). Nothing here
   is tied to one site's markup: the picker is the button near the message box
   or along the top that shows the chosen entry's own text and opens a menu,
   and an open menu is read by roles, switches and headings. It never clicks;
   the program clicks at the points it answers. Carried after the composer
   library (it calls owBox); installs nothing. The program writes the Claude
   and Gemini hosts into tnmHosts. */
const TNM_THINK = /^(think(ing)?( longer| mode)?|extended thinking|deep think(ing)?|reason(ing)?)$/i;
const TNM_WORDS = {
  claude: /claude|opus|sonnet|haiku|fable/i,
  chatgpt: /gpt|\bo\d\b|instant|thinking|\bauto\b|\bpro\b|\d\.\d/i,
  gemini: /gemini|\bauto\b|\bfast\b|\bpro\b|flash|thinking|\d\.\d/i,
};
const TNM_NOT =
  /\b(attach|upload|files?|photos?|images?|voice|dictat|microphone|\bmic\b|send|stop|share|history|sidebar|account|profile|new chat|more options|user menu|log ?out|sign|help|feedback|copy|edit)\b/i;
const TNM_POPUP =
  '[role="menu"], [role="listbox"], .mat-mdc-menu-panel, [data-radix-popper-content-wrapper], [data-radix-menu-content], .cdk-overlay-pane, [role="dialog"][data-state="open"]';
const TNM_ITEM =
  '[role="menuitem"], [role="menuitemradio"], [role="menuitemcheckbox"], [role="option"], [role="radio"], [role="switch"], [role="tab"], mat-option, .mat-mdc-menu-item, mat-button-toggle, .mat-button-toggle-button, mat-radio-button, [role="checkbox"]';
const TNM_MORE = /^(more models|other models|legacy models?|all models|more)$/i;
const TNM_LOCKED =
  /\b(upgrade|unlock|requires? (a )?(plus|pro|max|team|paid)|(plus|pro|max|team) (plan )?only|available (on|with|for) (plus|pro|max|team|paid))\b/i;
const TNM_CHROME =
  'nav, aside, [role="navigation"], [role="menu"], [role="listbox"], [role="dialog"], [data-radix-popper-content-wrapper], mat-sidenav, side-nav-container, bard-sidenav, conversations-list';

function tnmHosts() {
  return { claude: "__TN_CLAUDE_HOST__", gemini: "__TN_GEMINI_HOST__" };
}

function tnmNorm(text) {
  return String(text || "")
    .toLowerCase()
    .replace(/[^\p{L}\p{N}.+]+/gu, " ")
    .trim();
}

function tnmShown(el) {
  if (!el || !el.isConnected) return false;
  const box = el.getBoundingClientRect();
  if (!(box.width > 4 && box.height > 4)) return false;
  const style = getComputedStyle(el);
  return style.visibility !== "hidden" && style.display !== "none" && Number(style.opacity) > 0.05;
}

function tnmLines(el) {
  const text = String(el.innerText || el.textContent || "");
  return text
    .split("\n")
    .map((line) => line.replace(/\s+/g, " ").trim())
    .filter((line) => line);
}

function tnmName(el) {
  const lines = tnmLines(el);
  return lines.length ? lines[0] : String(el.getAttribute("aria-label") || "").trim();
}

function tnmCentre(el) {
  if (el.scrollIntoView) el.scrollIntoView({ block: "nearest", inline: "nearest" });
  const box = el.getBoundingClientRect();
  return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
}

function tnmAttrs(el) {
  return ["aria-label", "data-testid", "data-test-id"].map((name) => el.getAttribute(name) || "").join(" ");
}

function tnmOnOf(el) {
  for (const name of ["aria-pressed", "aria-checked", "aria-selected"]) {
    const value = el.getAttribute(name);
    if (value === "true") return true;
    if (value === "false") return false;
  }
  const state = el.getAttribute("data-state");
  if (state) return ["on", "checked", "active", "open"].includes(state.toLowerCase());
  const cls = typeof el.className === "string" ? el.className : el.getAttribute("class") || "";
  if (/\b(is-)?(active|selected|pressed|checked|enabled)\b/i.test(cls)) return true;
  return null;
}

function tnmOn(el) {
  const own = tnmOnOf(el);
  if (own !== null) return own;
  const inner = el.querySelector('[role=switch],input[type=checkbox],[aria-checked],[aria-pressed],[data-state]');
  return inner ? tnmOnOf(inner) : null;
}

function tnmToggles() {
  const out = [];
  const taken = new Set();
  for (const el of document.querySelectorAll("button, [role=button], [role=switch], [role=checkbox]")) {
    if (!tnmShown(el)) continue;
    if (el.closest('[role="menu"], [role="listbox"], [data-radix-popper-content-wrapper]')) continue;
    const label = String(el.getAttribute("aria-label") || tnmName(el) || "").trim();
    if (!TNM_THINK.test(label) || taken.has(label)) continue;
    taken.add(label);
    out.push({ label, on: tnmOn(el), ...tnmCentre(el) });
  }
  return out;
}

function tnmSite() {
  const host = String(location.hostname || "").toLowerCase();
  const hosts = tnmHosts();
  if (hosts.claude && host.includes(hosts.claude)) return "claude";
  if (hosts.gemini && host.includes(hosts.gemini)) return "gemini";
  return "chatgpt";
}

function tnmBoxRect() {
  if (typeof owBox !== "function") return null;
  const box = owBox();
  return box ? box.getBoundingClientRect() : null;
}

function tnmChrome(el) {
  return el.closest(TNM_CHROME);
}

function tnmNear(el, box) {
  const r = el.getBoundingClientRect();
  if (r.bottom < 100) return true;
  return !!box && r.bottom > box.top - 90 && r.top < box.bottom + 90;
}

function tnmCandidates() {
  const box = tnmBoxRect();
  const words = TNM_WORDS[tnmSite()];
  const found = [];
  for (const el of document.querySelectorAll("button, [role=button]")) {
    if (!tnmShown(el) || el.tagName === "A" || tnmChrome(el) || !tnmNear(el, box)) continue;
    const haspopup = el.getAttribute("aria-haspopup");
    const popup = !!haspopup && haspopup !== "false";
    const meta = tnmAttrs(el);
    const parentClass = el.parentElement ? el.parentElement.getAttribute("class") || "" : "";
    const hinted =
      /model|mode[-_ ]?(menu|picker|switch)|switcher|selector|picker/i.test(meta) ||
      /mode[-_]?switch|model[-_]?(picker|select|switch)/i.test((el.getAttribute("class") || "") + " " + parentClass);
    if (!popup && !el.hasAttribute("aria-expanded") && !hinted) continue;
    const lines = tnmLines(el);
    const name = lines.length ? lines[0] : "";
    if (!name || name.length > 32 || TNM_NOT.test(meta + " " + name)) continue;
    const score = (hinted ? 4 : 0) + (words.test(name) ? 2 : 0) + (popup ? 1 : 0) + 1;
    found.push({ el, label: lines.join(" ").slice(0, 40), score });
  }
  found.sort((a, b) => b.score - a.score);
  return found.slice(0, 4);
}

function tnmState() {
  const candidates = tnmCandidates().map((c) => ({ label: c.label, score: c.score, ...tnmCentre(c.el) }));
  const toggles = tnmToggles();
  return { ok: candidates.length > 0 || toggles.length > 0, candidates, toggles, site: tnmSite() };
}

function tnmPopups() {
  const shown = Array.from(document.querySelectorAll(TNM_POPUP)).filter((el) => tnmShown(el) && el.querySelector(TNM_ITEM));
  return shown.filter((el) => !shown.some((other) => other !== el && el.contains(other)));
}

function tnmMenuOpen() {
  return tnmPopups().length > 0;
}

function tnmSelected(el) {
  const on = tnmOn(el);
  if (on !== null) return on;
  return !!el.querySelector('[aria-checked="true"], [aria-selected="true"], [data-state="checked"]');
}

/* The menu's entries in page order, each with the heading above it. An entry
   holding shown entries names them (a level opened in place); one holding
   only hidden entries is folded and kept itself, like a submenu. */
function tnmItems(menu) {
  const items = [];
  const folded = new Set();
  let title = "";
  for (const el of menu.querySelectorAll("*")) {
    const up = el.parentElement ? el.parentElement.closest(TNM_ITEM) : null;
    const holder = up && up !== menu && menu.contains(up) ? up : null;
    if (!el.matches(TNM_ITEM)) {
      if (holder) continue;
      if (el.children.length === 0 && tnmShown(el)) {
        const text = String(el.textContent || "")
          .replace(/\s+/g, " ")
          .trim();
        if (text.length >= 2 && text.length <= 32) title = text;
      }
      continue;
    }
    if (holder && folded.has(holder)) {
      folded.add(el);
      continue;
    }
    const inner = Array.from(el.querySelectorAll(TNM_ITEM));
    if (inner.length && inner.some(tnmShown)) {
      title = tnmLines(el)[0] || title;
      continue;
    }
    if (inner.length) folded.add(el);
    items.push({ el, title });
  }
  return items;
}

function tnmMenu(current) {
  const groups = [];
  const subs = [];
  const options = [];
  tnmPopups().forEach((menu, pop) => {
    const items = tnmItems(menu);
    const withIcon = items.filter((item) => item.el.querySelector("svg") && !item.el.matches("[role=switch], [role=checkbox]"));
    const widgets = Array.from(menu.querySelectorAll('[role="group"], [role="radiogroup"], [role="tablist"], mat-button-toggle-group'));
    for (const { el, title } of items) {
      if (!tnmShown(el) || el.tagName === "A") continue;
      const lines = tnmLines(el);
      const label = lines.length ? lines[0] : String(el.getAttribute("aria-label") || "").trim();
      if (!label || label.length > 60) continue;
      const disabled =
        el.getAttribute("aria-disabled") === "true" ||
        el.hasAttribute("data-disabled") ||
        el.hasAttribute("disabled") ||
        el.matches(".mdc-list-item--disabled, .mat-mdc-menu-item[disabled]") ||
        TNM_LOCKED.test(lines.slice(1).join(" ")) ||
        /upsell|locked|paywall/i.test(tnmAttrs(el)) ||
        Number(getComputedStyle(el).opacity) < 0.5;
      if (disabled) continue;
      const haspopup = el.getAttribute("aria-haspopup");
      const popup = !!haspopup && haspopup !== "false";
      if (popup || (el.getAttribute("aria-expanded") === "false" && !popup) || TNM_MORE.test(label)) {
        subs.push({ label, ...tnmCentre(el) });
        continue;
      }
      const toggleEl = el.matches("[role=switch], [role=checkbox], [role=menuitemcheckbox]")
        ? el
        : el.querySelector("[role=switch], [role=checkbox], input[type=checkbox]");
      let selected;
      if (toggleEl) selected = tnmOn(toggleEl) === true || toggleEl.checked === true;
      else {
        selected = tnmSelected(el) || (!!current && tnmNorm(label) === tnmNorm(current));
        if (!selected && withIcon.length === 1 && withIcon[0].el === el) selected = true;
      }
      const widget = el.closest('[role="group"], [role="radiogroup"], [role="tablist"], mat-button-toggle-group');
      const grp = widget ? widgets.indexOf(widget) : -1;
      const point = tnmCentre(toggleEl || el);
      options.push({ title, pop, grp, toggle: !!toggleEl, label, desc: lines[1] || "", selected, ...point });
    }
  });
  for (const option of options) {
    const last = groups[groups.length - 1];
    if (last && last.title === option.title && last.pop === option.pop && last.grp === option.grp && last.toggle === option.toggle)
      last.options.push(option);
    else
      groups.push({ title: option.title, pop: option.pop, grp: option.grp, toggle: option.toggle, options: [option] });
  }
  return { open: tnmPopups().length > 0, groups, subs };
}
