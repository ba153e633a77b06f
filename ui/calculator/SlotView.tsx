// Draws a slot in natural display (stacked fractions, roots, powers, ∫ and Σ
// with their limits) or in one line, with the caret where the cursor stands.
// Results are slots too, so they are drawn the same way without a caret.

import type { ReactNode } from "react";
import { charText } from "./display";
import { isTemplate, type Cursor, type Item, type Slot, type Template } from "./expr";

interface ViewProps {
  cursor: Cursor | null;
  line: boolean;
}

function Caret() {
  return <span className="cs-caret" aria-hidden="true" />;
}

/** The display's own spelling: decimal comma, ";" as separator, x and y for X and Y. */
function charView(ch: string): ReactNode {
  switch (ch) {
    case "X":
      return <i>x</i>;
    case "Y":
      return <i>y</i>;
    case "e":
      return <i>e</i>;
    case ".":
      return ",";
    case ",":
      return ";";
    case "r":
      return "ʳ";
    case "g":
      return "ᵍ";
    case "neg":
      return <span className="cs-neg">−</span>;
    default:
      return charText(ch);
  }
}

/** One-line shapes: texts around the template's slots (numbers). */
const LINE_SHAPES: Record<string, (string | number)[]> = {
  frac: [0, "⌟", 1],
  mixed: [0, "⌟", 1, "⌟", 2],
  sqrt: ["√(", 0, ")"],
  cbrt: ["∛(", 0, ")"],
  root: ["(", 0, ")√(", 1, ")"],
  pow: ["^(", 0, ")"],
  logb: ["log(", 0, ";", 1, ")"],
  pow10: ["10^(", 0, ")"],
  powe: ["e^(", 0, ")"],
  abs: ["Abs(", 0, ")"],
  integ: ["∫(", 0, ";", 1, ";", 2, ")"],
  deriv: ["d/dx(", 0, ";", 1, ")"],
  sum: ["Σ(", 0, ";", 1, ";", 2, ")"],
  e10: ["×10^(", 0, ")"],
};

function TemplateView({ t, cursor, line }: { t: Template } & ViewProps) {
  const s = (i: number, className?: string) => (
    <SlotView slot={t.slots[i]} cursor={cursor} line={line} className={className} />
  );
  if (line) {
    return (
      <span className="cs-tpl">
        {LINE_SHAPES[t.kind].map((part, i) => (typeof part === "number" ? <span key={i}>{s(part)}</span> : part))}
      </span>
    );
  }
  const frac = (a: ReactNode, b: ReactNode) => (
    <span className="cs-frac">
      <span className="cs-num">{a}</span>
      <span className="cs-den">{b}</span>
    </span>
  );
  const radical = (index: ReactNode, radicand: ReactNode) => (
    <span className="cs-root">
      {index !== null ? <span className="cs-index">{index}</span> : null}
      <span className="cs-radical">√</span>
      <span className="cs-radicand">{radicand}</span>
    </span>
  );
  const bigOp = (sym: string, upper: ReactNode, lower: ReactNode) => (
    <span className="cs-bigop">
      <span className="cs-upper">{upper}</span>
      <span className="cs-sym">{sym}</span>
      <span className="cs-lower">{lower}</span>
    </span>
  );
  switch (t.kind) {
    case "frac":
      return frac(s(0), s(1));
    case "mixed":
      return (
        <span className="cs-mixed">
          {s(0)}
          {frac(s(1), s(2))}
        </span>
      );
    case "sqrt":
      return radical(null, s(0));
    case "cbrt":
      return radical("3", s(0));
    case "root":
      return radical(s(0), s(1));
    case "pow":
      return <sup className="cs-sup">{s(0)}</sup>;
    case "logb":
      return (
        <span className="cs-row">
          log<sub className="cs-sub">{s(0)}</sub>({s(1)})
        </span>
      );
    case "pow10":
      return (
        <span className="cs-row">
          10<sup className="cs-sup">{s(0)}</sup>
        </span>
      );
    case "powe":
      return (
        <span className="cs-row">
          <i>e</i>
          <sup className="cs-sup">{s(0)}</sup>
        </span>
      );
    case "abs":
      return <span className="cs-abs">{s(0)}</span>;
    case "integ":
      return (
        <span className="cs-row">
          {bigOp("∫", s(2), s(1))}
          {s(0)}
          <i>dx</i>
        </span>
      );
    case "deriv":
      return (
        <span className="cs-deriv">
          <span className="cs-ddx">{frac("d", <i>dx</i>)}</span>({s(0)})
          <span className="cs-at">
            <i>x</i>={s(1)}
          </span>
        </span>
      );
    case "sum":
      return (
        <span className="cs-row">
          {bigOp(
            "Σ",
            s(2),
            <>
              <i>x</i>={s(1)}
            </>,
          )}
          ({s(0)})
        </span>
      );
    case "e10":
      return (
        <span className="cs-row">
          ×10<sup className="cs-sup">{s(0)}</sup>
        </span>
      );
  }
}

function ItemView({ item, cursor, line }: { item: Item } & ViewProps) {
  if (isTemplate(item)) return <TemplateView t={item} cursor={cursor} line={line} />;
  return <span className="cs-ch">{charView(item)}</span>;
}

export function SlotView({
  slot,
  cursor,
  line,
  className,
}: {
  slot: Slot;
  cursor: Cursor | null;
  line: boolean;
  className?: string;
}) {
  const here = cursor?.slot === slot ? cursor.pos : -1;
  const parts: ReactNode[] = [];
  slot.forEach((item, i) => {
    if (here === i) parts.push(<Caret key={`c${i}`} />);
    parts.push(<ItemView key={i} item={item} cursor={cursor} line={line} />);
  });
  if (here === slot.length) parts.push(<Caret key="end" />);
  const classes = ["cs-slot", slot.length === 0 ? "cs-empty" : "", className ?? ""].filter(Boolean).join(" ");
  return <span className={classes}>{parts}</span>;
}
