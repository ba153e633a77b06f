// The one-line question box of Home's top bar and the notebook header, with
// the small tools beside it, the host list and this session's questions.

import { useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { ActivityIndicator } from "../app/activity/ActivityIndicator";
import { useCoverNativeViews } from "../app/dialogs/coverNativeViews";
import { displayCombo } from "../app/keys/keyBindings";
import { useBindings } from "../app/keys/useBindings";
import { openQuickCard } from "../app/screens";
import { sendWindowEvent } from "../app/windowEvents";
import { quickHistory, seedFromHistory, subscribeHistory, type CardSeed } from "./cardLogic";
import { currentSelection, areaOnScreen } from "./capture/registry";
import { renderArea, PNG_URL } from "./capture/areaCapture";
import { calendarAvailable, subscribeCalendar } from "./panelState";
import { chosenHost, HOSTS, hostLabel, nextHost, setChosenHost, subscribeHost, type ChatHost } from "./runner";
import { ANALYZE_LABELS } from "./studyPrompts";
import { trackedSelection } from "./selectionTracker";

/** Wheel amounts add up; every 40 units is one step through the hosts. */
export function wheelSteps(acc: number, e: { deltaX: number; deltaY: number; deltaMode: number }): number {
  const unit = e.deltaMode === 1 ? 33 : 1;
  const dx = e.deltaX * unit;
  const dy = e.deltaY * unit;
  return acc + (Math.abs(dy) >= Math.abs(dx) ? dy : dx);
}

/** The seed a question makes: with the tracked text, else the selected canvas area's pictures. */
export async function seedForQuestion(question: string): Promise<CardSeed> {
  const seed: CardSeed = { id: String(Date.now()), question, selection: "" };
  const text = trackedSelection();
  if (text) return { ...seed, selection: text };
  const area = currentSelection();
  if (!area) return seed;
  try {
    const shot = await renderArea(area, 300);
    if (!shot) return seed;
    const on = areaOnScreen(area, true);
    return {
      ...seed,
      imagePath: shot.filePaths[0],
      imagePaths: shot.filePaths,
      imagePreview: PNG_URL + shot.previewB64,
      areaMap: shot.map,
      anchor: on?.rect,
      area,
    };
  } catch {
    return seed;
  }
}

export function QuickAskField({
  onCalc,
  onAnalyze,
  tools,
}: {
  onCalc?: () => void;
  onAnalyze: () => void;
  tools?: ReactNode;
}) {
  const host = useSyncExternalStore(subscribeHost, chosenHost);
  const history = useSyncExternalStore(subscribeHistory, quickHistory);
  const calendar = useSyncExternalStore(subscribeCalendar, calendarAvailable);
  const bindings = useBindings();
  const [text, setText] = useState("");
  const [list, setList] = useState<"models" | "history" | null>(null);
  const [focused, setFocused] = useState(false);
  const [active, setActive] = useState(0);
  const wheel = useRef(0);
  const root = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const modelBtn = useRef<HTMLButtonElement>(null);
  useCoverNativeViews(list !== null, ".qa-field-list");

  useEffect(() => {
    if (!list) return;
    const onDown = (e: PointerEvent) => {
      if (!root.current?.contains(e.target as Node)) setList(null);
    };
    window.addEventListener("pointerdown", onDown, true);
    return () => window.removeEventListener("pointerdown", onDown, true);
  }, [list]);

  const analyzeKeys = (bindings.analyze ?? []).map(displayCombo).join(", ");

  const submit = async () => {
    const question = text.trim();
    if (!question) return;
    setText("");
    setList(null);
    openQuickCard({ ...(await seedForQuestion(question)) });
  };

  const choose = (h: ChatHost) => {
    setChosenHost(h);
    setList(null);
    input.current?.focus();
  };

  return (
    <div
      ref={root}
      className={focused || list ? "qa-field open" : "qa-field"}
      title="Quick answer in a card (Ctrl+K). Text selected in the note goes along."
    >
      <span className="qa-tools">
        <ActivityIndicator />
        {onCalc ? (
          <button type="button" className="icon-btn" title="Calculator" aria-label="Calculator" onClick={onCalc}>
            ∑
          </button>
        ) : null}
        {tools}
        {calendar ? (
          <button
            type="button"
            className="icon-btn"
            title="Google Calendar"
            aria-label="Google Calendar"
            onClick={() => sendWindowEvent("tn:calendar")}
          >
            ▦
          </button>
        ) : null}
        <button
          type="button"
          className="icon-btn qa-analyze"
          title={analyzeKeys ? `Analyze an area of the screen (${analyzeKeys})` : "Analyze an area of the screen"}
          aria-label="Analyze"
          onClick={onAnalyze}
        >
          ◎
        </button>
      </span>
      <button
        ref={modelBtn}
        type="button"
        className="qa-field-model"
        title={`Asking ${hostLabel(host)}. Click or scroll to change the model.`}
        aria-haspopup="listbox"
        onClick={() => {
          setActive(HOSTS.indexOf(host));
          setList((l) => (l === "models" ? null : "models"));
        }}
        onKeyDown={(e) => {
          if (e.key === "ArrowDown") {
            e.preventDefault();
            setActive(HOSTS.indexOf(host));
            setList("models");
          }
        }}
        onWheel={(e) => {
          if (e.ctrlKey) return;
          wheel.current = wheelSteps(wheel.current, e);
          let h = host;
          while (Math.abs(wheel.current) >= 40) {
            h = nextHost(h, wheel.current > 0 ? 1 : -1);
            wheel.current -= Math.sign(wheel.current) * 40;
          }
          if (h !== host) setChosenHost(h);
        }}
      >
        {hostLabel(host)} ▾
      </button>
      <input
        ref={input}
        className="qa-field-input"
        placeholder="Quick question…"
        spellCheck={false}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onFocus={() => setFocused(true)}
        onBlur={() => setTimeout(() => setFocused(false), 30)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.nativeEvent.isComposing) {
            e.preventDefault();
            void submit();
          } else if (e.key === "Escape") {
            setText("");
            setList(null);
            e.currentTarget.blur();
          }
        }}
      />
      <span className="qa-field-hint">Ctrl K</span>
      <button
        type="button"
        className="icon-btn qa-history-btn"
        title="Quick question history (this session)"
        aria-label="Quick question history"
        onClick={() => setList((l) => (l === "history" ? null : "history"))}
      >
        ↺
      </button>
      {list === "models" ? (
        <div
          className="qa-field-list menu"
          role="listbox"
          aria-label="Model"
          tabIndex={-1}
          ref={(el) => el?.focus()}
          onKeyDown={(e) => {
            if (e.key === "ArrowDown" || e.key === "ArrowUp") {
              e.preventDefault();
              setActive((a) => (a + (e.key === "ArrowDown" ? 1 : HOSTS.length - 1)) % HOSTS.length);
            } else if (e.key === "Enter") choose(HOSTS[active]);
            else if (e.key === "Escape" || e.key === "Tab") {
              e.preventDefault();
              setList(null);
              modelBtn.current?.focus();
            }
          }}
        >
          <div className="qa-model-title">Model</div>
          {HOSTS.map((h, i) => (
            <button
              key={h}
              type="button"
              role="option"
              aria-selected={h === host}
              className={i === active ? "menu-item active" : "menu-item"}
              onClick={() => choose(h)}
            >
              <span className="menu-label">{hostLabel(h)}</span>
              {h === host ? <span>✓</span> : null}
            </button>
          ))}
        </div>
      ) : null}
      {list === "history" ? (
        <div className="qa-field-list menu qa-history" role="menu" aria-label="Session history">
          <div className="qa-model-title">Session history</div>
          {history.length === 0 ? <div className="muted">No quick questions yet this session.</div> : null}
          {history.map((entry) => (
            <button
              key={entry.id + entry.at}
              type="button"
              role="menuitem"
              className="menu-item"
              onClick={() => {
                setList(null);
                openQuickCard({ ...seedFromHistory(entry) });
              }}
            >
              {entry.imagePreview ? <img className="qa-thumb" src={entry.imagePreview} alt="" /> : null}
              <span className="menu-label">{entry.analyze ? ANALYZE_LABELS[entry.analyze] : entry.question}</span>
              <span className="hint">{hostLabel(entry.host)}</span>
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
