// The feedback piece: the corner button on Home, the dialog to write to the
// developer and follow earlier threads, and the reply card that pops up in
// any view when an answer arrives. Mounted for the program's whole run, so
// its polling goes on in every view.

import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";

import { api } from "../app/api";
import { Modal } from "../app/dialogs/Modal";
import type { FeedbackCornerProps } from "../app/screens";
import { strings } from "../app/strings";
import { cardThread, messageBody, threadsOf, type FeedbackThread } from "./feedbackModel";
import "./feedback.css";

export const POLL_INTERVAL_MS = 8000;

export interface FeedbackCornerOwnProps extends FeedbackCornerProps {
  /** Called after a thread was opened and marked seen. */
  onCloseThread?: () => void;
}

export function FeedbackCorner({ showButton = true, onCloseThread }: FeedbackCornerOwnProps) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [withDetails, setWithDetails] = useState(false);
  const [details, setDetails] = useState<string | null>(null);
  const [threads, setThreads] = useState<FeedbackThread[]>([]);
  const [openThread, setOpenThread] = useState<string | null>(null);
  const [followUp, setFollowUp] = useState("");
  const [followUpError, setFollowUpError] = useState("");
  const [composeError, setComposeError] = useState("");
  const [card, setCard] = useState<FeedbackThread | null>(null);

  const alive = useRef(true);
  const waiting = useRef(false);
  const detailsAsked = useRef(false);
  const closeThread = useRef(onCloseThread);
  closeThread.current = onCloseThread;

  /** No refresh starts while the previous one still waits. */
  const refresh = useCallback(() => {
    if (waiting.current) return;
    waiting.current = true;
    api
      .feedbackList()
      .then(
        (answer) => {
          if (!alive.current) return;
          const list = threadsOf(answer);
          setThreads(list);
          setCard(cardThread(list));
        },
        () => undefined,
      )
      .finally(() => {
        waiting.current = false;
      });
  }, []);

  useEffect(() => {
    alive.current = true;
    refresh();
    const timer = setInterval(refresh, POLL_INTERVAL_MS);
    window.addEventListener("focus", refresh);
    return () => {
      alive.current = false;
      clearInterval(timer);
      window.removeEventListener("focus", refresh);
    };
  }, [refresh]);

  function showThread(id: string) {
    setOpenThread(id);
    setFollowUp("");
    setFollowUpError("");
    setCard(null);
    setOpen(true);
    void api
      .feedbackSeen(id)
      .catch(() => undefined)
      .then(() => {
        closeThread.current?.();
        refresh();
      });
  }

  function dismissCard(thread: FeedbackThread) {
    void api.feedbackSeen(thread.id).catch(() => undefined);
    setCard(null);
  }

  function switchDetails(on: boolean) {
    setWithDetails(on);
    if (on && details === null && !detailsAsked.current) {
      detailsAsked.current = true;
      api.feedbackDetails().then(
        (loaded) => alive.current && setDetails(String(loaded)),
        // Left at "Loading…"; turning the switch on again asks once more.
        () => {
          detailsAsked.current = false;
        },
      );
    }
  }

  async function send(e: FormEvent) {
    e.preventDefault();
    if (!text.trim()) return;
    setComposeError("");
    try {
      await api.feedbackSend(messageBody(text, details, withDetails));
    } catch {
      if (alive.current) setComposeError(strings.feedbackFailed);
      return;
    }
    if (!alive.current) return;
    setText("");
    refresh();
  }

  function copy() {
    const body = details !== null ? (text.trim() + "\n\n---\n" + details).trim() : text.trim();
    void navigator.clipboard?.writeText(body).catch(() => undefined);
  }

  async function writeBack(e: FormEvent, threadId: string) {
    e.preventDefault();
    const body = followUp.trim();
    if (!body) return;
    try {
      await api.feedbackReply(threadId, body);
    } catch {
      if (alive.current) setFollowUpError(strings.feedbackFailed);
      return;
    }
    if (!alive.current) return;
    setFollowUp("");
    setFollowUpError("");
    refresh();
  }

  const lastReply = card ? card.replies[card.replies.length - 1] : null;

  return (
    <>
      {showButton ? (
        <button
          type="button"
          className="feedback-corner"
          onClick={() => {
            setOpenThread(null);
            setOpen(true);
          }}
        >
          {strings.feedbackButton}
        </button>
      ) : null}
      {card && lastReply && !open ? (
        <div className="feedback-card">
          <button type="button" className="feedback-card-body" onClick={() => showThread(card.id)}>
            {lastReply.body}
          </button>
          <button
            type="button"
            className="feedback-card-dismiss"
            aria-label={strings.feedbackDismiss}
            onClick={() => dismissCard(card)}
          >
            ×
          </button>
        </div>
      ) : null}
      {open ? (
        <Modal
          title={strings.feedbackButton}
          wide
          className="feedback-dialog"
          onClose={() => {
            setOpen(false);
            setOpenThread(null);
          }}
        >
          <p className="feedback-guide">{strings.feedbackGuide}</p>
          <form className="feedback-compose" onSubmit={(e) => void send(e)}>
            <textarea rows={8} value={text} onChange={(e) => setText(e.target.value)} />
            <label className="switch-row">
              <input type="checkbox" checked={withDetails} onChange={(e) => switchDetails(e.target.checked)} />
              <span>{strings.feedbackDetails}</span>
              <small className="muted">{strings.feedbackDetailsHint}</small>
            </label>
            {withDetails ? (
              <>
                <pre className="feedback-details" aria-label={strings.feedbackDetailsLabel}>
                  {details ?? strings.feedbackDetailsLoading}
                </pre>
                <div>
                  <button type="button" className="btn" onClick={copy}>
                    {strings.feedbackCopy}
                  </button>
                </div>
              </>
            ) : null}
            {composeError ? (
              <p className="feedback-error" role="alert">
                {composeError}
              </p>
            ) : null}
            <div>
              <button type="submit" className="btn primary">
                {strings.feedbackSend}
              </button>
            </div>
          </form>
          <h3>{strings.feedbackPast}</h3>
          {threads.length === 0 ? <p className="muted">{strings.feedbackEmpty}</p> : null}
          <ul className="feedback-threads">
            {threads.map((thread) => (
              <li
                key={thread.id}
                className={["feedback-thread", thread.id === openThread ? "open" : "", thread.unseen ? "unseen" : ""]
                  .filter(Boolean)
                  .join(" ")}
              >
                <button type="button" className="feedback-thread-head" onClick={() => showThread(thread.id)}>
                  <span className="feedback-author">{strings.feedbackYou}</span>
                  <span className="feedback-body">{thread.body}</span>
                </button>
                {thread.replies.map((reply, i) => (
                  <div key={i} className={reply.author === "user" ? "feedback-message mine" : "feedback-message"}>
                    <span className="feedback-author">
                      {reply.author === "user" ? strings.feedbackYou : strings.feedbackReply}
                    </span>
                    <span className="feedback-body">{reply.body}</span>
                  </div>
                ))}
                {thread.id === openThread ? (
                  <form className="feedback-follow-up" onSubmit={(e) => void writeBack(e, thread.id)}>
                    <textarea
                      rows={3}
                      value={followUp}
                      placeholder={strings.feedbackWriteBack}
                      onChange={(e) => setFollowUp(e.target.value)}
                    />
                    {followUpError ? (
                      <p className="feedback-error" role="alert">
                        {followUpError}
                      </p>
                    ) : null}
                    <div>
                      <button type="submit" className="btn">
                        {strings.feedbackWriteBack}
                      </button>
                    </div>
                  </form>
                ) : null}
              </li>
            ))}
          </ul>
        </Modal>
      ) : null}
    </>
  );
}
