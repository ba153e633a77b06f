// The calculator's menus: the application menu (MENU), SETUP, OPTN, CONST,
// CONV and RESET, and how a menu overlay takes keys and taps.

import { CONSTANT_CATEGORIES } from "./constants";
import { CONVERSION_CATEGORIES, ENGINEERING_SYMBOLS } from "./conversions";
import { ZERO } from "./functions";
import { VARIABLES, type VarName } from "./expr";
import type { CalcValue } from "./exact";
import { DIGIT_KEYS, type KeyId } from "./keys";
import { openEquationMenu, openInequalityMenu, openRatioMenu, openTable } from "./apps";
import { showMenu, showMessage, type OverlayHost } from "./overlays";
import {
  DEFAULT_SETUP,
  IO_MODES,
  type AppOverlay,
  type MenuItem,
  type MenuOverlay,
  type Result,
  type Setup,
} from "./state";

/** What the menus need of the engine. */
export interface MenuHost extends OverlayHost {
  settings: Setup;
  result: Result | null;
  vars: Record<VarName, CalcValue>;
  ans: CalcValue;
  history: unknown[];
  typeChar(ch: string): void;
  allClear(): void;
}

const GRID_PAGE = 12;
const LIST_PAGE = 4;

export const pageSize = (m: MenuOverlay) => (m.grid ? GRID_PAGE : LIST_PAGE);

/** Runs an item; the menu closes unless the item opened another overlay. */
export function chooseMenuItem(host: OverlayHost, m: MenuOverlay, index: number): void {
  const item = m.items[index];
  if (!item) return;
  item.action();
  if (host.overlay === m) host.overlay = null;
}

/** The variable keys of A, B and C choose the tenth to twelfth items of a grid menu. */
const GRID_EXTRA_KEYS: Partial<Record<KeyId, number>> = { neg: 9, dms: 10, inv: 11 };

export function menuKey(host: OverlayHost, m: MenuOverlay, key: KeyId): void {
  if (m.grid && m.back && (key === "ac" || key === "menu" || key === "left")) return m.back();
  if (key === "ac" || key === "left") {
    if (key === "left" && m.back) m.back();
    else host.overlay = null;
    return;
  }
  if (key === "menu") {
    if (m.grid) host.overlay = null;
    return;
  }
  const pages = Math.max(1, Math.ceil(m.items.length / pageSize(m)));
  if (key === "up" || key === "down") {
    m.page = (m.page + (key === "up" ? pages - 1 : 1)) % pages;
    return;
  }
  if (key === "right" && m.grid) {
    m.page = (m.page + 1) % pages;
    return;
  }
  const digit = DIGIT_KEYS[key];
  if (digit !== undefined) {
    if (digit > 0) chooseMenuItem(host, m, digit - 1);
    else if (m.items.length >= 10) chooseMenuItem(host, m, 9);
    return;
  }
  const extra = GRID_EXTRA_KEYS[key];
  if (m.grid && extra !== undefined) chooseMenuItem(host, m, extra);
}

/** "1:" to "9:", then "A:", "B:", "C:"; later items have no number. */
export function itemNumber(index: number): string {
  if (index < 9) return `${index + 1}:`;
  return ["A:", "B:", "C:"][index - 9] ?? "";
}

// ---- MENU ----

const UNAVAILABLE = ["Complex", "Base-N", "Matrix", "Vector", "Statistics", "Distribution", "Spreadsheet"];

export function openAppMenu(host: MenuHost, backTo?: AppOverlay): void {
  const back = backTo ? () => void (host.overlay = backTo) : undefined;
  showMenu(
    host,
    "MENU",
    [
      { label: "Calculate", action: () => void (host.overlay = null) },
      ...UNAVAILABLE.map((name) => ({
        label: name,
        action: () => showMessage(host, name, [`${name} isn't available`, "in Tessarine yet.", "", "[AC] Back"]),
      })),
      { label: "Table", action: () => openTable(host) },
      { label: "Equation/Func", action: () => openEquationMenu(host) },
      { label: "Inequality", action: () => openInequalityMenu(host) },
      { label: "Ratio", action: () => openRatioMenu(host) },
    ],
    true,
    back,
  );
}

// ---- SETUP ----

const ANGLE_NAMES: [Setup["angle"], string][] = [
  ["DEG", "Degree"],
  ["RAD", "Radian"],
  ["GRA", "Gradian"],
];

function formatHint(s: Setup): string {
  if (s.fmt === "fix") return `Fix ${s.digits}`;
  if (s.fmt === "sci") return `Sci ${s.digits}`;
  return s.fmt === "norm1" ? "Norm 1" : "Norm 2";
}

/** A setup change that resets a shown result to its plain form. */
function changeSetup(host: MenuHost, change: Partial<Setup>, resetsResult: boolean): void {
  Object.assign(host.settings, change);
  if (resetsResult && host.result) {
    host.result.form = "auto";
    host.result.frac = host.settings.frac;
  }
}

function choice(label: string, checked: boolean, action: () => void): MenuItem {
  return { label, checked, action };
}

function digitMenu(host: MenuHost, fmt: "fix" | "sci"): void {
  const title = fmt === "fix" ? "Fix 0~9?" : "Sci 0~9?";
  const digits = [1, 2, 3, 4, 5, 6, 7, 8, 9, 0];
  const s = host.settings;
  showMenu(
    host,
    title,
    digits.map((d) =>
      choice(String(d), s.fmt === fmt && s.digits === d, () => changeSetup(host, { fmt, digits: d }, true)),
    ),
    false,
    () => openSetup(host),
  );
}

export function openSetup(host: MenuHost): void {
  const s = host.settings;
  const back = () => openSetup(host);
  const angleName = ANGLE_NAMES.find(([a]) => a === s.angle)![1];
  showMenu(host, "SETUP", [
    {
      label: "Input/Output",
      hint: s.io,
      action: () =>
        showMenu(
          host,
          "Input/Output",
          IO_MODES.map((io) => choice(io, s.io === io, () => changeSetup(host, { io }, true))),
          false,
          back,
        ),
    },
    {
      label: "Angle Unit",
      hint: angleName,
      action: () =>
        showMenu(
          host,
          "Angle Unit",
          ANGLE_NAMES.map(([angle, name]) =>
            choice(name, s.angle === angle, () => changeSetup(host, { angle }, false)),
          ),
          false,
          back,
        ),
    },
    {
      label: "Number Format",
      hint: formatHint(s),
      action: () =>
        showMenu(
          host,
          "Number Format",
          [
            choice("Fix", s.fmt === "fix", () => digitMenu(host, "fix")),
            choice("Sci", s.fmt === "sci", () => digitMenu(host, "sci")),
            choice("Norm", s.fmt === "norm1" || s.fmt === "norm2", () =>
              showMenu(
                host,
                "Norm 1~2?",
                [
                  choice("Norm 1", s.fmt === "norm1", () => changeSetup(host, { fmt: "norm1", digits: 0 }, true)),
                  choice("Norm 2", s.fmt === "norm2", () => changeSetup(host, { fmt: "norm2", digits: 0 }, true)),
                ],
                false,
                back,
              ),
            ),
          ],
          false,
          back,
        ),
    },
    {
      label: "Fraction Result",
      hint: s.frac === "dc" ? "d/c" : "ab/c",
      action: () =>
        showMenu(
          host,
          "Fraction Result",
          [
            choice("ab/c", s.frac === "abc", () => changeSetup(host, { frac: "abc" }, true)),
            choice("d/c", s.frac === "dc", () => changeSetup(host, { frac: "dc" }, true)),
          ],
          false,
          back,
        ),
    },
  ]);
}

// ---- OPTN, CONST, CONV ----

const insertItem = (host: MenuHost, label: string, ch: string, hint?: string): MenuItem => ({
  label,
  hint,
  action: () => host.typeChar(ch),
});

export function openOptnMenu(host: MenuHost): void {
  const back = () => openOptnMenu(host);
  const sub = (title: string, items: MenuItem[]) => () => showMenu(host, title, items, false, back);
  const hyperbolic = ["sinh", "cosh", "tanh", "sinh⁻¹", "cosh⁻¹", "tanh⁻¹"];
  showMenu(host, "OPTN", [
    {
      label: "Hyperbolic Func",
      action: sub(
        "Hyperbolic Func",
        hyperbolic.map((f) => insertItem(host, f, `${f}(`)),
      ),
    },
    {
      label: "Angle Unit",
      action: sub("Angle Unit", [
        insertItem(host, "°  degrees", "°u"),
        insertItem(host, "ʳ  radians", "r"),
        insertItem(host, "ᵍ  gradians", "g"),
      ]),
    },
    {
      label: "Engineer Symbol",
      action: sub(
        "Engineer Symbol",
        ENGINEERING_SYMBOLS.map((s) => insertItem(host, `${s.symbol}  ${s.name}`, `k:${s.symbol}`, `10^${s.power}`)),
      ),
    },
    {
      label: "Other",
      action: sub("Other", [
        insertItem(host, "GCD", "GCD(", "greatest common divisor"),
        insertItem(host, "LCM", "LCM(", "least common multiple"),
        insertItem(host, "Int", "Int(", "integer part"),
        insertItem(host, "Intg", "Intg(", "largest integer ≤ x"),
      ]),
    },
  ]);
}

export function openConstMenu(host: MenuHost): void {
  const back = () => openConstMenu(host);
  showMenu(
    host,
    "CONST",
    CONSTANT_CATEGORIES.map((c) => ({
      label: c.name,
      action: () =>
        showMenu(
          host,
          c.name,
          c.entries.map((e) => insertItem(host, e.symbol, `c:${e.id}`, e.name)),
          false,
          back,
        ),
    })),
  );
}

export function openConvMenu(host: MenuHost): void {
  const back = () => openConvMenu(host);
  showMenu(
    host,
    "CONV",
    CONVERSION_CATEGORIES.map((c) => ({
      label: c.name,
      action: () =>
        showMenu(
          host,
          c.name,
          c.entries.map((e) => insertItem(host, e.label, `v:${e.id}`)),
          false,
          back,
        ),
    })),
  );
}

// ---- RESET ----

function confirm(host: MenuHost, question: string, action: () => void): () => void {
  return () => void (host.overlay = { kind: "confirm", question, action });
}

function clearVariables(host: MenuHost): void {
  for (const v of VARIABLES) host.vars[v] = ZERO;
  host.ans = ZERO;
}

export function openResetMenu(host: MenuHost): void {
  showMenu(host, "RESET", [
    {
      label: "Setup Data",
      action: confirm(host, "Reset Setup Data?", () => {
        host.settings = { ...DEFAULT_SETUP };
        showMessage(host, "RESET", ["Reset Setup Data", "", "[AC] Back"]);
      }),
    },
    {
      label: "Variable Memory",
      action: confirm(host, "Clear Variable Memory?", () => {
        clearVariables(host);
        showMessage(host, "RESET", ["Variables cleared", "", "[AC] Back"]);
      }),
    },
    {
      label: "Initialize All",
      action: confirm(host, "Initialize All?", () => {
        host.settings = { ...DEFAULT_SETUP };
        clearVariables(host);
        host.history.length = 0;
        host.allClear();
        showMessage(host, "RESET", ["Initialized all", "", "[AC] Back"]);
      }),
    },
  ]);
}
