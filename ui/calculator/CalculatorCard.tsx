// The floating calculator card: the body drawn in percentages of its 267 × 565
// box, pointer and keyboard input into the engine, moving, resizing, the
// display text size, and what is kept in local storage.

import {
  Fragment,
  useCallback,
  useEffect,
  useReducer,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
} from "react";
import type { CalculatorProps } from "../app/screens";
import {
  BODY_H,
  BODY_W,
  clampTextScale,
  clampWidth,
  DISPLAY_BOX,
  initialTextScale,
  initialWidth,
  KEY_FLASH_MS,
  KEY_PLACES,
  KEYBOARD,
  LEGEND_RISE,
  MAX_TEXT_SCALE,
  MIN_TEXT_SCALE,
  PAD,
  PAD_OUTER,
  padKey,
  percentBox,
  REPEAT_DELAY_MS,
  REPEAT_EVERY_MS,
  REPEATING,
  SILVER_KEYS,
  SILVER_SIZE,
  SILVER_Y,
  TEXT_STEP_BUTTON,
  TEXT_STEP_WHEEL,
} from "./cardGeometry";
import { CalcDisplay } from "./CalcDisplay";
import { decimalComma } from "./display";
import { CalcEngine } from "./engine";
import { KEYS, type KeyDef, type KeyId } from "./keys";
import { SAVED_STATE_KEY } from "./saved";
import "./calculator.css";

export const WIDTH_KEY = "tn.calc.w";
export const TEXT_KEY = "tn.calc.text";

function readStorage(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Storage failures are ignored: the calculator keeps working without them. */
function writeStorage(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // full or unavailable storage
  }
}

/** Width of the docked side pane, which the card must not reach under. */
function dockedPaneWidth(): number {
  const v = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--ask-w"));
  return Number.isFinite(v) ? v : 0;
}

function clampPlace(left: number, top: number, width: number): { left: number; top: number } {
  const maxLeft = window.innerWidth - dockedPaneWidth() - width - 4;
  const maxTop = window.innerHeight - 60;
  return { left: Math.max(4, Math.min(left, maxLeft)), top: Math.max(4, Math.min(top, maxTop)) };
}

type Grip = "br" | "bl" | "tl";

/** Follows the pointer until it is released. */
function follow(onMove: (e: PointerEvent) => void, onUp?: () => void): void {
  const up = () => {
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", up);
    window.removeEventListener("pointercancel", up);
    onUp?.();
  };
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", up);
  window.addEventListener("pointercancel", up);
}

export function CalculatorCard({ onClose }: CalculatorProps) {
  const [calc] = useState(() => new CalcEngine({ saved: readStorage(SAVED_STATE_KEY) }));
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const [width, setWidth] = useState(() => initialWidth(readStorage(WIDTH_KEY), window.innerHeight));
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const [scale, setScale] = useState(() => initialTextScale(readStorage(TEXT_KEY)));
  const [lit, setLit] = useState<KeyId | null>(null);
  const card = useRef<HTMLDivElement>(null);
  const keys = useRef<HTMLInputElement>(null);
  const screen = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  const repeatDelay = useRef<number | null>(null);
  const repeatEvery = useRef<number | null>(null);
  const flash = useRef<number | null>(null);

  /** After every call: save, close when the engine asks, redraw. */
  const act = useCallback(
    (work: (c: CalcEngine) => void) => {
      work(calc);
      writeStorage(SAVED_STATE_KEY, calc.to_saved_state());
      if (calc.wantsClose) closeRef.current();
      else redraw();
    },
    [calc],
  );
  const press = useCallback((key: KeyId) => act((c) => c.press(key)), [act]);

  const stopRepeat = useCallback(() => {
    if (repeatDelay.current !== null) window.clearTimeout(repeatDelay.current);
    if (repeatEvery.current !== null) window.clearInterval(repeatEvery.current);
    repeatDelay.current = null;
    repeatEvery.current = null;
    setLit(null);
  }, []);

  /**
   * The keyboard focus sits in a read-only field inside the card, so the
   * canvas and the notebook, which leave fields alone, never take the
   * calculator's Backspace, Delete or arrows as edits of a selection.
   */
  const focusCard = useCallback(() => keys.current?.focus({ preventScroll: true }), []);

  useEffect(() => {
    focusCard();
    const resize = () => setWidth((w) => clampWidth(w, window.innerHeight));
    window.addEventListener("resize", resize);
    return () => {
      window.removeEventListener("resize", resize);
      if (repeatDelay.current !== null) window.clearTimeout(repeatDelay.current);
      if (repeatEvery.current !== null) window.clearInterval(repeatEvery.current);
      if (flash.current !== null) window.clearTimeout(flash.current);
    };
  }, [focusCard]);

  const changeScale = useCallback(
    (delta: number) => {
      focusCard();
      setScale((s) => {
        const next = clampTextScale(s + delta);
        writeStorage(TEXT_KEY, String(next));
        return next;
      });
    },
    [focusCard],
  );

  // Ctrl + wheel sizes the text; plain wheel pages menus, answers and grids. Not passive, to keep the page still.
  useEffect(() => {
    const el = screen.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (e.ctrlKey) {
        e.preventDefault();
        if (e.deltaY !== 0) changeScale(e.deltaY < 0 ? TEXT_STEP_WHEEL : -TEXT_STEP_WHEEL);
        return;
      }
      const kind = calc.overlay?.kind;
      if ((kind === "menu" || kind === "answers" || kind === "grid") && Math.abs(e.deltaY) > 4) {
        e.preventDefault();
        press(e.deltaY > 0 ? "down" : "up");
      }
    };
    el.addEventListener("wheel", wheel, { passive: false });
    return () => el.removeEventListener("wheel", wheel);
  }, [calc, changeScale, press]);

  const pointerPress = (key: KeyId) => {
    focusCard();
    stopRepeat();
    press(key);
    setLit(key);
    if (REPEATING.has(key)) {
      repeatDelay.current = window.setTimeout(() => {
        repeatDelay.current = null;
        press(key);
        repeatEvery.current = window.setInterval(() => press(key), REPEAT_EVERY_MS);
      }, REPEAT_DELAY_MS);
    }
  };

  const keyDown = (e: React.KeyboardEvent) => {
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "c") {
      e.preventDefault();
      const text = calc.result_text();
      if (text && navigator.clipboard) {
        void navigator.clipboard.writeText(decimalComma(text)).catch(() => undefined);
        act((c) => (c.toast = "Copied result"));
      }
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key === "Escape") {
      e.preventDefault();
      if (calc.overlay) press("ac");
      else if (calc.clearPending()) redraw();
      else closeRef.current();
      return;
    }
    const mapped = KEYBOARD[e.key];
    if (!mapped) return;
    e.preventDefault();
    const [layer, key] = mapped;
    act((c) => {
      if (layer === "shift" && !c.shift) c.press("shift");
      if (layer === "alpha" && !c.alpha) c.press("alpha");
      c.press(key);
    });
    setLit(key);
    if (flash.current !== null) window.clearTimeout(flash.current);
    flash.current = window.setTimeout(() => setLit(null), KEY_FLASH_MS);
  };

  const startDrag = (e: ReactPointerEvent) => {
    if (e.button !== 0 || !card.current) return;
    const rect = card.current.getBoundingClientRect();
    const dx = e.clientX - rect.left;
    const dy = e.clientY - rect.top;
    follow((m) => setPlace(clampPlace(m.clientX - dx, m.clientY - dy, rect.width)));
  };

  const startResize = (grip: Grip) => (e: ReactPointerEvent) => {
    if (e.button !== 0 || !card.current) return;
    e.stopPropagation();
    const rect = card.current.getBoundingClientRect();
    const startX = e.clientX;
    const startWidth = width;
    const chrome = rect.height - (startWidth * BODY_H) / BODY_W;
    let latest = startWidth;
    follow(
      (m) => {
        const dx = m.clientX - startX;
        latest = clampWidth(startWidth + (grip === "br" ? dx : -dx), window.innerHeight);
        const height = chrome + (latest * BODY_H) / BODY_W;
        setWidth(latest);
        if (grip === "br") setPlace({ left: rect.left, top: rect.top });
        else if (grip === "bl") setPlace({ left: rect.right - latest, top: rect.top });
        else setPlace({ left: rect.right - latest, top: rect.bottom - height });
      },
      () => writeStorage(WIDTH_KEY, String(latest)),
    );
  };

  const padDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    const rect = e.currentTarget.getBoundingClientRect();
    const rx = rect.width / 2 / PAD_OUTER;
    const ry = rect.height / 2 / PAD_OUTER;
    const key = padKey((e.clientX - rect.left - rect.width / 2) / rx, (e.clientY - rect.top - rect.height / 2) / ry);
    if (key === null) return;
    e.preventDefault();
    if (key !== "none") pointerPress(key);
  };

  const keyButton = (key: KeyId, className: string, box: Parameters<typeof percentBox>[0], label: string) => (
    <button
      key={key}
      type="button"
      tabIndex={-1}
      className={[className, lit === key ? "pressed" : ""].filter(Boolean).join(" ")}
      style={percentBox(box)}
      data-key={key}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        pointerPress(key);
      }}
    >
      {label}
    </button>
  );

  const fontPx = (width / BODY_W) * 10;
  const style = place ? { width, left: place.left, top: place.top, right: "auto" } : { width };

  return (
    <div
      ref={card}
      className="calc-card"
      style={{ ...style, fontSize: fontPx }}
      role="dialog"
      aria-label="Calculator"
      onKeyDown={keyDown}
      onPointerDown={(e) => {
        if (!(e.target instanceof HTMLButtonElement)) focusCard();
      }}
      onPointerUp={stopRepeat}
      onPointerCancel={stopRepeat}
      onPointerLeave={stopRepeat}
    >
      <input ref={keys} className="calc-keys" readOnly aria-label="Calculator keys" tabIndex={-1} />
      <div className="calc-strip top" title="Drag to move" onPointerDown={startDrag}>
        <button
          type="button"
          className="calc-text-size"
          title="Smaller display text (Ctrl + wheel)"
          disabled={scale <= MIN_TEXT_SCALE}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => changeScale(-TEXT_STEP_BUTTON)}
        >
          A<sup>−</sup>
        </button>
        <button
          type="button"
          className="calc-text-size"
          title="Larger display text (Ctrl + wheel)"
          disabled={scale >= MAX_TEXT_SCALE}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => changeScale(TEXT_STEP_BUTTON)}
        >
          A<sup>+</sup>
        </button>
        <span className="calc-strip-space" />
        <button
          type="button"
          className="calc-close"
          title="Close (Esc)"
          aria-label="Close (Esc)"
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => closeRef.current()}
        >
          ×
        </button>
      </div>
      <div className="calc-body" style={{ aspectRatio: `${BODY_W} / ${BODY_H}` }}>
        <div className="calc-brand" aria-hidden="true">
          <span>TESSARINE</span>
          <span />
        </div>
        <div
          ref={screen}
          className="calc-display"
          style={{ ...percentBox(DISPLAY_BOX), fontSize: `${scale}em` }}
          data-testid="calc-display"
        >
          <CalcDisplay calc={calc} act={act} />
        </div>
        {SILVER_KEYS.map((s) => {
          const box = { x: s.cx - SILVER_SIZE / 2, y: SILVER_Y - SILVER_SIZE / 2, w: SILVER_SIZE, h: SILVER_SIZE };
          const on = (s.key === "shift" && calc.shift) || (s.key === "alpha" && calc.alpha);
          return (
            <Fragment key={s.key}>
              <div
                className="calc-legend silver"
                style={percentBox({ ...box, y: box.y - LEGEND_RISE, h: LEGEND_RISE })}
              >
                {s.legend}
                {s.sub ? <span className="calc-legend-shift">{s.sub}</span> : null}
              </div>
              {keyButton(s.key, on ? "calc-silver lit" : "calc-silver", box, "")}
            </Fragment>
          );
        })}
        <div
          className="calc-pad"
          data-testid="calc-pad"
          style={percentBox({
            x: PAD.cx - PAD.rx * PAD_OUTER,
            y: PAD.cy - PAD.ry * PAD_OUTER,
            w: 2 * PAD.rx * PAD_OUTER,
            h: 2 * PAD.ry * PAD_OUTER,
          })}
          onPointerDown={padDown}
        >
          <div className="calc-pad-face">
            <span className="up">▲</span>
            <span className="left">◀</span>
            <span className="right">▶</span>
            <span className="down">▼</span>
          </div>
        </div>
        {KEY_PLACES.map(({ key, box, accent }) => {
          const def = (KEYS as Record<string, KeyDef>)[key];
          return (
            <Fragment key={key}>
              <div className="calc-legend" style={percentBox({ ...box, y: box.y - LEGEND_RISE, h: LEGEND_RISE })}>
                {def.shiftLegend ? <span className="calc-legend-shift">{def.shiftLegend}</span> : null}
                {def.alphaLegend ? <span className="calc-legend-alpha">{def.alphaLegend}</span> : null}
              </div>
              {keyButton(key, accent ? "calc-key accent" : "calc-key", box, def.cap)}
            </Fragment>
          );
        })}
      </div>
      <div className="calc-strip bottom" onPointerDown={startDrag} />
      <div className="calc-grip br" onPointerDown={startResize("br")} />
      <div className="calc-grip bl" onPointerDown={startResize("bl")} />
      <div className="calc-grip tl" onPointerDown={startResize("tl")} />
    </div>
  );
}
