// The look script's style sheet: every rule is scoped under the root's class
// "tn-look", so switching the look off is removing that class and the sheet.
// The page chrome takes the application's colours; the course content keeps
// fixed light colours whatever the theme.

import type { Colours } from "./look";

const LIGHT = { bg: "#f6f4ef", ink: "#23201c", ink2: "#6f6a62", border: "#e2ddd3", bg2: "#efece5" };
const TEXT_FONT = `"Segoe UI Variable Text", "Segoe UI", system-ui, sans-serif`;
const DISPLAY_FONT = `"Segoe UI Variable Display", "Segoe UI", system-ui, sans-serif`;

function scoped(selectors: string[], body: string): string {
  return `${selectors.map((s) => `html.tn-look ${s}`.replace("html.tn-look :root", "html.tn-look")).join(",")}{${body}}`;
}

export function lookStyleSheet(c: Colours): string {
  const bars = [
    ".navbar",
    "#page-header",
    ".primary-navigation",
    ".secondary-navigation",
    ".tertiary-navigation",
    ".moremenu",
    ".nav-tabs",
    ".drawer",
    ".drawercontent",
    "#nav-drawer",
    "#page-footer",
    ".popover-region-container",
  ];
  const content = [
    "#region-main",
    "#region-main .course-content",
    "#region-main .section",
    "#region-main .activity",
    "#region-main table",
    "#region-main .card",
    ".dashboard-card",
    ".course-card",
    "[data-region='courses-view']",
    "[data-region='course-content']",
  ];
  const popups = [".dropdown-menu", ".popover", ".modal-content", "[role='dialog']", "[role='menu']"];
  const topMenu = [
    "#region-main .nav",
    "#region-main .nav-tabs",
    "#region-main .nav-pills",
    "#region-main .onetopic",
    "#region-main #onetopic-tabs",
    "#region-main .format-buttons",
    "#region-main #buttonsectioncontainer",
    "#region-main .menutopic",
    "#region-main #menuTopic",
    "#region-main .section-navigation",
    ".tn-topmenu",
  ];
  const rules = [
    scoped(
      [":root", "body", "#page", "#page-wrapper", "#page-content", "#topofscroll"],
      `background:${c.bg};color:${c.ink};font-family:${TEXT_FONT}`,
    ),
    scoped(bars, `background:${c.surface};color:${c.ink};border-color:${c.border}`),
    scoped(
      bars.flatMap((b) => [`${b} a`, `${b} h1`, `${b} h2`, `${b} h3`]),
      `background:transparent;color:${c.ink}`,
    ),
    scoped(
      bars.flatMap((b) => [`${b} a.active`, `${b} .nav-link.active`, `${b} [aria-current='true']`]),
      `color:${c.accent};box-shadow:inset 0 -2px 0 ${c.accent}`,
    ),
    scoped(["#page-footer", "#page-footer *"], `color:${c.ink2}`),
    scoped([".university-header", "#university-header", ".uni-header"], `color:${c.ink2};background:transparent`),
    scoped(content, `background:${LIGHT.bg};color:${LIGHT.ink};border-color:${LIGHT.border}`),
    scoped(
      [
        "#region-main h1",
        "#region-main h2",
        "#region-main h3",
        "#region-main h4",
        ".sectionname",
        ".coursename",
        ".instancename",
      ],
      `color:${LIGHT.ink};font-family:${DISPLAY_FONT}`,
    ),
    scoped(["#region-main .section-collapsemenu", "#region-main .btn-link"], `color:${LIGHT.ink2}`),
    scoped(
      ["#region-main .activity a:hover", "#region-main .description a", "#region-main .summary a"],
      `color:${c.accent}`,
    ),
    scoped(["#region-main th"], `background:${LIGHT.bg2}`),
    scoped(
      ["#region-main .card", "#region-main .section", ".dashboard-card", ".course-card"],
      "border-radius:16px;box-shadow:0 1px 3px rgba(0,0,0,.06)",
    ),
    scoped(
      ["#region-main .btn", "#region-main a[href*='course/view.php']"],
      `background:none;border:0;background-image:none;box-shadow:none;color:${LIGHT.ink}`,
    ),
    scoped(
      [".block_course_overview_campus .coursebox"],
      `display:flex;flex-direction:row-reverse;gap:12px;border-radius:12px;padding:12px 14px;margin:8px 0;background:#fff;border:1px solid ${LIGHT.border}`,
    ),
    scoped([".block_course_overview_campus .coursebox:hover"], `border-color:${LIGHT.ink2}`),
    scoped([".block_course_overview_campus .coursebox.hidden .coursename"], "opacity:.5"),
    scoped([".block_course_overview_campus .hidecoursetoggle"], "pointer-events:auto"),
    scoped([".tn-short"], "display:block;font-weight:650"),
    scoped([".block_course_overview_campus .tn-short"], "font-size:15px"),
    scoped([".tn-full"], `display:block;font-size:12.5px;font-weight:450;color:${LIGHT.ink2}`),
    scoped([".editmode-switch-form", ".editing-switch"], "display:none"),
    scoped(
      [
        ".drawertoggle",
        "[data-toggler='drawers']",
        ".navbar-toggler",
        ".form-switch",
        ".form-check",
        "input[type='checkbox']",
      ],
      `background-color:${c.surface};color:${c.ink};pointer-events:auto`,
    ),
    scoped(
      [".navbar-toggler-icon"],
      `background-image:linear-gradient(${c.ink},${c.ink}),linear-gradient(${c.ink},${c.ink}),linear-gradient(${c.ink},${c.ink});` +
        "background-size:100% 2px;background-position:0 20%,0 50%,0 80%;background-repeat:no-repeat",
    ),
    scoped(
      popups,
      `background:${c.surface};color:${c.ink};border:1px solid ${c.border};border-radius:12px;z-index:2000;box-shadow:0 8px 24px rgba(0,0,0,.16)`,
    ),
    scoped(
      popups.map((p) => `${p} .dropdown-item`),
      `background:transparent;color:${c.ink}`,
    ),
    scoped(
      popups.map((p) => `${p} .dropdown-item:hover`),
      `background:${c.bg2}`,
    ),
    scoped([".usermenu .dropdown-toggle"], `border-radius:999px;border:1px solid ${c.border};padding:2px 10px`),
    scoped(["[data-tn-hide='1']"], "display:none !important"),
    scoped(
      ["#tn-tabs"],
      `position:sticky;top:8px;z-index:40;display:flex;flex-wrap:wrap;gap:4px;margin-bottom:16px;background:#fff;` +
        `border:1px solid ${LIGHT.border};border-radius:14px;padding:4px`,
    ),
    scoped(
      ["#tn-tabs button"],
      `flex:1 1 0;font-size:15px;font-weight:650;padding:10px 18px;border-radius:10px;border:0;background:transparent;color:${LIGHT.ink2}`,
    ),
    scoped(["#tn-tabs button[aria-selected='true']"], `background:${c.accent};color:${c.accentInk}`),
    scoped(["#tn-tabs .tn-tab-note"], `flex-basis:100%;font-size:12.5px;color:${c.ink3};padding:2px 6px`),
    scoped(topMenu, `background:${LIGHT.bg}`),
    scoped(
      topMenu.flatMap((t) => [`${t} a`, `${t} .nav-link`]).concat([".tn-topmenu-item"]),
      `background:#fff;color:${LIGHT.ink};border:1px solid ${LIGHT.border}`,
    ),
    scoped(
      topMenu.flatMap((t) => [`${t} a.active`, `${t} .nav-link.active`]).concat([".tn-topmenu-item.active"]),
      `background:${c.accent};color:#fff`,
    ),
  ];
  return rules.join("\n");
}
