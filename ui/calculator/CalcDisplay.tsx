// The calculator's display: the status line, the expression with its result,
// and each overlay (menus, prompts, errors, grids, answers, inputs, recall).

import { useLayoutEffect, useRef, type ReactNode, type RefObject } from "react";
import { cellText, charText, decimalComma, slot_text, value_nodes } from "./display";
import type { CalcEngine } from "./engine";
import type { CalcValue } from "./exact";
import { isEmpty, VARIABLES } from "./expr";
import { itemNumber, pageSize } from "./menus";
import { gridWindow } from "./overlays";
import { variableLabel } from "./keys";
import { SlotView } from "./SlotView";
import { lineInput, type AnswerPart, type Overlay } from "./state";

export interface DisplayProps {
  calc: CalcEngine;
  /** Runs a tap on the engine and redraws. */
  act: (work: (c: CalcEngine) => void) => void;
}

function StatusLine({ calc }: { calc: CalcEngine }) {
  const s = calc.settings;
  const browsable = !calc.overlay && calc.history.length > 0 && (calc.result !== null || isEmpty(calc.editor));
  const items: [string, boolean][] = [
    ["S", calc.shift],
    ["A", calc.alpha],
    ["M", calc.vars.M.v !== 0],
    ["STO", calc.sto || calc.overlay?.kind === "recall"],
    ["Math", !lineInput(s)],
    ["D", s.angle === "DEG"],
    ["R", s.angle === "RAD"],
    ["G", s.angle === "GRA"],
    ["FIX", s.fmt === "fix"],
    ["SCI", s.fmt === "sci"],
    ["E", false],
    ["i", false],
    ["∠", false],
    ["⤓", false],
    ["◀", false],
    ["▲", browsable],
    ["▼", browsable],
    ["▶", false],
    ["❚❚", false], // pause: two bars, drawn by the shipped sign font
    ["☀", true],
  ];
  return (
    <div className="calc-status" aria-hidden="true">
      {items.map(([label, on]) => (
        <span key={label} className={on ? "on" : undefined} data-indicator={label}>
          {label}
        </span>
      ))}
    </div>
  );
}

function ValueView({ calc, value, decimal = false }: { calc: CalcEngine; value: CalcValue; decimal?: boolean }) {
  const nodes = value_nodes(value, decimal ? "dec" : "auto", 0, calc.settings.frac, calc.displaySetup());
  return <SlotView slot={nodes} cursor={null} line={false} />;
}

/** Keeps the caret at least 10 px inside the expression line's edges; back to the start without one. */
function useCaretInView(ref: RefObject<HTMLDivElement | null>, deps: unknown[]) {
  useLayoutEffect(() => {
    const line = ref.current;
    if (!line) return;
    const caret = line.querySelector<HTMLElement>(".cs-caret");
    if (!caret) {
      line.scrollLeft = 0;
      return;
    }
    const box = line.getBoundingClientRect();
    const c = caret.getBoundingClientRect();
    if (c.right > box.right - 10) line.scrollLeft += c.right - (box.right - 10);
    else if (c.left < box.left + 10) line.scrollLeft -= box.left + 10 - c.left;
    // The dependencies are the engine's version: any change may move the caret.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}

function Editing({ calc }: { calc: CalcEngine }) {
  const line = useRef<HTMLDivElement>(null);
  useCaretInView(line, [calc.version]);
  const r = calc.result;
  const lineMode = lineInput(calc.settings);
  return (
    <>
      <div className="calc-expr" ref={line}>
        <SlotView slot={calc.editor.root} cursor={r ? null : calc.editor.cursor} line={lineMode} />
        {r?.suffix ? <span className="calc-suffix">{r.suffix}</span> : null}
      </div>
      <div className="calc-result">
        {calc.toast ? <span className="calc-toast">{calc.toast}</span> : null}
        {r?.multi ? (
          r.multi.labels.map((label, i) => (
            <span key={label} className="calc-pair">
              {label}=
              <ValueView calc={calc} value={r.multi!.values[i]} />
            </span>
          ))
        ) : r ? (
          <SlotView
            slot={value_nodes(r.val, r.form, r.engShift, r.frac, calc.displaySetup())}
            cursor={null}
            line={false}
          />
        ) : null}
      </div>
    </>
  );
}

function Title({ text, onBack, extra }: { text: string; onBack?: () => void; extra?: ReactNode }) {
  return (
    <div className="calc-title">
      {onBack ? (
        <button type="button" className="calc-back" onClick={onBack}>
          ◀
        </button>
      ) : null}
      <span>{text}</span>
      {extra ? <span className="calc-hint">{extra}</span> : null}
    </div>
  );
}

function PartView({ calc, part, decimal }: { calc: CalcEngine; part: AnswerPart; decimal: boolean }) {
  if (typeof part !== "string") return <ValueView calc={calc} value={part} decimal={decimal} />;
  return <span className="cs-ch">{part === "X" ? <i>x</i> : charText(part)}</span>;
}

function OverlayView({ calc, o, act }: DisplayProps & { o: Overlay }) {
  switch (o.kind) {
    case "error":
      return (
        <div className="calc-error" onClick={() => act((c) => c.press("ac"))}>
          <div className="calc-error-message">{o.message}</div>
          <div>[AC] :Cancel</div>
          <div>[◀][▶]:Goto</div>
        </div>
      );
    case "msg":
      return (
        <div className="calc-msg">
          <Title text={o.title} />
          {o.lines.map((l, i) => (
            <div key={i}>{l || " "}</div>
          ))}
        </div>
      );
    case "confirm":
      return (
        <div className="calc-msg">
          <div>{o.question}</div>
          <div className="calc-confirm">
            <button type="button" onClick={() => act((c) => c.press("eq"))}>
              Yes [=]
            </button>
            <button type="button" onClick={() => act((c) => c.press("ac"))}>
              Cancel [AC]
            </button>
          </div>
        </div>
      );
    case "recall":
      return (
        <div className="calc-recall">
          {VARIABLES.map((v) => (
            <button key={v} type="button" onClick={() => act((c) => c.tapRecall(v))}>
              {variableLabel(v)}=
              {decimalComma(slot_text(value_nodes(calc.vars[v], "auto", 0, calc.settings.frac, calc.displaySetup())))}
            </button>
          ))}
        </div>
      );
    case "solved":
      return (
        <div className="calc-solved">
          <div className="calc-expr">
            <SlotView slot={o.expr} cursor={null} line={lineInput(calc.settings)} />
          </div>
          <div>
            {variableLabel(o.variable)}=
            <ValueView calc={calc} value={o.x} />
          </div>
          <div>
            L−R= <ValueView calc={calc} value={o.lr} />
          </div>
        </div>
      );
    case "prompt": {
      const variable = o.vars[o.index];
      const counter = o.vars.length > 1 ? `${o.index + 1}/${o.vars.length} ▲▼` : undefined;
      return (
        <div className="calc-prompt">
          <Title text={o.title} extra={counter} />
          <div className="calc-expr small">
            <SlotView slot={calc.editor.root} cursor={null} line={lineInput(calc.settings)} />
          </div>
          <div className="calc-input-line">
            {variableLabel(variable)}=
            {isEmpty(o.editor) ? (
              <span className="calc-dim">
                <ValueView calc={calc} value={calc.vars[variable]} />
              </span>
            ) : null}
            <SlotView slot={o.editor.root} cursor={o.editor.cursor} line={lineInput(calc.settings)} />
          </div>
        </div>
      );
    }
    case "menu": {
      const size = pageSize(o);
      const first = o.page * size;
      return (
        <div className={o.grid ? "calc-menu grid" : "calc-menu"}>
          <Title text={o.title} onBack={o.back ? () => act((c) => c.tapBack()) : undefined} />
          <div className="calc-menu-items">
            {o.items.slice(first, first + size).map((item, i) => (
              <button key={first + i} type="button" onClick={() => act((c) => c.tapMenuItem(first + i))}>
                <span className="calc-menu-num">{itemNumber(first + i)}</span>
                <span className="calc-menu-label">
                  {item.checked ? "◆" : ""}
                  {item.label}
                </span>
                {item.hint ? <span className="calc-hint">{item.hint}</span> : null}
              </button>
            ))}
          </div>
        </div>
      );
    }
    case "grid": {
      const { first, shown } = gridWindow(o);
      const labelled = o.rows.some((r) => r !== "");
      const current = o.cells[o.row][o.col];
      return (
        <div className="calc-grid">
          <Title
            text={o.title}
            onBack={() => act((c) => c.tapBack())}
            extra={o.hint ?? (o.readOnly ? "[AC] Back" : "[=] Solve")}
          />
          <table>
            <thead>
              <tr>
                {labelled ? <th /> : null}
                {o.columns.map((c) => (
                  <th key={c}>{c}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {o.rows.slice(first, first + shown).map((label, i) => {
                const r = first + i;
                return (
                  <tr key={r}>
                    {labelled ? <th>{label}</th> : null}
                    {o.columns.map((_, c) => (
                      <td
                        key={c}
                        className={r === o.row && c === o.col ? "sel" : undefined}
                        onClick={() => act((k) => k.tapGridCell(r, c))}
                      >
                        {cellText(o.cells[r][c])}
                      </td>
                    ))}
                  </tr>
                );
              })}
            </tbody>
          </table>
          <div className="calc-grid-cell">
            {o.editor ? (
              <SlotView slot={o.editor.root} cursor={o.editor.cursor} line={lineInput(calc.settings)} />
            ) : current ? (
              <ValueView calc={calc} value={current} />
            ) : (
              "ERROR"
            )}
          </div>
        </div>
      );
    }
    case "answers": {
      const rows = o.rows.slice(o.first, o.first + 2);
      return (
        <div className="calc-answers">
          <Title text={o.title} onBack={() => act((c) => c.tapBack())} />
          {rows.map((row, i) => {
            const only = row.parts.length === 1 ? row.parts[0] : null;
            if (typeof only === "string" && only.length > 1) {
              return (
                <div key={i} className="calc-answer msg">
                  {only}
                </div>
              );
            }
            return (
              <div key={i} className="calc-answer">
                {row.label ? <span className="calc-answer-label">{row.label}=</span> : null}
                {row.parts.map((p, j) => (
                  <PartView key={j} calc={calc} part={p} decimal={o.decimal} />
                ))}
              </div>
            );
          })}
          {o.rows.length > 2 ? (
            <div className="calc-scroll">
              <button type="button" onClick={() => act((c) => c.press("up"))}>
                ▲
              </button>
              <button type="button" onClick={() => act((c) => c.press("down"))}>
                ▼
              </button>
            </div>
          ) : null}
        </div>
      );
    }
    case "input":
      return (
        <div className="calc-input">
          <Title text={o.title} onBack={() => act((c) => c.tapBack())} extra={o.hint} />
          <div className="calc-input-line">
            {o.label}
            <SlotView slot={o.editor.root} cursor={o.editor.cursor} line={lineInput(calc.settings)} />
          </div>
        </div>
      );
  }
}

export function CalcDisplay({ calc, act }: DisplayProps) {
  return (
    <div className={lineInput(calc.settings) ? "calc-screen line" : "calc-screen"}>
      <StatusLine calc={calc} />
      <div className="calc-main">
        {calc.overlay ? <OverlayView calc={calc} o={calc.overlay} act={act} /> : <Editing calc={calc} />}
      </div>
    </div>
  );
}
