// The calendar and notebook panels: an outside page shown like the Ask pane,
// docked at the right edge or floating as a movable, resizable window.

import { useEffect, useRef, useState, type ReactNode } from "react";
import { api } from "../app/api";
import { strings } from "../app/strings";
import type { SidePanelProps } from "../app/screens";
import { clampBounds, isSignInAddress, readBounds, type Bounds } from "./askPaneLogic";
import { siteHosts } from "./chatAddress";
import { readJson, writeStore } from "./runner";
import { PaneNavButtons } from "./PaneNavButtons";
import { paneWidthControls } from "./paneWidth";
import { useNativePage } from "./useNativePage";

type PanelHost = "calendar" | "notebook";
const LABELS: Record<PanelHost, string> = { calendar: "Google Calendar", notebook: "Gemini Notebook" };

/** A place under the notebook panel's header where the AI notebook panel mounts. */
let notebookBody: ((setStatus: (text: string | null) => void) => ReactNode) | null = null;
export function setNotebookPanelBody(render: typeof notebookBody): void {
  notebookBody = render;
}

export function SidePanel({ host, ...p }: SidePanelProps & { host: PanelHost }) {
  const label = LABELS[host];
  const [bounds, setBounds] = useState<Bounds>(() =>
    readBounds(readJson(`tn.${host}.floatBounds`), window.innerWidth, window.innerHeight),
  );
  const [loading, setLoading] = useState(false);
  const [signIn, setSignIn] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const slot = useRef<HTMLDivElement>(null);
  const pRef = useRef(p);
  pRef.current = p;

  const storeBounds = (b: Bounds) => writeStore(`tn.${host}.floatBounds`, JSON.stringify(b));

  useNativePage(
    host,
    slot,
    {
      onShown: (created) => created && setLoading(true),
      onShowFailed: (e) => setError(e),
      onEvent: (event) => {
        if (event.kind === "loading") {
          setError(null);
          return setLoading(true);
        }
        setLoading(false);
        if (event.kind === "failed") return setError(strings.siteUnreachable(label));
        setSignIn(isSignInAddress(event.detail, ["ServiceLogin", siteHosts().google_sign_in ?? ""]));
      },
    },
    `${p.floating}:${p.width}:${bounds.left},${bounds.top},${bounds.width},${bounds.height}`,
  );

  useEffect(() => {
    const onResize = () =>
      setBounds((b) => {
        const next = clampBounds(b, window.innerWidth, window.innerHeight);
        storeBounds(next);
        return next;
      });
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  });

  const drag = (edge: string) => (e: React.PointerEvent) => {
    if ((e.target as HTMLElement).closest("button") || e.button !== 0) return;
    e.preventDefault();
    const start = { x: e.clientX, y: e.clientY, b: bounds };
    let last = bounds;
    const move = (ev: PointerEvent) => {
      const dx = ev.clientX - start.x;
      const dy = ev.clientY - start.y;
      const b = { ...start.b };
      if (edge === "move") {
        b.left += dx;
        b.top += dy;
      } else {
        if (edge.includes("e")) b.width += dx;
        if (edge.includes("s")) b.height += dy;
        if (edge.includes("w")) {
          b.left += dx;
          b.width -= dx;
        }
        if (edge.includes("n")) {
          b.top += dy;
          b.height -= dy;
        }
      }
      last = clampBounds(b, window.innerWidth, window.innerHeight);
      setBounds(last);
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      storeBounds(last);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  // The pane's latest width setter, as a drag outlives the render that began it.
  const { half, toggleWidth, dragWidth } = paneWidthControls(p.width, (w, done) => pRef.current.onWidth(w, done));

  const style = p.floating
    ? { left: bounds.left, top: bounds.top, width: bounds.width, height: bounds.height }
    : { width: p.width };
  const status = error
    ? { tone: "warn", text: error }
    : signIn
      ? { tone: "info", text: "Sign in to Google once. The login stays on this computer." }
      : host === "notebook" && message
        ? { tone: "info", text: message }
        : null;

  return (
    <aside
      className={p.floating ? "side-panel floating" : "side-panel"}
      style={style}
      aria-label={label}
      data-host={host}
    >
      {!p.floating ? (
        <div
          className="ask-strip"
          title="Drag to resize · double-click for half the window"
          onPointerDown={dragWidth}
          onDoubleClick={toggleWidth}
        />
      ) : null}
      <header
        className="ask-head"
        title={p.floating ? "Drag to move" : undefined}
        onPointerDown={p.floating ? drag("move") : undefined}
      >
        <button
          type="button"
          className="btn on"
          title={`Back to ${label}`}
          onClick={() => void api.assistantNav(host, "new").catch(() => undefined)}
        >
          {label}
        </button>
        {host === "notebook" ? <span className="nb-link-slot" /> : null}
        <PaneNavButtons host={host} />
        <span className="qa-spacer" />
        {p.floating ? (
          <button type="button" className="icon-btn" title="Dock beside the note" onClick={() => p.onFloating(false)}>
            ⇲
          </button>
        ) : (
          <>
            <button
              type="button"
              className="icon-btn"
              title={half ? "Narrow pane" : "Half the window"}
              onClick={toggleWidth}
            >
              ⇔
            </button>
            <button
              type="button"
              className="icon-btn"
              title="Pop out as a floating window"
              onClick={() => {
                const b = clampBounds(bounds, window.innerWidth, window.innerHeight);
                setBounds(b);
                storeBounds(b);
                p.onFloating(true);
              }}
            >
              ⇱
            </button>
          </>
        )}
        <button type="button" className="icon-btn" title="Close" onClick={p.onClose}>
          ✕
        </button>
      </header>
      {host === "notebook" && notebookBody ? notebookBody(setMessage) : null}
      {loading ? <div className="ask-loading" /> : null}
      {status ? <div className={`ask-status ${status.tone}`}>{status.text}</div> : null}
      <div ref={slot} className="ask-slot" />
      {p.floating
        ? ["n", "s", "e", "w", "nw", "ne", "sw", "se"].map((g) => (
            <span key={g} className={`qa-grip qa-grip-${g}`} onPointerDown={drag(g)} />
          ))
        : null}
    </aside>
  );
}

export const CalendarPanel = (p: SidePanelProps) => <SidePanel host="calendar" {...p} />;
export const NotebookPanel = (p: SidePanelProps) => <SidePanel host="notebook" {...p} />;
