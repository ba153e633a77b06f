// The study menu: the hub of the study tools, opened by "tn:study-menu" (the
// "ask" key binding and the Study buttons), and the same entries for the
// note's context menu.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import type { MenuEntry } from "../app/dialogs/ContextMenu";
import { useCoverNativeViews } from "../app/dialogs/coverNativeViews";
import { currentStudyMenuActions, subscribeStudyMenu, type StudyMenuActions } from "../app/screens";
import { sendWindowEvent, useWindowEvent } from "../app/windowEvents";
import { openNoteQuizStore, subscribeQuizStore } from "../study/quizStore";
import { AssistantBlock } from "./AssistantBlock";
import { currentSelection } from "./capture/registry";
import { chosenHost, HOSTS, hostLabel, setChosenHost } from "./runner";
import { requestStudyAsk } from "./studyRequest";
import { trackedSelection } from "./selectionTracker";
import { keepInside, MENU_H, MENU_W, menuSpot, studyItems, type MenuOpening } from "./studyMenuLogic";

export const STUDY_BUTTON = "[data-study-button]";

function useStudyActions(): StudyMenuActions | null {
  return useSyncExternalStore(subscribeStudyMenu, currentStudyMenuActions);
}

function useQuizCount(): number | null {
  return useSyncExternalStore(subscribeQuizStore, () => openNoteQuizStore()?.history.length ?? null);
}

function openingOf(detail: unknown): MenuOpening {
  if (!detail || typeof detail !== "object") return null;
  const d = detail as { x?: unknown; y?: unknown; anchor?: { right?: unknown; bottom?: unknown } };
  if (typeof d.x === "number" && typeof d.y === "number") return { x: d.x, y: d.y };
  const a = d.anchor;
  if (a && typeof a.right === "number" && typeof a.bottom === "number")
    return { anchor: { right: a.right, bottom: a.bottom } };
  return null;
}

export function StudyMenu() {
  const [opening, setOpening] = useState<{ at: MenuOpening } | null>(null);
  useWindowEvent("tn:study-menu", (detail) => setOpening((open) => (open ? null : { at: openingOf(detail) })));
  if (!opening) return null;
  return <StudyMenuBox opening={opening.at} onClose={() => setOpening(null)} />;
}

function StudyMenuBox({ opening, onClose }: { opening: MenuOpening; onClose: () => void }) {
  const actions = useStudyActions();
  const quizCount = useQuizCount();
  const box = useRef<HTMLDivElement>(null);
  const items = studyItems(actions, quizCount, currentSelection);
  const [spot, setSpot] = useState(() => {
    const button = document.querySelector(STUDY_BUTTON)?.getBoundingClientRect() ?? null;
    return keepInside(menuSpot(opening, button, innerWidth), MENU_W, MENU_H, innerWidth, innerHeight);
  });
  useCoverNativeViews(true, ".study-menu");

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const r = el.getBoundingClientRect();
    if (r.width > 0) setSpot((s) => keepInside(s, r.width, r.height, innerWidth, innerHeight));
    el.querySelector<HTMLButtonElement>(".study-item:not(:disabled)")?.focus();
  }, []);

  const run = useCallback(
    (key: string) => {
      const item = items.find((i) => i?.key === key);
      if (!item || item.disabled) return;
      onClose();
      item.run();
    },
    [items, onClose],
  );

  useEffect(() => {
    const onDown = (e: PointerEvent) => {
      const target = e.target as Element | null;
      if (box.current?.contains(target) || target?.closest?.(STUDY_BUTTON)) return;
      onClose();
    };
    window.addEventListener("pointerdown", onDown, true);
    return () => window.removeEventListener("pointerdown", onDown, true);
  }, [onClose]);

  const onKey = (e: React.KeyboardEvent) => {
    if (e.key === "Escape") {
      e.preventDefault();
      onClose();
      return;
    }
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      const enabled = [...(box.current?.querySelectorAll<HTMLButtonElement>(".study-item:not(:disabled)") ?? [])];
      if (enabled.length === 0) return;
      const at = enabled.indexOf(document.activeElement as HTMLButtonElement);
      const step = e.key === "ArrowDown" ? 1 : -1;
      enabled[(at + step + enabled.length) % enabled.length].focus();
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const digit = ["1", "2", "3"].indexOf(e.key);
    if (digit >= 0) {
      e.preventDefault();
      setChosenHost(HOSTS[digit]);
      return;
    }
    if (/^[a-z]$/i.test(e.key)) {
      e.preventDefault();
      run(e.key.toUpperCase());
    }
  };

  return (
    <div
      ref={box}
      className="study-menu"
      role="menu"
      aria-label="Study"
      style={{ left: spot.x, top: spot.y }}
      onKeyDown={onKey}
    >
      <div className="study-menu-title">
        <strong>Study</strong>
        <span className="muted">Ctrl+J</span>
      </div>
      {items.map((item, i) =>
        item ? (
          <button
            key={item.key}
            type="button"
            role="menuitem"
            className="study-item"
            data-key={item.key}
            disabled={item.disabled}
            title={item.hint}
            onClick={() => run(item.key)}
          >
            <span className="study-item-text">
              <span className="study-item-label">{item.label}</span>
              <span className="study-item-hint">{item.hint}</span>
            </span>
            <kbd>{item.key}</kbd>
          </button>
        ) : (
          <hr key={"rule" + i} />
        ),
      )}
      <hr />
      <AssistantBlock />
    </div>
  );
}

/** The study entries of the note's context menu at a point; empty while no study context is registered. */
export function studyMenuEntries(point: { x: number; y: number }): MenuEntry[] {
  const actions = currentStudyMenuActions();
  if (!actions) return [];
  const entries: MenuEntry[] = [];
  if (trackedSelection() || currentSelection()) {
    // The AI notebook panel takes these requests; it owns what they ask.
    const ask = (mode: "explain" | "method") => () => requestStudyAsk({ mode, text: trackedSelection() });
    entries.push(
      { label: "Explain from course", title: "Ask the course notebook about this", onClick: ask("explain") },
      {
        label: "Learn this method",
        title: "Steps, traps, and how a worked solution maps onto them",
        onClick: ask("method"),
      },
    );
  }
  const quizCount = openNoteQuizStore()?.history.length ?? null;
  for (const item of studyItems(actions, quizCount, currentSelection)) {
    if (!item) continue;
    entries.push({ label: item.label, hint: item.key, title: item.hint, disabled: item.disabled, onClick: item.run });
  }
  entries.push({
    label: "AI: " + hostLabel(chosenHost()) + "…",
    title: "Switch the AI and see whether you are signed in",
    onClick: () => sendWindowEvent("tn:study-menu", point),
  });
  return entries;
}
