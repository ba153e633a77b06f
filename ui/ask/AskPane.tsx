// The Ask pane: the real page of a chat assistant beside the note, with host
// tabs, navigation, earlier chats about the note, a question box that sends
// the note along, and the chat's selected text taken back onto the note.

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { api } from "../app/api";
import { useCoverNativeViews } from "../app/dialogs/coverNativeViews";
import { strings } from "../app/strings";
import type { AskPaneProps } from "../app/screens";
import { sendWindowEvent } from "../app/windowEvents";
import { AreaHighlight } from "./AreaHighlight";
import {
  attachFailureText,
  convosOf,
  isSignInAddress,
  noteTitle,
  paneMessage,
  storeConvo,
  UNSAVED,
} from "./askPaneLogic";
import { shownNote, subscribeShownNote } from "./openNote";
import { asHost, HOSTS, hostLabel, isSavedNotePath, readStore, setChosenHost, setSignIn, writeStore } from "./runner";
import { selectionText } from "./selectionTracker";
import { siteHosts } from "./chatAddress";
import { PaneNavButtons } from "./PaneNavButtons";
import { paneWidthControls } from "./paneWidth";
import { useNativePage } from "./useNativePage";

const PROMPT_CHIPS: [string, string][] = [
  [
    "Explain",
    "Explain this step by step from my notes only. Say why the hardest step holds, keep the notation, define each symbol the first time it appears, and finish with what I should try first on a problem.",
  ],
  [
    "Summarize",
    "Make a short study sheet from this: key ideas in learning order, one line on why the hardest step holds, exact formulas with symbols defined, easy unit or sign mistakes, and a brief recap.",
  ],
  [
    "Check my work",
    "Check my work against the notes. Locate each bad step, unit, sign, or formula condition; explain why it fails and the smallest fix. Do not praise or repeat what is already right.",
  ],
  [
    "Formulas",
    "Group every formula in these notes by topic. Keep the notation exact, define each symbol at first use, state when it applies and what the notes neglect, and flag formulas that are easy to mix up.",
  ],
];

interface Status {
  tone: "info" | "ok" | "warn";
  text: string;
}

export function AskPane(p: AskPaneProps) {
  const { request } = p;
  const [host, setHost] = useState(asHost(request.host));
  const openNote = useSyncExternalStore(subscribeShownNote, shownNote);
  const fromStudy = request.notePaths.length > 0;
  const notes = fromStudy ? request.notePaths : openNote ? [openNote] : [];
  const [question, setQuestion] = useState(request.question);
  const [folded, setFolded] = useState(request.question.length > 400);
  const [status, setStatus] = useState<Status | null>(null);
  const [loading, setLoading] = useState(false);
  const [attach, setAttach] = useState(true);
  const [sentWith, setSentWith] = useState(false);
  const [sending, setSending] = useState(false);
  const [pill, setPill] = useState("");
  const [historyOpen, setHistoryOpen] = useState(false);
  const [composer, setComposer] = useState(() => readStore("tn.ask.composer") !== "closed");
  const slot = useRef<HTMLDivElement>(null);
  const statusTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // The pane's latest load could not reach the site: its page is the engine's error page.
  const unreachable = useRef(false);
  const pRef = useRef(p);
  pRef.current = p;
  const label = hostLabel(host);
  useCoverNativeViews(historyOpen, ".ask-history");

  const say = (next: Status | null, clearAfter?: number) => {
    if (statusTimer.current) clearTimeout(statusTimer.current);
    setStatus(next);
    if (clearAfter) statusTimer.current = setTimeout(() => setStatus(null), clearAfter);
  };

  useNativePage(
    host,
    slot,
    {
      onShown: (created) => {
        if (created) setLoading(true);
        if (request.url && host === asHost(request.host)) {
          void api.assistantOpen(host, request.url).catch((e: unknown) => say({ tone: "warn", text: String(e) }));
        } else if (created && !fromStudy && notes.length === 1) {
          const newest = convosOf(notes[0], host)[0];
          if (newest) void api.assistantOpen(host, newest.url).catch(() => undefined);
        }
      },
      onShowFailed: (error) => say({ tone: "warn", text: error }),
      onEvent: (event) => {
        if (event.kind === "loading") {
          if (unreachable.current) say(null);
          unreachable.current = false;
          return setLoading(true);
        }
        setLoading(false);
        if (event.kind === "failed") {
          unreachable.current = true;
          return say({ tone: "warn", text: strings.siteUnreachable(label) });
        }
        if (unreachable.current) return;
        if (!fromStudy && notes.length === 1) storeConvo(notes[0], host, event.detail);
        if (isSignInAddress(event.detail, [siteHosts().google_sign_in ?? ""])) {
          say({ tone: "info", text: `Sign in to ${label} once. The login stays on this computer.` });
          setSignIn(host, "out");
        }
      },
    },
    String(p.width) + (composer ? "c" : ""),
  );

  // The selection pill: text selected in the frame, outside this pane.
  useEffect(() => {
    const onChange = () => {
      const s = document.getSelection();
      if (!s || s.isCollapsed) return;
      const text = selectionText(s.anchorNode, s.toString(), document.querySelector(".app-frame"));
      if (text) setPill(text);
    };
    document.addEventListener("selectionchange", onChange);
    return () => document.removeEventListener("selectionchange", onChange);
  }, []);

  const switchHost = (next: typeof host) => {
    if (next === host) return;
    setHost(next);
    setChosenHost(next);
    pRef.current.onHost(next);
    say(null);
    unreachable.current = false;
    setLoading(false);
    setSentWith(false);
    setAttach(true);
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!e.altKey || e.ctrlKey || e.shiftKey || e.metaKey) return;
      const i = ["1", "2", "3"].indexOf(e.key);
      if (i < 0) return;
      e.preventDefault();
      switchHost(HOSTS[i]);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  const send = async (text: string) => {
    if (sending) return;
    const withNotes = attach && notes.length > 0;
    setSending(true);
    say({ tone: "info", text: withNotes ? "Attaching…" : "Sending…" });
    try {
      await pRef.current.flushSave().catch(() => undefined);
      const paths = withNotes ? notes.filter(isSavedNotePath) : [];
      if (withNotes && paths.length === 0) return say({ tone: "warn", text: UNSAVED });
      const message = paneMessage(text, pill || null, withNotes);
      const answer = await api.assistantAttach(host, paths, message, true);
      const notice = answer.notice ? " " + answer.notice : "";
      if (!answer.found_box)
        return say({
          tone: "warn",
          text: unreachable.current ? strings.siteUnreachable(label) : `Sign in to ${label}, then send again.${notice}`,
        });
      setPill("");
      if (text === question && !fromStudy) setQuestion("");
      if (withNotes && answer.attached && answer.files.length) {
        setSentWith(true);
        setAttach(false);
      }
      if (answer.sent) say({ tone: notice ? "warn" : "ok", text: `Sent.${notice}` }, notice ? undefined : 3000);
      else if (withNotes && !answer.attached)
        say({
          tone: "warn",
          text: `${label} didn't take the files: press Ctrl+V in its message box, then Enter.${notice}`,
        });
      else say({ tone: "warn", text: `Your question is in ${label}'s box. Press Enter there.${notice}` });
    } catch (e) {
      say({ tone: "warn", text: attachFailureText(e) });
    } finally {
      setSending(false);
    }
  };

  // A request that asks to be sent goes once, 600 ms after the pane opens and
  // its page has loaded. A render in between must not cancel it.
  const sendNow = useRef(send);
  sendNow.current = send;
  const openingSent = useRef(!request.send);
  useEffect(() => {
    if (openingSent.current || loading) return;
    const t = setTimeout(() => {
      openingSent.current = true;
      void sendNow.current(request.question);
    }, 600);
    return () => clearTimeout(t);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- one request per mounted pane (the frame keys it by id)
  }, [loading]);

  const pin = async () => {
    try {
      const text = await api.assistantSelection(host);
      if (!text.trim()) return say({ tone: "warn", text: "Select the answer text in the chat first." });
      sendWindowEvent("tn:insert-markdown", text);
      say({ tone: "ok", text: "Put on the note." }, 3000);
    } catch (e) {
      say({ tone: "warn", text: String(e) });
    }
  };

  // The pane's latest width setter, as a drag outlives the render that began it.
  const { half, toggleWidth, dragWidth } = paneWidthControls(p.width, (w, done) => pRef.current.onWidth(w, done));

  const titles = notes.map(noteTitle);
  const attachLabel = !notes.length
    ? "No note open"
    : sentWith && !attach
      ? "Sent with this chat"
      : !attach
        ? "Not attached"
        : notes.length === 1
          ? titles[0]
          : `${notes.length} notes`;
  const convos = notes.length === 1 ? convosOf(notes[0], host) : [];

  return (
    <aside className="ask-pane" style={{ width: p.width }} aria-label="Ask pane">
      <div
        className="ask-strip"
        title="Drag to resize · double-click for half the window"
        onPointerDown={dragWidth}
        onDoubleClick={toggleWidth}
      />
      <header className="ask-head">
        {HOSTS.map((h) => (
          <button
            key={h}
            type="button"
            className={h === host ? "ask-tab on" : "ask-tab"}
            aria-pressed={h === host}
            onClick={() => switchHost(h)}
          >
            {hostLabel(h)}
          </button>
        ))}
        <PaneNavButtons host={host} />
        {notes.length === 1 && !fromStudy ? (
          <button
            type="button"
            className="icon-btn"
            title="Earlier conversations about this note"
            onClick={() => setHistoryOpen((o) => !o)}
          >
            ↺
          </button>
        ) : null}
        <button
          type="button"
          className="btn ask-pin"
          title="Put the text you selected in the chat on the note"
          onClick={() => void pin()}
        >
          Pin
        </button>
        <button
          type="button"
          className="icon-btn"
          title={`New ${label} chat`}
          onClick={() => {
            setAttach(true);
            void api.assistantNav(host, "new").catch(() => undefined);
          }}
        >
          +
        </button>
        <button
          type="button"
          className="icon-btn"
          title={composer ? "Hide the question box for more chat room" : "Show the question box"}
          onClick={() => {
            writeStore("tn.ask.composer", composer ? "closed" : "open");
            setComposer(!composer);
          }}
        >
          ✎
        </button>
        <button
          type="button"
          className="icon-btn"
          title={half ? "Narrow pane" : "Half the window"}
          onClick={toggleWidth}
        >
          ⇔
        </button>
        <button type="button" className="icon-btn" title="Close (Ctrl+J, then A)" onClick={p.onClose}>
          ✕
        </button>
      </header>
      {historyOpen ? (
        <div className="ask-history menu" role="menu" aria-label="Earlier conversations about this note">
          {convos.length === 0 ? <div className="muted">No earlier {label} conversations about this note.</div> : null}
          {convos.map((c) => (
            <button
              key={c.url}
              type="button"
              className="menu-item"
              onClick={() => {
                setHistoryOpen(false);
                void api.assistantOpen(host, c.url).catch((e: unknown) => say({ tone: "warn", text: String(e) }));
              }}
            >
              {new Date(c.at).toLocaleString(undefined, {
                month: "short",
                day: "numeric",
                hour: "2-digit",
                minute: "2-digit",
              })}
            </button>
          ))}
        </div>
      ) : null}
      {loading ? <div className="ask-loading" /> : null}
      {status ? (
        <div className={`ask-status ${status.tone}`} role="status">
          {status.text}
        </div>
      ) : null}
      <div ref={slot} className="ask-slot" />
      {composer ? (
        <div className="ask-box">
          {!fromStudy ? (
            <div className="ask-chips">
              {PROMPT_CHIPS.map(([name, text]) => (
                <button key={name} type="button" className="btn" title={text} onClick={() => void send(text)}>
                  {name}
                </button>
              ))}
            </div>
          ) : null}
          {pill ? (
            <div className="ask-pill">
              <b>Selection</b> “{pill.length > 90 ? pill.slice(0, 90) + "…" : pill}”
              <button
                type="button"
                className="icon-btn"
                title="Don't include the selection"
                onClick={() => setPill("")}
              >
                ✕
              </button>
            </div>
          ) : null}
          {folded ? (
            <button type="button" className="btn ask-brief" onClick={() => setFolded(false)}>
              Brief prompt{" "}
              <span className="muted">
                {question.trim().split(/\s+/).length.toLocaleString()} words · click to read or edit
              </span>
            </button>
          ) : (
            <textarea
              className="ask-input"
              rows={3}
              placeholder={notes.length ? `Ask ${label} about this note…` : `Ask ${label}…`}
              value={question}
              onChange={(e) => setQuestion(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
                  e.preventDefault();
                  void send(question);
                } else if (e.key === "Escape") e.currentTarget.blur();
              }}
            />
          )}
          <div className="ask-row">
            <button
              type="button"
              className={attach && notes.length ? "btn ask-attach on" : "btn ask-attach"}
              disabled={!notes.length}
              title={
                !notes.length
                  ? undefined
                  : attach
                    ? "Goes with the next message as PDF and Markdown, plus PDFs on the page:\n" +
                      titles.join("\n") +
                      "\nClick to send the question alone."
                    : "Click to attach the note again"
              }
              onClick={() => setAttach((a) => !a)}
            >
              ⊕ {attachLabel}
            </button>
            <span className="qa-spacer" />
            <button
              type="button"
              className="btn primary ask-send"
              disabled={sending}
              title={`Sends your question to ${label}, with the note when it is attached. Shift+Enter for a new line.`}
              onClick={() => void send(question)}
            >
              {sending ? "Sending…" : "Send"}
            </button>
          </div>
        </div>
      ) : null}
      {request.area ? <AreaHighlight area={request.area} /> : null}
    </aside>
  );
}
