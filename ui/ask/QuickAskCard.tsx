// One quick-ask card: a small window over the note holding one short
// conversation with a chat assistant, answered in the background.

import { useEffect, useRef, useState, useSyncExternalStore, type PointerEvent as RPointerEvent } from "react";
import { activityList } from "../app/activity/activityList";
import { api } from "../app/api";
import { renderAnswer, renderReasoning } from "./answerRenderer";
import { CardController, type PendingImage } from "./cardController";
import { askQueue, handOver, pendingText, type CardSeed, type Rect } from "./cardLogic";
import { areaOnScreen, onViewChange } from "./capture/registry";
import { analyzeCapture, PNG_URL } from "./capture/areaCapture";
import { areaOfRect } from "./capture/registry";
import { imageToPng } from "./images";
import { ModelMenu } from "./ModelMenu";
import {
  clampMove,
  clampSize,
  defaultSpot,
  placeBesideAnchor,
  DEFAULT_W,
  forgetSize,
  MARKER,
  pinnedRect,
  pinRelation,
  readTextZoom,
  storedSize,
  storeSize,
  zoomByWheel,
  type Place,
} from "./placement";
import { HOSTS, hostLabel, nextHost, privateChats, setPrivateChats, type ChatHost } from "./runner";
import { ANALYZE_ICONS, ANALYZE_LABELS, recognisePrompt } from "./studyPrompts";

export interface CardProps {
  seed: CardSeed;
  host: ChatHost;
  anchorlessIndex: number;
  askWidth: number;
  z: number;
  onFront: () => void;
  onClose: () => void;
  onOpenPanel: (host: ChatHost, question: string, url: string | null) => void;
  onChangeArea: () => void;
  onPersist: (record: Record<string, unknown> | null) => void;
}

const win = (askWidth: number) => ({ width: window.innerWidth, height: window.innerHeight, askWidth });

function firstPlace(seed: CardSeed, index: number, askWidth: number): Place {
  const stored = seed.place as Place | undefined;
  if (stored && typeof stored === "object" && "pinned" in stored) return stored;
  const size = storedSize();
  const w = size?.w ?? DEFAULT_W;
  if (seed.anchor) {
    const { x, y } = placeBesideAnchor(seed.anchor, { w, h: size?.h ?? 300 }, win(askWidth));
    if (seed.area && seed.area.w > 0) {
      const pin = pinRelation({ x, y, w, h: size?.h ?? 300 }, !!size, seed.anchor, seed.anchor.w / seed.area.w);
      return { pinned: true, ...pin };
    }
    return { pinned: false, x, y, w, h: size?.h ?? null };
  }
  const spot = defaultSpot(index, win(askWidth), w);
  return { pinned: false, ...spot, w, h: size?.h ?? null };
}

export function QuickAskCard(p: CardProps) {
  // One conversation per card: the list keys cards by id.
  const [ctl] = useState(() => new CardController(p.seed, p.host));
  const state = useSyncExternalStore(
    (fn) => ctl.subscribe(fn),
    () => ctl.state,
  );
  const [place, setPlace] = useState<Place>(() => firstPlace(p.seed, p.anchorlessIndex, p.askWidth));
  const [collapsed, setCollapsed] = useState(p.seed.collapsed === true);
  const [markerSelected, setMarkerSelected] = useState(false);
  const [tabHighlight, setTabHighlight] = useState<ChatHost | null>(null);
  const tabWheel = useRef<{ acc: number; host: ChatHost | null; timer: ReturnType<typeof setTimeout> | null }>({
    acc: 0,
    host: null,
    timer: null,
  });
  const [zoom, setZoom] = useState(readTextZoom);
  const [zoomShown, setZoomShown] = useState(false);
  const [input, setInput] = useState("");
  const [pending, setPending] = useState<PendingImage[]>([]);
  const [capturing, setCapturing] = useState(false);
  const [recaptureError, setRecaptureError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const [priv, setPriv] = useState(privateChats);
  const [openPrompts, setOpenPrompts] = useState<Set<number>>(new Set());
  const [, setTick] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const stick = useRef(true);
  const pRef = useRef(p);
  pRef.current = p;

  // A new area ("Change area"): placed beside it again, and saved.
  const firstAnchor = useRef(p.seed.anchor);
  useEffect(() => {
    if (p.seed.anchor === firstAnchor.current || !p.seed.anchor) return;
    firstAnchor.current = p.seed.anchor;
    const r = box.current?.getBoundingClientRect();
    const size = { w: r?.width || 400, h: r?.height || 300 };
    const spot = { ...placeBesideAnchor(p.seed.anchor, size, win(pRef.current.askWidth)), ...size };
    if (p.seed.area && p.seed.area.w > 0)
      setPlace({ pinned: true, ...pinRelation(spot, false, p.seed.anchor, p.seed.anchor.w / p.seed.area.w) });
    else setPlace({ pinned: false, ...spot, h: null });
  }, [p.seed.anchor, p.seed.area]);

  // The first question, once.
  useEffect(() => {
    const t = setTimeout(() => ctl.askFirst(), 0);
    return () => clearTimeout(t);
  }, [ctl]);
  // Closing ends the conversation; a remount in the same turn does not.
  const alive = useRef(false);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      setTimeout(() => {
        if (!alive.current) ctl.close();
      }, 0);
    };
  }, [ctl]);

  // Opening the activity entry expands the card and brings it to the front.
  useEffect(() => {
    if (!state.busy) return;
    activityList.updateActivity(ctl.activityId, {
      open: () => {
        setCollapsed(false);
        pRef.current.onFront();
      },
    });
  }, [state.busy, ctl]);

  // A pinned card follows its area.
  useEffect(() => {
    if (!place.pinned) return;
    return onViewChange(() => setTick((n) => n + 1));
  }, [place.pinned]);

  // Saving: 200 ms after what a saved record holds changes.
  useEffect(() => {
    const t = setTimeout(() => {
      if (!place.pinned || !p.seed.area) return pRef.current.onPersist(null);
      const preview = state.image ?? p.seed.imagePreview;
      pRef.current.onPersist({
        id: p.seed.id,
        question: p.seed.question,
        selection: p.seed.selection,
        host: state.host,
        turns: state.turns.map(({ imagePaths: _paths, ...t }) => t),
        url: state.url,
        analyze: p.seed.analyze,
        custom: p.seed.custom,
        ...(collapsed ? { collapsed: true } : {}),
        imagePreview: preview,
        imagePngB64: preview?.startsWith(PNG_URL) ? preview.slice(PNG_URL.length) : undefined,
        anchor: p.seed.anchor,
        area: p.seed.area ?? null,
        ...(p.seed.areaMap ? { areaMap: p.seed.areaMap } : {}),
        place,
      });
    }, 200);
    return () => clearTimeout(t);
  }, [place, state.turns, state.host, state.url, state.image, collapsed, p.seed]);

  useEffect(() => {
    const el = body.current;
    if (el && stick.current) el.scrollTop = el.scrollHeight;
  });

  // Where the card stands now.
  let rect: { x: number; y: number; w: number; h: number | null; scale: number } | null;
  if (place.pinned) {
    const on = p.seed.area ? areaOnScreen(p.seed.area) : null;
    rect = on ? pinnedRect(place.rel, place.zBase, on.rect, on.rect.w / (p.seed.area?.w || 1)) : null;
  } else rect = { x: place.x, y: place.y, w: place.w, h: place.h, scale: 1 };

  const currentRect = (): Rect => {
    const b = box.current?.getBoundingClientRect();
    return b ? { x: b.left, y: b.top, w: b.width, h: b.height } : { x: 0, y: 0, w: 400, h: 300 };
  };

  const repin = (r: Rect, fixedH: boolean) => {
    const on = p.seed.area ? areaOnScreen(p.seed.area, true) : null;
    if (!on || !p.seed.area) return setPlace({ pinned: false, x: r.x, y: r.y, w: r.w, h: fixedH ? r.h : null });
    setPlace({ pinned: true, ...pinRelation(r, fixedH, on.rect, on.rect.w / p.seed.area.w) });
  };

  const dragMove = (e: RPointerEvent) => {
    if ((e.target as HTMLElement).closest("button") || e.button !== 0) return;
    const start = { x: e.clientX, y: e.clientY, r: currentRect() };
    const move = (ev: PointerEvent) => {
      const to = clampMove(
        start.r.x + ev.clientX - start.x,
        start.r.y + ev.clientY - start.y,
        start.r.w,
        win(p.askWidth),
      );
      setPlace((pl) => (pl.pinned ? pl : { ...pl, ...to }));
      if (place.pinned)
        (box.current as HTMLElement).style.transform = `translate(${to.x - start.r.x}px, ${to.y - start.r.y}px)`;
    };
    const up = (ev: PointerEvent) => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      if (place.pinned && box.current) {
        box.current.style.transform = "";
        const to = clampMove(
          start.r.x + ev.clientX - start.x,
          start.r.y + ev.clientY - start.y,
          start.r.w,
          win(p.askWidth),
        );
        repin({ ...start.r, ...to }, place.rel.h !== null);
      }
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  const resize = (corner: string) => (e: RPointerEvent) => {
    e.stopPropagation();
    const start = { x: e.clientX, y: e.clientY, r: currentRect() };
    let last = start.r;
    const move = (ev: PointerEvent) => {
      const dx = ev.clientX - start.x;
      const dy = ev.clientY - start.y;
      const r = { ...start.r };
      if (corner.includes("e")) r.w += dx;
      if (corner.includes("s")) r.h += dy;
      if (corner.includes("w")) {
        r.x += dx;
        r.w -= dx;
      }
      if (corner.includes("n")) {
        r.y += dy;
        r.h -= dy;
      }
      last = clampSize(r, win(p.askWidth));
      if (!place.pinned) setPlace({ pinned: false, ...last });
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      if (place.pinned) {
        const scale = rect?.scale || 1;
        repin({ ...last, w: last.w / scale, h: last.h / scale }, true);
      } else storeSize(last.w, last.h);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  const defaultSize = () => {
    forgetSize();
    const r = currentRect();
    if (place.pinned) repin({ ...r, w: DEFAULT_W }, false);
    else setPlace({ pinned: false, x: r.x, y: r.y, w: DEFAULT_W, h: null });
  };

  const togglePin = () => {
    const r = currentRect();
    if (place.pinned) setPlace({ pinned: false, x: r.x, y: r.y, w: r.w, h: r.h });
    else repin(r, !place.pinned && place.h !== null);
  };

  const send = () => {
    const text = input;
    if (!text.trim() && pending.length === 0) return;
    setInput("");
    setPending([]);
    ctl.followUp(text, pending);
  };

  const addImages = async (files: Iterable<File>) => {
    for (const file of files) {
      if (!file.type.startsWith("image/") && !/\.(png|jpe?g|webp|gif)$/i.test(file.name)) continue;
      try {
        const b64 = await imageToPng(file);
        const path = await api.stageAnalyzePng(b64);
        setPending((list) => [...list, { preview: PNG_URL + b64, path }]);
      } catch (e) {
        setRecaptureError(e instanceof Error ? e.message : String(e));
      }
    }
  };

  const recapture = async () => {
    const anchor = p.seed.anchor;
    if (!anchor) return;
    setCapturing(true);
    setRecaptureError(null);
    try {
      const on = p.seed.area ? areaOnScreen(p.seed.area, true) : null;
      if (!on && !p.seed.area) throw new Error("The marked area isn't on screen. Scroll back to it, then rescan.");
      const shot = await analyzeCapture(
        on?.rect ?? anchor,
        box.current ? [box.current] : [],
        p.seed.area ?? null,
        areaOfRect,
      );
      setPending((list) => [...list, { preview: shot.previewUrl, path: shot.filePath, map: shot.map }]);
    } catch (e) {
      setRecaptureError(e instanceof Error ? e.message : String(e));
    } finally {
      setCapturing(false);
    }
  };

  const hand = () => {
    const h = handOver(p.seed, state.turns, state.url);
    p.onOpenPanel(state.host, h.question, h.url);
  };
  const handTitle = handOver(p.seed, state.turns, state.url).title;

  const onWheel = (e: React.WheelEvent) => {
    if (!(e.buttons & 4)) return;
    e.preventDefault();
    setZoom(zoomByWheel(zoom, e.deltaY, e.deltaMode === 1));
    setZoomShown(true);
    setTimeout(() => setZoomShown(false), 900);
  };

  const host = state.host;
  const label = hostLabel(host);
  const hasArea = !!(p.seed.area && p.seed.area.w > 0);
  const areaCard = !!p.seed.anchor || !!p.seed.analyze || !!p.seed.custom;
  const lastModel = [...state.turns].reverse().find((t) => t.role === "model");

  if (!rect) return null;
  if (collapsed)
    return (
      <button
        type="button"
        className={markerSelected ? "qa-marker selected" : "qa-marker"}
        title="Analyze window (collapsed) — click to expand, drag to move"
        style={{ left: rect.x, top: rect.y, width: MARKER * rect.scale, height: MARKER * rect.scale, zIndex: p.z }}
        onPointerDown={(e) => {
          if (e.button !== 0) return;
          p.onFront();
          setMarkerSelected(true);
          const start = { x: e.clientX, y: e.clientY, r: currentRect(), ctrl: e.ctrlKey };
          let moved = false;
          const move = (ev: PointerEvent) => {
            const dx = ev.clientX - start.x;
            const dy = ev.clientY - start.y;
            if (!moved && Math.hypot(dx, dy) <= 3) return;
            moved = true;
            const w = win(p.askWidth);
            const x = Math.max(4, Math.min(start.r.x + dx, w.width - w.askWidth - 32));
            const y = Math.max(4, Math.min(start.r.y + dy, w.height - 32));
            if (place.pinned) repin({ ...start.r, x, y }, place.rel.h !== null);
            else setPlace({ ...place, x, y });
          };
          const up = () => {
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
            if (!moved && !start.ctrl) setCollapsed(false);
          };
          window.addEventListener("pointermove", move);
          window.addEventListener("pointerup", up);
        }}
        onBlur={() => setMarkerSelected(false)}
        onKeyDown={(e) => {
          if (!markerSelected) return;
          if (e.key === "Delete" || e.key === "Backspace") p.onClose();
          else if (e.key === "Enter" || e.key === " ") setCollapsed(false);
          else if (e.key === "Escape") setMarkerSelected(false);
          else return;
          e.preventDefault();
        }}
      >
        {p.seed.analyze ? ANALYZE_ICONS[p.seed.analyze] : "?"}
      </button>
    );

  const placeholder = state.turns.length
    ? "Follow up…"
    : p.seed.custom
      ? `Ask ${label} about this area…`
      : `Ask ${label}…`;

  return (
    <div
      ref={box}
      className="qa-card"
      role="dialog"
      aria-label={`${label} quick answer`}
      data-card={p.seed.id}
      style={{
        left: rect.x,
        top: rect.y,
        width: rect.w,
        height: rect.h ?? undefined,
        zIndex: p.z,
        transform: rect.scale !== 1 ? `scale(${rect.scale})` : undefined,
        transformOrigin: "top left",
        fontSize: `${zoom * 100}%`,
      }}
      onPointerDown={() => p.onFront()}
      onWheel={onWheel}
      onKeyDown={(e) => {
        if (e.key === "Escape") {
          e.stopPropagation();
          p.onClose();
        }
      }}
    >
      <div className="qa-head" onPointerDown={dragMove}>
        <span
          className="qa-hosts"
          onWheel={(e) => {
            if (state.busy || e.ctrlKey || e.buttons & 4) return;
            const t = tabWheel.current;
            const unit = e.deltaMode === 1 ? 33 : 1;
            const dx = e.deltaX * unit;
            const dy = e.deltaY * unit;
            t.acc += Math.abs(dy) >= Math.abs(dx) ? dy : dx;
            let h = t.host ?? state.host;
            while (Math.abs(t.acc) >= 40) {
              h = nextHost(h, t.acc > 0 ? 1 : -1);
              t.acc -= Math.sign(t.acc) * 40;
            }
            t.host = h;
            setTabHighlight(h);
            if (t.timer) clearTimeout(t.timer);
            t.timer = setTimeout(() => {
              t.timer = null;
              t.host = null;
              setTabHighlight(null);
              ctl.switchHost(h);
            }, 450);
          }}
        >
          {HOSTS.map((h) => (
            <button
              key={h}
              type="button"
              className={h === host ? "qa-host on" : h === tabHighlight ? "qa-host next" : "qa-host"}
              disabled={state.busy && h !== host}
              title={`Ask ${hostLabel(h)} instead`}
              aria-pressed={h === host}
              onClick={() => ctl.switchHost(h)}
            >
              {hostLabel(h)}
            </button>
          ))}
        </span>
        <ModelMenu
          host={host}
          busy={state.busy}
          mayOpen={() => askQueue.asking() === 0}
          refresh={state.answers}
          askWidth={p.askWidth}
        />
        <span className="qa-spacer" />
        {hasArea ? (
          <button
            type="button"
            className="icon-btn"
            title={place.pinned ? "Pinned to the note. Click to unpin." : "Not pinned. Click to pin to the note."}
            onClick={togglePin}
          >
            {place.pinned ? "◆" : "◇"}
          </button>
        ) : null}
        {areaCard ? (
          <>
            <button type="button" className="icon-btn" title="Change area" onClick={p.onChangeArea}>
              ⬚
            </button>
            <button type="button" className="icon-btn" title="Collapse" onClick={() => setCollapsed(true)}>
              ▁
            </button>
          </>
        ) : null}
        <button
          type="button"
          className="icon-btn"
          title={copied ? "Copied" : "Copy the answer"}
          disabled={!lastModel}
          onClick={() => {
            if (!lastModel) return;
            void navigator.clipboard?.writeText(lastModel.text).catch(() => undefined);
            setCopied(true);
            setTimeout(() => setCopied(false), 1200);
          }}
        >
          {copied ? "✓" : "❐"}
        </button>
        <button type="button" className="icon-btn qa-handover" title={handTitle} onClick={hand}>
          ⇥
        </button>
        <button type="button" className="icon-btn" title="Close (Esc)" onClick={p.onClose}>
          ✕
        </button>
      </div>
      <div
        ref={body}
        className="qa-body"
        onScroll={(e) => {
          const el = e.currentTarget;
          stick.current = el.scrollHeight - el.scrollTop - el.clientHeight <= 32;
        }}
      >
        {zoomShown ? <div className="qa-zoom">{Math.round(zoom * 100)}%</div> : null}
        {state.image ? (
          <figure className="qa-picture">
            <img src={state.image} alt="" />
            {p.seed.analyze ? (
              <figcaption>
                {ANALYZE_ICONS[p.seed.analyze]} {ANALYZE_LABELS[p.seed.analyze]}
              </figcaption>
            ) : null}
          </figure>
        ) : null}
        {recaptureError ? <div className="qa-error-text">{recaptureError}</div> : null}
        {p.seed.selection && !state.image ? (
          <blockquote className="qa-selection">
            “{p.seed.selection.length > 120 ? p.seed.selection.slice(0, 120) + "…" : p.seed.selection}”
          </blockquote>
        ) : null}
        {state.turns.map((turn, i) => {
          if (turn.role === "model")
            return (
              <div key={i} className="qa-turn model">
                {turn.thinking ? (
                  <details className="qa-thought">
                    <summary>Thought process</summary>
                    <div dangerouslySetInnerHTML={{ __html: renderReasoning(turn.thinking) }} />
                  </details>
                ) : null}
                <div className="qa-answer" dangerouslySetInnerHTML={{ __html: renderAnswer(turn.text) }} />
              </div>
            );
          const prompt = recognisePrompt(turn.text);
          if (prompt) {
            const open = openPrompts.has(i);
            return (
              <div key={i} className="qa-turn user">
                <button
                  type="button"
                  className="qa-chip"
                  title={open ? "Hide the prompt" : "Show the full prompt"}
                  onClick={() =>
                    setOpenPrompts((s) => {
                      const n = new Set(s);
                      if (open) n.delete(i);
                      else n.add(i);
                      return n;
                    })
                  }
                >
                  {ANALYZE_ICONS[prompt.action]} {ANALYZE_LABELS[prompt.action]}
                  {prompt.again ? " again" : ""}
                </button>
                {open ? <p className="qa-prompt">{turn.text}</p> : null}
              </div>
            );
          }
          return (
            <div key={i} className="qa-turn user">
              {turn.images?.map((src, j) => (
                <img key={j} className="qa-thumb" src={src} alt="" />
              ))}
              {turn.text ? <p>{turn.text}</p> : null}
            </div>
          );
        })}
        {state.notSent ? (
          <div className="qa-notsent">
            Not sent to {label} yet.{" "}
            <button type="button" className="btn" onClick={() => ctl.askAgain()}>
              Ask {label} this
            </button>
          </div>
        ) : null}
        {state.busy ? (
          state.live ? (
            <div className="qa-turn model live">
              <div className="qa-answer" dangerouslySetInnerHTML={{ __html: renderAnswer(state.live, true) }} />
              <span className="qa-typing" aria-label={`${label} is writing`} title={`${label} is writing`} />
            </div>
          ) : (
            <div className="qa-pending">
              {pendingText(state.queued, host, state.thinking)}
              {state.thinking && state.thinking.includes("\n") ? (
                <div
                  className="qa-thinking"
                  dangerouslySetInnerHTML={{ __html: renderReasoning(state.thinking, true) }}
                />
              ) : null}
            </div>
          )
        ) : null}
        {state.error ? (
          <div className="qa-error" role="alert">
            <p>{state.error.message}</p>
            {state.error.limit ? (
              HOSTS.filter((h) => h !== host).map((h) => (
                <button key={h} type="button" className="btn" onClick={() => ctl.askAgain(h)}>
                  Ask {hostLabel(h)} instead
                </button>
              ))
            ) : (
              <button
                type="button"
                className="btn"
                onClick={() =>
                  p.onOpenPanel(
                    host,
                    handOver(p.seed, state.turns, null).question,
                    state.error?.signin ? null : state.url,
                  )
                }
              >
                {state.error.signin ? `Sign in to ${label}` : "Open the Ask panel"}
              </button>
            )}
          </div>
        ) : null}
      </div>
      <div
        className="qa-composer"
        onDragOver={(e) => e.preventDefault()}
        onDrop={(e) => {
          e.preventDefault();
          void addImages(e.dataTransfer.files);
        }}
      >
        {pending.length ? (
          <div className="qa-pending-images">
            {pending.map((img, i) => (
              <span key={i} className="qa-pending-image">
                <img src={img.preview} alt="" />
                <button
                  type="button"
                  title="Remove image"
                  onClick={() => setPending((list) => list.filter((_, j) => j !== i))}
                >
                  ✕
                </button>
              </span>
            ))}
          </div>
        ) : null}
        <textarea
          className="qa-input"
          rows={2}
          placeholder={placeholder}
          value={input}
          onChange={(e) => setInput(e.target.value)}
          onPaste={(e) => {
            const files = [...e.clipboardData.files];
            if (files.length) {
              e.preventDefault();
              void addImages(files);
            }
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              send();
            }
          }}
        />
        <div className="qa-composer-row">
          <button
            type="button"
            className="btn"
            disabled={!p.seed.anchor || !areaCard || state.busy || capturing}
            title={
              !p.seed.anchor || !areaCard
                ? "No screen area associated with this question"
                : state.busy
                  ? "Wait for the answer to finish"
                  : "Recapture the marked area again and attach it to your question"
            }
            onClick={() => void recapture()}
          >
            {capturing ? "Capturing…" : "Recapture"}
          </button>
          <label className="btn" title="Attach image (PNG, JPG, WEBP, GIF)">
            ▣
            <input
              type="file"
              hidden
              multiple
              accept="image/png,image/jpeg,image/webp,image/gif"
              onChange={(e) => {
                if (e.target.files) void addImages([...e.target.files]);
                e.target.value = "";
              }}
            />
          </label>
          <button
            type="button"
            className={priv ? "btn on" : "btn"}
            title={
              priv
                ? `New chats are private: ${host === "claude" ? "incognito" : "temporary"} in ${label}, kept out of its history. Click to keep them.`
                : `New chats are kept in ${label}'s history. Click to make them private.`
            }
            onClick={() => {
              setPrivateChats(!priv);
              setPriv(!priv);
            }}
          >
            {priv ? "◐" : "○"}
          </button>
          <span className="qa-spacer" />
          {state.busy ? (
            <button type="button" className="btn" onClick={() => ctl.stop()}>
              Stop
            </button>
          ) : (
            <button type="button" className="btn primary" title="Send (Enter)" onClick={send}>
              Send
            </button>
          )}
        </div>
      </div>
      {["n", "s", "e", "w", "nw", "ne", "sw", "se"].map((c) => (
        <span
          key={c}
          className={`qa-grip qa-grip-${c}`}
          title={c.length === 2 ? "Drag to resize. Double-click for the default size." : undefined}
          onPointerDown={resize(c)}
          onDoubleClick={c.length === 2 ? defaultSize : undefined}
        />
      ))}
    </div>
  );
}
