// The small floating checklist: loads the list once it opens, saves every
// change 400 ms after the last one (at once for a finished drag and when it
// closes), and reloads when the settings change, carrying the list over to a
// new file that is empty or missing.

import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
} from "react";

import { api } from "../app/api";
import { strings } from "../app/strings";
import { ChecklistRow, type Erasing, type LiftShift } from "./ChecklistRow";
import {
  addItem,
  checklistJson,
  clampPlace,
  clearDone,
  dropIndex,
  moveBy,
  moveTo,
  newItemId,
  parseChecklist,
  taskCounts,
  type ChecklistItem,
} from "./checklistModel";
import "./checklist.css";
import { onWindowEvent } from "../app/windowEvents";

export const SAVE_DELAY_MS = 400;
export const ERASE_FOLD_MS = 520;
export const ERASE_REMOVE_MS = 720;
const DROP_GAP = 10;

export interface ChecklistAnchor {
  left: number;
  bottom: number;
}

export interface ChecklistWindowProps {
  onClose: () => void;
  /** The toolbar button's box; the window opens 10 px below it. */
  anchor?: ChecklistAnchor | null;
}

interface Lift {
  id: string;
  from: number;
  startY: number;
  dy: number;
  rowHeight: number;
  liftedMiddle: number;
  middles: number[];
}

function viewport() {
  const ask = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--ask-w")) || 0;
  return { width: window.innerWidth, height: window.innerHeight, askWidth: ask };
}

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

function loadList(): Promise<ChecklistItem[]> {
  return api.checklistLoad().then(parseChecklist, () => []);
}

export function ChecklistWindow({ onClose, anchor }: ChecklistWindowProps) {
  const [items, setItems] = useState<ChecklistItem[] | null>(null);
  const [warning, setWarning] = useState(false);
  const [draft, setDraft] = useState("");
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const [lift, setLift] = useState<Lift | null>(null);
  const [erasing, setErasing] = useState<ReadonlyMap<string, Erasing>>(new Map());

  const current = useRef<ChecklistItem[] | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const alive = useRef(true);
  const loads = useRef(0);
  const box = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const addBox = useRef<HTMLInputElement>(null);
  const focusAfter = useRef<string | null>(null);
  const eraseTimers = useRef(new Map<string, ReturnType<typeof setTimeout>[]>());
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  const show = useCallback((next: ChecklistItem[]) => {
    current.current = next;
    setItems(next);
  }, []);

  const saveNow = useCallback((next: readonly ChecklistItem[]) => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    api.checklistSave(checklistJson(next)).then(
      () => alive.current && setWarning(false),
      () => alive.current && setWarning(true),
    );
  }, []);

  const change = useCallback(
    (next: ChecklistItem[]) => {
      show(next);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => {
        timer.current = null;
        saveNow(current.current ?? []);
      }, SAVE_DELAY_MS);
    },
    [saveNow, show],
  );

  /** A pending save goes out now; erasures under way finish first. */
  const flush = useCallback(() => {
    const erased = [...eraseTimers.current.keys()];
    for (const timers of eraseTimers.current.values()) timers.forEach(clearTimeout);
    eraseTimers.current.clear();
    if (erased.length > 0 && current.current) {
      current.current = current.current.filter((item) => !erased.includes(item.id));
      saveNow(current.current);
    } else if (timer.current && current.current) {
      saveNow(current.current);
    }
  }, [saveNow]);

  useEffect(() => {
    alive.current = true;
    const first = ++loads.current;
    void loadList().then((loaded) => {
      if (alive.current && first === loads.current) show(loaded);
    });
    const onSettings = () => {
      // The old file must not receive a save meant for it after the switch.
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
      const remembered = current.current;
      const mine = ++loads.current;
      void loadList().then((loaded) => {
        if (!alive.current || mine !== loads.current) return;
        if (loaded.length === 0 && remembered && remembered.length > 0) {
          show(remembered);
          saveNow(remembered);
        } else {
          show(loaded);
        }
      });
    };
    const stopListening = onWindowEvent("tessarine-settings-changed", onSettings);
    return () => {
      stopListening();
      flush();
      alive.current = false;
    };
  }, [flush, saveNow, show]);

  const close = useCallback(() => {
    flush();
    closeRef.current();
  }, [flush]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [close]);

  // Placed once after the first layout, then only by dragging and resizing.
  useLayoutEffect(() => {
    const size = { width: box.current?.offsetWidth ?? 0, height: box.current?.offsetHeight ?? 0 };
    const x = anchor ? anchor.left : window.innerWidth - 320 - 24;
    const y = (anchor ? anchor.bottom : 48) + DROP_GAP;
    setPlace(clampPlace(x, y, size, viewport()));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only the opening place comes from the anchor
  }, []);

  useEffect(() => {
    const onResize = () =>
      setPlace((at) => {
        if (!at) return at;
        const size = { width: box.current?.offsetWidth ?? 0, height: box.current?.offsetHeight ?? 0 };
        return clampPlace(at.left, at.top, size, viewport());
      });
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  useEffect(() => {
    const id = focusAfter.current;
    if (!id) return;
    focusAfter.current = null;
    const boxes = list.current ? [...list.current.querySelectorAll<HTMLTextAreaElement>("textarea[data-id]")] : [];
    boxes.find((box) => box.dataset.id === id)?.focus();
  }, [items]);

  // Dragging the head moves the window.
  const headDrag = useRef<{ dx: number; dy: number } | null>(null);
  const onHeadDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (e.button !== 0 || !place) return;
    if (e.target instanceof Element && e.target.closest("button")) return;
    headDrag.current = { dx: e.clientX - place.left, dy: e.clientY - place.top };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onHeadMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    const drag = headDrag.current;
    if (!drag) return;
    const size = { width: box.current?.offsetWidth ?? 0, height: box.current?.offsetHeight ?? 0 };
    setPlace(clampPlace(e.clientX - drag.dx, e.clientY - drag.dy, size, viewport()));
  };
  const onHeadUp = () => {
    headDrag.current = null;
  };

  function add(note: boolean) {
    if (!current.current || !draft.trim()) return;
    change(addItem(current.current, draft, note, newItemId()));
    setDraft("");
  }

  function update(id: string, patch: Partial<ChecklistItem>) {
    if (!current.current) return;
    change(current.current.map((item) => (item.id === id ? { ...item, ...patch } : item)));
  }

  function remove(id: string) {
    if (!current.current) return;
    change(current.current.filter((item) => item.id !== id));
  }

  function move(id: string, step: -1 | 1) {
    if (!current.current) return;
    const next = moveBy(current.current, id, step);
    if (next.every((item, i) => item === current.current?.[i])) return;
    focusAfter.current = id;
    change(next);
  }

  function erase(id: string, shape: { points: [number, number][]; width: number; height: number } | null) {
    if (!shape || prefersReducedMotion() || eraseTimers.current.has(id)) {
      const timers = eraseTimers.current.get(id);
      timers?.forEach(clearTimeout);
      eraseTimers.current.delete(id);
      setErasing((map) => without(map, id));
      remove(id);
      return;
    }
    setErasing((map) => new Map(map).set(id, { ...shape, fold: false }));
    const fold = setTimeout(() => {
      setErasing((map) => {
        const entry = map.get(id);
        return entry ? new Map(map).set(id, { ...entry, fold: true }) : map;
      });
    }, ERASE_FOLD_MS);
    const gone = setTimeout(() => {
      eraseTimers.current.delete(id);
      setErasing((map) => without(map, id));
      remove(id);
    }, ERASE_REMOVE_MS);
    eraseTimers.current.set(id, [fold, gone]);
  }

  function startLift(id: string, e: ReactPointerEvent<HTMLElement>) {
    if (e.button !== 0 || !current.current || !list.current) return;
    const rows = [...list.current.querySelectorAll<HTMLElement>(":scope > li")];
    const from = current.current.findIndex((item) => item.id === id);
    const own = rows[from]?.getBoundingClientRect();
    if (from < 0 || !own) return;
    const middles = rows
      .filter((_, i) => i !== from)
      .map((row) => {
        const r = row.getBoundingClientRect();
        return r.top + r.height / 2;
      });
    e.currentTarget.setPointerCapture?.(e.pointerId);
    setLift({
      id,
      from,
      startY: e.clientY,
      dy: 0,
      rowHeight: own.height,
      liftedMiddle: own.top + own.height / 2,
      middles,
    });
  }

  function moveLift(e: ReactPointerEvent<HTMLElement>) {
    setLift((at) => (at ? { ...at, dy: e.clientY - at.startY } : at));
  }

  function dropLift() {
    const at = lift;
    setLift(null);
    if (!at || !current.current) return;
    const to = dropIndex(at.liftedMiddle + at.dy, at.middles);
    if (to === at.from) return;
    const next = moveTo(current.current, at.from, to);
    show(next);
    saveNow(next);
  }

  function shiftOf(index: number): LiftShift {
    if (!lift) return null;
    if (index === lift.from) return { lifted: true, offset: lift.dy };
    const target = dropIndex(lift.liftedMiddle + lift.dy, lift.middles);
    const among = index < lift.from ? index : index - 1;
    const slot = among < target ? among : among + 1;
    return { lifted: false, offset: (slot - index) * lift.rowHeight };
  }

  const counts = items ? taskCounts(items) : null;
  const hint = warning
    ? strings.checklistSaveFailed
    : draft !== "" && (!items || items.length === 0)
      ? strings.checklistHint
      : "";

  return (
    <div
      ref={box}
      className="checklist-window"
      role="dialog"
      aria-label={strings.checklistTitle}
      style={place ? { left: place.left, top: place.top } : { visibility: "hidden" }}
    >
      <div
        className="cl-head"
        title={strings.checklistMove}
        onPointerDown={onHeadDown}
        onPointerMove={onHeadMove}
        onPointerUp={onHeadUp}
        onPointerCancel={onHeadUp}
      >
        <span className="cl-title">{strings.checklistTitle}</span>
        {counts && counts.tasks > 0 ? <span className="cl-count">{strings.checklistLeft(counts.open)}</span> : null}
        <span className="cl-head-space" />
        {counts && counts.done > 0 && items ? (
          <button type="button" className="cl-clear" onClick={() => change(clearDone(items))}>
            {strings.checklistClearDone(counts.done)}
          </button>
        ) : null}
        <button
          type="button"
          className="cl-close"
          title={strings.checklistClose}
          aria-label={strings.checklistCloseLabel}
          onClick={close}
        >
          ×
        </button>
      </div>
      <div className="cl-body">
        {items && items.length === 0 ? <p className="cl-empty">{strings.checklistEmpty}</p> : null}
        <ul className="cl-list" ref={list}>
          {(items ?? []).map((item, index) => (
            <ChecklistRow
              key={item.id}
              item={item}
              shift={shiftOf(index)}
              erasing={erasing.get(item.id) ?? null}
              onText={(text) => update(item.id, { text })}
              onToggle={() => update(item.id, { done: !item.done })}
              onMove={(step) => move(item.id, step)}
              onLeaveBlank={() => remove(item.id)}
              onEnter={() => addBox.current?.focus()}
              onDelete={(shape) => erase(item.id, shape)}
              onGripDown={(e) => startLift(item.id, e)}
              onGripMove={moveLift}
              onGripUp={dropLift}
            />
          ))}
        </ul>
        <div className="cl-add">
          <input
            ref={addBox}
            type="text"
            value={draft}
            placeholder={strings.checklistAdd}
            title={strings.checklistHint}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              e.preventDefault();
              add(e.shiftKey);
            }}
          />
          <button
            type="button"
            className="cl-add-btn"
            title={strings.checklistAdd}
            aria-label={strings.checklistAdd}
            onClick={() => {
              add(false);
              addBox.current?.focus();
            }}
          >
            +
          </button>
        </div>
      </div>
      {hint ? <div className={warning ? "cl-hint cl-warning" : "cl-hint"}>{hint}</div> : null}
    </div>
  );
}

function without<K, V>(map: ReadonlyMap<K, V>, key: K): ReadonlyMap<K, V> {
  if (!map.has(key)) return map;
  const next = new Map(map);
  next.delete(key);
  return next;
}
