// A colour control: the main button applies the current colour, the caret
// opens the 16 swatches, a custom picker (saturation-value square, hue bar,
// hex field, history) and the "none" chip. The wheel over the control steps
// through the swatches. The notebook shell reuses it for pen and marker
// colours.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { useOutsideClose } from "../../common/useOutsideClose";
import { hsvToHex, parseHexField, readColorHistory, recordColor, SWATCHES } from "./prefs";

/** Hue (0–360), saturation and value (0–1) of "#rrggbb"; grey for anything else. */
export function hexToHsv(hex: string): [number, number, number] {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex);
  if (!m) return [0, 0, 0.5];
  const [r, g, b] = [m[1], m[2], m[3]].map((x) => parseInt(x, 16) / 255);
  const max = Math.max(r, g, b),
    d = max - Math.min(r, g, b);
  let h = 0;
  if (d > 0) {
    if (max === r) h = 60 * (((g - b) / d) % 6);
    else if (max === g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  return [(h + 360) % 360, max === 0 ? 0 : d / max, max];
}

/** The swatch one wheel step from `current` (0 when it is not a swatch). */
export function wheelSwatch(current: string | null, down: boolean): string {
  const i = SWATCHES.findIndex((s) => s === (current ?? "").toLowerCase());
  const from = i < 0 ? 0 : i;
  const n = SWATCHES.length;
  return SWATCHES[(from + (down ? 1 : -1) + n) % n];
}

export interface ColorControlProps {
  /** Glyph on the main button ("A", "▮"). */
  glyph: string;
  title: string;
  /** The colour shown in the bar and applied by the main button. */
  value: string | null;
  /** The chip that applies none ("Default", "No colour"); absent: no chip. */
  noneLabel?: string;
  className?: string;
  onApply(colour: string | null): void;
  /** Pressing a control: the ribbon keeps focus and selection. */
  onPress?(): void;
  /** The popup closed. */
  onClose?(): void;
}

function Picker({ value, onPick, onRecord }: { value: string; onPick(c: string): void; onRecord(c: string): void }) {
  const [hsv, setHsv] = useState(() => hexToHsv(value));
  const [field, setField] = useState<string | null>(null);
  const [history, setHistory] = useState(() => readColorHistory());
  const hex = hsvToHex(...hsv);
  const drag = useRef<"sv" | "hue" | null>(null);

  const at = (e: ReactPointerEvent<HTMLDivElement>, kind: "sv" | "hue") => {
    const r = e.currentTarget.getBoundingClientRect();
    const fx = Math.max(0, Math.min(1, (e.clientX - r.left) / (r.width || 1)));
    const fy = Math.max(0, Math.min(1, (e.clientY - r.top) / (r.height || 1)));
    const next: [number, number, number] = kind === "sv" ? [hsv[0], fx, 1 - fy] : [fx * 360, hsv[1], hsv[2]];
    setHsv(next);
    onPick(hsvToHex(...next));
  };
  const bind = (kind: "sv" | "hue") => ({
    onPointerDown: (e: ReactPointerEvent<HTMLDivElement>) => {
      e.preventDefault();
      drag.current = kind;
      e.currentTarget.setPointerCapture?.(e.pointerId);
      at(e, kind);
    },
    onPointerMove: (e: ReactPointerEvent<HTMLDivElement>) => {
      if (drag.current === kind) at(e, kind);
    },
    onPointerUp: () => {
      if (!drag.current) return;
      drag.current = null;
      setHistory(recordColor(hex));
      onRecord(hex);
    },
  });
  const commitField = () => {
    if (field === null) return;
    const c = parseHexField(field);
    setField(null);
    if (!c) return;
    setHsv(hexToHsv(c));
    onPick(c);
    setHistory(recordColor(c));
    onRecord(c);
  };
  return (
    <div className="color-custom">
      <div
        className="color-sv"
        style={{
          background: `linear-gradient(to top, #000, transparent), linear-gradient(to right, #fff, ${hsvToHex(hsv[0], 1, 1)})`,
        }}
        {...bind("sv")}
      >
        <span className="color-sv-dot" style={{ left: `${hsv[1] * 100}%`, top: `${(1 - hsv[2]) * 100}%` }} />
      </div>
      <div className="color-hue" {...bind("hue")}>
        <span className="color-hue-dot" style={{ left: `${(hsv[0] / 360) * 100}%` }} />
      </div>
      <input
        className="color-hex"
        aria-label="Hex colour"
        value={field ?? hex}
        onChange={(e) => setField(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            commitField();
          }
        }}
        onBlur={commitField}
      />
      {history.length > 0 && (
        <div className="color-history">
          {history.map((c) => (
            <button
              key={c}
              type="button"
              className="swatch"
              title={c}
              style={{ background: c }}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => {
                setHsv(hexToHsv(c));
                onPick(c);
                setHistory(recordColor(c));
                onRecord(c);
              }}
            />
          ))}
        </div>
      )}
    </div>
  );
}

export function ColorControl({
  glyph,
  title,
  value,
  noneLabel,
  className,
  onApply,
  onPress,
  onClose,
}: ColorControlProps) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const close = () => {
    setOpen(false);
    onClose?.();
  };
  useOutsideClose(open, box, close);

  // The wheel steps through the swatches; a non-passive listener so the
  // page does not scroll meanwhile.
  const valueRef = useRef(value);
  valueRef.current = value;
  const applyRef = useRef(onApply);
  applyRef.current = onApply;
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (e.deltaY === 0) return;
      e.preventDefault();
      applyRef.current(wheelSwatch(valueRef.current, e.deltaY > 0));
    };
    el.addEventListener("wheel", wheel, { passive: false });
    return () => el.removeEventListener("wheel", wheel);
  }, []);

  const keep = (e: React.PointerEvent | React.MouseEvent) => {
    e.preventDefault();
    onPress?.();
  };
  return (
    <div ref={box} className={`color-control${className ? ` ${className}` : ""}`}>
      <button
        type="button"
        className="rb-btn color-main"
        title={value ? `${title} (${value})` : title}
        onPointerDown={keep}
        onMouseDown={keep}
        onClick={() => onApply(value)}
      >
        <span className="color-glyph">{glyph}</span>
        <span className="color-bar" style={{ background: value ?? "transparent" }} />
      </button>
      <button
        type="button"
        className="rb-btn color-caret"
        title={`${title}…`}
        aria-expanded={open}
        onPointerDown={keep}
        onMouseDown={keep}
        onClick={() => (open ? close() : setOpen(true))}
      >
        ▾
      </button>
      {open && (
        <div
          className="color-pop"
          onPointerDown={(e) => {
            if (!(e.target instanceof HTMLInputElement)) e.preventDefault();
          }}
        >
          <div className="color-swatches">
            {SWATCHES.map((c) => (
              <button
                key={c}
                type="button"
                className={`swatch${value?.toLowerCase() === c ? " on" : ""}`}
                data-color={c}
                title={c}
                style={{ background: c }}
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => {
                  recordColor(c);
                  onApply(c);
                  close();
                }}
              />
            ))}
          </div>
          <Picker value={value ?? "#3f7fd6"} onPick={onApply} onRecord={() => {}} />
          {noneLabel && (
            <button
              type="button"
              className="color-none"
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => {
                onApply(null);
                close();
              }}
            >
              {noneLabel}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
