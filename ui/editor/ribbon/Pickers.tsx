// The Edit section's pickers: fonts, bullet style and the table grid. Each
// keeps focus and the text selection where they are (presses prevent their
// default) and closes on a press outside or Escape.

import { useEffect, useRef, useState, type ReactNode } from "react";
import { FONT_LIST, SIZE_LIST } from "../richtext/ladder";
import { BULLET_GLYPHS } from "../richtext/markup";
import { useOutsideClose } from "../../common/useOutsideClose";

export const BULLET_STYLES = ["disc", "circle", "square", "dash", "arrow"] as const;

/** The entry `step` places from `current` in `list`, wrapping; from 0 when absent. */
export function cycle<T>(list: readonly T[], current: T, step: 1 | -1): T {
  const i = list.indexOf(current);
  const from = i < 0 ? 0 : i;
  return list[(from + step + list.length) % list.length];
}

/** The font list with `current` added first when it is not in it. */
export function fontChoices(current: string): string[] {
  return FONT_LIST.includes(current as (typeof FONT_LIST)[number]) ? [...FONT_LIST] : [current, ...FONT_LIST];
}

/** Runs `fn(down)` for wheel turns over the element, keeping the page still. */
export function useWheel(ref: React.RefObject<HTMLElement | null>, fn: (down: boolean, e: WheelEvent) => void) {
  const f = useRef(fn);
  f.current = fn;
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (e.deltaY === 0) return;
      e.preventDefault();
      f.current(e.deltaY > 0, e);
    };
    el.addEventListener("wheel", wheel, { passive: false });
    return () => el.removeEventListener("wheel", wheel);
  }, [ref]);
}

const keep = (e: React.PointerEvent | React.MouseEvent) => e.preventDefault();

export function FontPicker({ font, onPick, onPress }: { font: string; onPick(f: string): void; onPress?(): void }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useOutsideClose(open, box, () => setOpen(false));
  useWheel(box, (down) => {
    if (open) return;
    onPick(cycle(FONT_LIST as readonly string[], font, down ? 1 : -1));
  });
  return (
    <div ref={box} className="font-picker-wrap" title="Font — scroll to cycle">
      <button
        type="button"
        className="rb-btn font-picker"
        style={{ fontFamily: font }}
        onPointerDown={(e) => {
          keep(e);
          onPress?.();
        }}
        onMouseDown={keep}
        onClick={() => setOpen(!open)}
      >
        {font}
      </button>
      {open && (
        <div className="font-pop" role="listbox">
          {fontChoices(font).map((f) => (
            <button
              key={f}
              type="button"
              role="option"
              aria-selected={f === font}
              className={`font-item${f === font ? " on" : ""}`}
              style={{ fontFamily: f }}
              onPointerDown={keep}
              onMouseDown={keep}
              onClick={() => {
                setOpen(false);
                onPick(f);
              }}
            >
              {f}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

/** "Pick a size": the size list as a menu, each item the size and " pt". */
export function SizePicker({ size, onPick }: { size: number; onPick(size: number): void }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  useOutsideClose(open, box, () => setOpen(false));
  return (
    <span ref={box} className="size-picker-wrap">
      <button
        type="button"
        className="rb-btn size-pick"
        title="Pick a size"
        aria-label="Pick a size"
        aria-expanded={open}
        onPointerDown={keep}
        onMouseDown={keep}
        onClick={() => setOpen(!open)}
      >
        ▾
      </button>
      {open && (
        <div className="font-pop size-pop" role="menu">
          {SIZE_LIST.map((n) => (
            <button
              key={n}
              type="button"
              role="menuitem"
              className={`font-item${n === size ? " on" : ""}`}
              onPointerDown={keep}
              onMouseDown={keep}
              onClick={() => {
                setOpen(false);
                onPick(n);
              }}
            >
              {`${n} pt`}
            </button>
          ))}
        </div>
      )}
    </span>
  );
}

export function BulletControls({
  style,
  active,
  onToggle,
  onStyle,
  onChoose,
}: {
  style: string;
  active: boolean;
  onToggle(): void;
  onStyle(s: string): void;
  onChoose(s: string): void;
}) {
  const select = useRef<HTMLSelectElement>(null);
  useWheel(select, (down) => onStyle(cycle(BULLET_STYLES as readonly string[], style, down ? 1 : -1)));
  return (
    <span className="bullet-controls">
      <button
        type="button"
        className={`rb-btn bullets${active ? " active" : ""}`}
        title="Toggle bullets"
        onPointerDown={keep}
        onMouseDown={keep}
        onClick={onToggle}
      >
        {`${BULLET_GLYPHS[style] ?? "•"} Bullets`}
      </button>
      <select
        ref={select}
        className="bullet-style"
        title="Bullet style — scroll to cycle"
        value={style}
        onChange={(e) => onChoose(e.target.value)}
      >
        {BULLET_STYLES.map((s) => (
          <option key={s} value={s}>{`${BULLET_GLYPHS[s]} ${s}`}</option>
        ))}
      </select>
    </span>
  );
}

export function TablePicker({ onInsert, onPress }: { onInsert(rows: number, cols: number): void; onPress?(): void }) {
  const [open, setOpen] = useState(false);
  const [hover, setHover] = useState<[number, number] | null>(null);
  const box = useRef<HTMLDivElement>(null);
  useOutsideClose(open, box, () => {
    setOpen(false);
    setHover(null);
  });
  const cells: ReactNode[] = [];
  for (let r = 1; r <= 8; r++)
    for (let c = 1; c <= 8; c++) {
      const on = !!hover && r <= hover[0] && c <= hover[1];
      cells.push(
        <button
          key={`${r}-${c}`}
          type="button"
          className={`table-grid-cell${on ? " on" : ""}`}
          aria-label={`${r} by ${c}`}
          data-rows={r}
          data-cols={c}
          onPointerDown={keep}
          onMouseDown={keep}
          onMouseEnter={() => setHover([r, c])}
          onClick={() => {
            setOpen(false);
            setHover(null);
            onInsert(r, c);
          }}
        />,
      );
    }
  return (
    <div ref={box} className="table-picker">
      <button
        type="button"
        className="rb-btn"
        title="Insert table"
        onPointerDown={(e) => {
          keep(e);
          onPress?.();
        }}
        onMouseDown={keep}
        onClick={() => setOpen(!open)}
      >
        Table
      </button>
      {open && (
        <div className="table-pop">
          <div className="table-pop-title">{hover ? `Insert ${hover[0]} × ${hover[1]} table` : "Insert table"}</div>
          <div className="table-grid" onMouseLeave={() => setHover(null)}>
            {cells}
          </div>
          <div className="table-pop-foot">{hover ? `${hover[0]} × ${hover[1]}` : "Hover to choose size"}</div>
        </div>
      )}
    </div>
  );
}
