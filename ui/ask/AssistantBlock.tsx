// The choice of the chat assistant for the study tools with its sign-in
// state: the study menu shows it whole, the quiz setup and the study desk
// compact.

import { useRef, useSyncExternalStore, type WheelEvent } from "react";
import {
  checkSignIn,
  chosenHost,
  HOSTS,
  hostLabel,
  nextHost,
  setChosenHost,
  signIns,
  SIGN_IN_TEXTS,
  subscribeHost,
  subscribeSignIns,
  type ChatHost,
} from "./runner";

export function useChosenHost(): ChatHost {
  return useSyncExternalStore(subscribeHost, chosenHost);
}

export function AssistantBlock({ compact = false }: { compact?: boolean }) {
  const host = useChosenHost();
  const states = useSyncExternalStore(subscribeSignIns, signIns);
  const wheel = useRef(0);
  const state = states[host];
  const onWheel = (e: WheelEvent) => {
    wheel.current += e.deltaY;
    if (Math.abs(wheel.current) < 40) return;
    setChosenHost(nextHost(host, wheel.current > 0 ? 1 : -1));
    wheel.current = 0;
  };
  return (
    <div className={compact ? "study-ai compact" : "study-ai"}>
      <div
        className="study-ai-hosts"
        role="radiogroup"
        aria-label="AI for Study tools"
        title="Scroll to switch"
        onWheel={onWheel}
      >
        {compact ? null : <span className="study-ai-title">AI for Study tools</span>}
        {HOSTS.map((h) => (
          <button
            key={h}
            type="button"
            role="radio"
            aria-checked={h === host}
            className={h === host ? "study-ai-host on" : "study-ai-host"}
            data-host={h}
            title={hostLabel(h) + ": " + SIGN_IN_TEXTS[states[h]]}
            onClick={() => setChosenHost(h)}
          >
            <span className={"study-dot " + states[h]} aria-hidden="true" />
            {hostLabel(h)}
          </button>
        ))}
      </div>
      <div className="study-ai-state">
        <span>{SIGN_IN_TEXTS[state]}</span>{" "}
        <button type="button" className="link" disabled={state === "checking"} onClick={() => void checkSignIn(host)}>
          {state === "unknown" ? "Check" : "Check again"}
        </button>
        {state === "out" ? <span> · sign in once in Ask in pane</span> : null}
      </div>
    </div>
  );
}
