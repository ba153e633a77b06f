// What a person sees, measured in the page: the contrast of every visible
// text against the background it stands on, and what is drawn on top at a
// point. The end-to-end look test walks the screens with these.

/** The themes of the settings, as the page's root carries them. */
export const THEMES = ["bright", "dark", "mix"];

/** Puts the page in a theme and waits until its colours are in place. */
export async function setTheme(driver, theme) {
  await driver.executeScript(`document.documentElement.dataset.theme = arguments[0];`, theme);
  await driver.wait(
    () =>
      driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
        requestAnimationFrame(() => requestAnimationFrame(() => done(document.documentElement.dataset.theme === arguments[0])));`,
        theme,
      ),
    5000,
  );
}

// The page script: resolves colours through a 1×1 canvas, so any colour the
// engine can paint (rgb, color(srgb …), color-mix results) reads the same.
const CONTRAST_SCRIPT = `
const minimum = arguments[0];
const scope = arguments[1] ? document.querySelector(arguments[1]) : document.body;
const canvas = document.createElement("canvas");
canvas.width = canvas.height = 1;
const ctx = canvas.getContext("2d", { willReadFrequently: true });
const rgba = (css) => {
  ctx.clearRect(0, 0, 1, 1);
  ctx.fillStyle = "rgba(0, 0, 0, 0)";
  ctx.fillStyle = css;
  ctx.fillRect(0, 0, 1, 1);
  const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
  return [r, g, b, a / 255];
};
const over = (top, under) => {
  const a = top[3];
  return [0, 1, 2].map((i) => top[i] * a + under[i] * (1 - a)).concat(1);
};
const lum = ([r, g, b]) => {
  const lin = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
};
const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
/** Background colours from the element up to the first opaque one, blended bottom up. */
const background = (el) => {
  const layers = [];
  for (let at = el; at; at = at.parentElement) {
    const c = rgba(getComputedStyle(at).backgroundColor);
    if (c[3] > 0) layers.push(c);
    if (c[3] >= 1) break;
  }
  let colour = layers.length && layers[layers.length - 1][3] >= 1 ? layers.pop() : [255, 255, 255, 1];
  while (layers.length) colour = over(layers.pop(), colour);
  return colour;
};
const opacity = (el) => { let o = 1; for (let at = el; at; at = at.parentElement) o *= Number(getComputedStyle(at).opacity); return o; };
const disabled = (el) => !!el.closest("button:disabled, input:disabled, select:disabled, textarea:disabled, fieldset:disabled, [aria-disabled='true']");
// A control the page leaves unstyled is drawn by the engine's own theme,
// whose face follows the page's colour scheme and is not the background its
// style names: such controls are told apart by matching a bare one's style.
const bare = {};
const nativeLook = (control) => {
  const tag = control.tagName.toLowerCase();
  if (!bare[tag]) {
    const probe = document.createElement(tag);
    document.body.append(probe);
    const ps = getComputedStyle(probe);
    bare[tag] = [ps.backgroundColor, ps.backgroundImage, ps.borderTopStyle, ps.borderTopWidth, ps.borderTopColor, ps.borderTopLeftRadius].join("|");
    probe.remove();
  }
  const cs = getComputedStyle(control);
  return [cs.backgroundColor, cs.backgroundImage, cs.borderTopStyle, cs.borderTopWidth, cs.borderTopColor, cs.borderTopLeftRadius].join("|") === bare[tag];
};
const shownOnTop = (el, rect) => {
  const x = Math.min(Math.max(rect.left + rect.width / 2, 0), innerWidth - 1);
  const y = Math.min(Math.max(rect.top + rect.height / 2, 0), innerHeight - 1);
  const hit = document.elementFromPoint(x, y);
  return !!hit && (el.contains(hit) || hit.contains(el));
};
const name = (el) => el.tagName.toLowerCase() + (el.className && typeof el.className === "string" ? "." + el.className.trim().split(/\\s+/).join(".") : "");
const failures = [];
let checked = 0;
const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
const seen = new Set();
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  const el = node.parentElement;
  if (!el || seen.has(el) || !node.textContent.trim()) continue;
  seen.add(el);
  if (el.closest("script, style, svg, noscript")) continue;
  const style = getComputedStyle(el);
  if (style.visibility !== "visible" || style.display === "none") continue;
  const range = document.createRange();
  range.selectNodeContents(node);
  const rect = range.getBoundingClientRect();
  if (rect.width < 1 || rect.height < 1 || rect.right <= 0 || rect.bottom <= 0 || rect.left >= innerWidth || rect.top >= innerHeight) continue;
  const fade = opacity(el);
  if (fade < 0.05 || disabled(el) || !shownOnTop(el, rect)) continue;
  const control = el.closest("button, select");
  if (control && nativeLook(control)) continue;
  const bg = background(el);
  const ink = rgba(style.color);
  const fg = over([ink[0], ink[1], ink[2], ink[3] * fade], bg);
  const r = ratio(fg, bg);
  checked++;
  if (r < minimum)
    failures.push({ text: node.textContent.trim().slice(0, 40), element: name(el), ratio: Math.round(r * 100) / 100, ink: style.color, background: "rgb(" + bg.slice(0, 3).join(", ") + ")" });
}
return { checked, failures };
`;

/**
 * Texts shown on top whose contrast against their own background is below
 * `minimum` (4.5 unless told): every visible text of the page, or of the
 * element `scope` selects. Controls that are switched off are left out, as
 * are texts something else covers and controls the engine draws itself.
 */
export async function contrastFailures(driver, scope = null, minimum = 4.5) {
  return driver.executeScript(CONTRAST_SCRIPT, minimum, scope);
}

/**
 * For each point {x, y, what}: the element drawn on top there, and whether it
 * lies inside the element `inside` selects.
 */
export async function topmostAt(driver, points, inside) {
  return driver.executeScript(
    `const box = document.querySelector(arguments[1]);
     return arguments[0].map((p) => {
       const hit = document.elementFromPoint(p.x, p.y);
       return { what: p.what, inside: !!box && !!hit && box.contains(hit), hit: hit ? hit.tagName.toLowerCase() + "." + String(hit.className) : null };
     });`,
    points,
    inside,
  );
}

/**
 * The corners of the element `css` selects (3 pixels in), and the middles of
 * the note's mini-map and zoom chips: the places a note view drawn too high
 * would show over a dialog or the desk.
 */
export async function coverPoints(driver, css) {
  return driver.executeScript(
    `const points = [];
     const box = document.querySelector(arguments[0]).getBoundingClientRect();
     const x0 = Math.max(box.left + 3, 0), y0 = Math.max(box.top + 3, 0);
     const x1 = Math.min(box.right - 3, innerWidth - 1), y1 = Math.min(box.bottom - 3, innerHeight - 1);
     points.push({ what: "top left", x: x0, y: y0 }, { what: "top right", x: x1, y: y0 },
                 { what: "bottom left", x: x0, y: y1 }, { what: "bottom right", x: x1, y: y1 });
     for (const el of document.querySelectorAll(".canvas-minimap, .zoom-chip")) {
       const r = el.getBoundingClientRect();
       if (r.width > 0 && r.height > 0) points.push({ what: el.className, x: r.left + r.width / 2, y: r.top + r.height / 2 });
     }
     return points;`,
    css,
  );
}

/** The smallest gap between any two of the elements `css` selects that share a row; 1e9 for fewer than two. */
export async function smallestGap(driver, css) {
  return driver.executeScript(
    `const rects = [...document.querySelectorAll(arguments[0])].map((e) => e.getBoundingClientRect()).filter((r) => r.width > 0);
     let gap = 1e9;
     for (let i = 0; i < rects.length; i++)
       for (let j = i + 1; j < rects.length; j++) {
         const [a, b] = [rects[i], rects[j]];
         if (a.bottom <= b.top || b.bottom <= a.top) continue;
         gap = Math.min(gap, Math.max(b.left - a.right, a.left - b.right));
       }
     return gap;`,
    css,
  );
}
