// The model menu of a quick-ask card: which model the chat site uses, and
// choosing another or flipping its switches without opening the page.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { api } from "../app/api";
import { useCoverNativeViews } from "../app/dialogs/coverNativeViews";
import { useOutsideClose } from "../common/useOutsideClose";
import { hostLabel, readStore, recordModel, writeStore, type ChatHost } from "./runner";

export interface ModelOption {
  label: string;
  desc?: string;
  selected: boolean;
}

export interface ModelGroup {
  title: string;
  toggle: boolean;
  options: ModelOption[];
}

interface ModelAnswer {
  ok: boolean;
  current?: string;
  why?: string;
  groups: ModelGroup[];
}

export function readAnswer(raw: unknown): ModelAnswer {
  const r = (raw && typeof raw === "object" ? raw : {}) as Record<string, unknown>;
  const groups = Array.isArray(r.groups) ? (r.groups as ModelGroup[]) : [];
  return {
    ok: r.ok === true,
    current: typeof r.current === "string" ? r.current : undefined,
    why: typeof r.why === "string" && r.why ? r.why : undefined,
    groups: groups.map((g) => ({
      title: String(g.title ?? ""),
      toggle: g.toggle === true,
      options: Array.isArray(g.options)
        ? g.options.map((o) => ({
            label: String(o.label ?? ""),
            desc: o.desc ? String(o.desc) : undefined,
            selected: o.selected === true,
          }))
        : [],
    })),
  };
}

/** The menu's marks after a successful choice: a switch flips, a model is the only one chosen. */
export function applyChoice(groups: readonly ModelGroup[], gi: number, label: string): ModelGroup[] {
  return groups.map((g, i) =>
    i !== gi
      ? g
      : {
          ...g,
          options: g.options.map((o) =>
            g.toggle
              ? o.label === label
                ? { ...o, selected: !o.selected }
                : o
              : { ...o, selected: o.label === label },
          ),
        },
  );
}

const labelKey = (host: ChatHost) => "tn.model.label." + host;

export function ModelMenu({
  host,
  busy,
  mayOpen,
  refresh,
  askWidth,
}: {
  host: ChatHost;
  busy: boolean;
  mayOpen: () => boolean;
  refresh: number;
  askWidth: number;
}) {
  const [label, setLabel] = useState(() => readStore(labelKey(host)));
  const [open, setOpen] = useState(false);
  const [working, setWorking] = useState(false);
  const [groups, setGroups] = useState<ModelGroup[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [spot, setSpot] = useState({ left: 0, top: 0 });
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const hostNow = useRef(host);
  hostNow.current = host;
  useCoverNativeViews(open, ".qa-model-menu");

  const storeLabel = (h: ChatHost, current: string | undefined) => {
    if (!current) return;
    writeStore(labelKey(h), current);
    if (hostNow.current === h) setLabel(current);
  };

  useEffect(() => {
    setLabel(readStore(labelKey(host)));
    setOpen(false);
    setGroups([]);
    setError(null);
  }, [host]);

  useEffect(() => {
    if (!refresh) return;
    const h = hostNow.current;
    api.chatModel(h, "read").then(
      (raw) => {
        const answer = readAnswer(raw);
        if (answer.ok) storeLabel(h, answer.current);
      },
      () => undefined,
    );
  }, [refresh]);

  useLayoutEffect(() => {
    if (!open || !button.current) return;
    const b = button.current.getBoundingClientRect();
    const width = menu.current?.getBoundingClientRect().width || 240;
    setSpot({ left: Math.max(4, Math.min(b.left, window.innerWidth - askWidth - width - 4)), top: b.bottom + 6 });
  }, [open, askWidth]);

  useOutsideClose(open, [menu, button], () => setOpen(false));

  const press = () => {
    if (open) return setOpen(false);
    if (!mayOpen()) return;
    const h = host;
    setOpen(true);
    setWorking(true);
    setError(null);
    api.chatModel(h, "list").then(
      (raw) => {
        if (hostNow.current !== h) return;
        const answer = readAnswer(raw);
        setGroups(answer.groups);
        storeLabel(h, answer.current);
        if (!answer.ok) setError(answer.why ?? "Couldn't read the choices.");
        setWorking(false);
      },
      (e: unknown) => {
        if (hostNow.current !== h) return;
        setError(String(e));
        setWorking(false);
      },
    );
  };

  const choose = (gi: number, option: ModelOption) => {
    const group = groups[gi];
    if (!group.toggle && option.selected) return;
    const h = host;
    setWorking(true);
    setError(null);
    api.chatModel(h, "set", group.title, option.label).then(
      (raw) => {
        if (hostNow.current !== h) return;
        const answer = readAnswer(raw);
        setWorking(false);
        if (!answer.ok) return setError(answer.why ?? "Couldn't change that.");
        storeLabel(h, answer.current);
        if (group.toggle) recordModel(h, { toggle: option.label, on: !option.selected });
        else if (gi === groups.findIndex((g) => !g.toggle))
          recordModel(h, { model: option.label, shown: answer.current });
        setGroups((gs) => applyChoice(gs, gi, option.label));
        if (!group.toggle) setOpen(false);
      },
      (e: unknown) => {
        if (hostNow.current !== h) return;
        setWorking(false);
        setError(String(e));
      },
    );
  };

  const shown = label || "Model";
  return (
    <>
      <button
        ref={button}
        type="button"
        className="qa-model-btn"
        disabled={busy}
        title={busy ? "Wait for the answer to change this" : `${hostLabel(host)}: ${shown}. Click to change.`}
        onClick={press}
      >
        {shown} <span aria-hidden="true">▾</span>
      </button>
      {open ? (
        <div ref={menu} className="qa-model-menu menu" role="menu" style={{ left: spot.left, top: spot.top }}>
          {working && groups.length === 0 ? (
            <div className="muted">Reading the choices from {hostLabel(host)}…</div>
          ) : null}
          {groups.map((g, gi) => (
            <div key={gi} className="qa-model-group">
              {groups.length > 1 ? <div className="qa-model-title">{g.title}</div> : null}
              {g.options.map((o) => (
                <button
                  key={o.label}
                  type="button"
                  role={g.toggle ? "menuitemcheckbox" : "menuitemradio"}
                  aria-checked={o.selected}
                  className="menu-item"
                  disabled={working}
                  onClick={() => choose(gi, o)}
                >
                  <span className="qa-model-mark">{g.toggle ? (o.selected ? "◉" : "○") : o.selected ? "✓" : ""}</span>
                  <span className="menu-label">{o.label}</span>
                  {o.desc ? <span className="hint">{o.desc}</span> : null}
                </button>
              ))}
            </div>
          ))}
          {working && groups.length > 0 ? <div className="muted">Working…</div> : null}
          {error ? <div className="qa-error-text">{error}</div> : null}
        </div>
      ) : null}
    </>
  );
}
