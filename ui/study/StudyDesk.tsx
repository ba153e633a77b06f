// The study desk: notes picked from the notebook, the given notes or a topic
// search, turned into a study sheet, formula sheet or explanation by a chat
// assistant (handed to the Ask pane, or written here and saved as a PDF or a
// note), or, opened with quiz settings, into quiz cards that are answered
// here, marked in one submit and kept on the notes.

import { useEffect, useMemo, useRef, useState } from "react";
import { api, invokeHost, type Json } from "../app/api";
import { activityList } from "../app/activity/activityList";
import type { StudyDeskProps } from "../app/screens";
import { renderAnswer } from "../ask/answerRenderer";
import { AssistantBlock, useChosenHost } from "../ask/AssistantBlock";
import { ask, hostLabel } from "../ask/runner";
import {
  cardsPrompt,
  chatQuizPrompt,
  matchingLine,
  QUIZ_KINDS,
  quizKind,
  reviewPrompt,
  STUDY_DEPTHS,
  STUDY_TASKS,
  studySheetPrompt,
  wordCount,
  type StudyDepth,
  type StudyTask,
} from "../ask/studyPrompts";
import { startDrag } from "./dragging";
import {
  CARDS_UNREADABLE,
  clampChoices,
  clampLeft,
  movePop,
  popOutBox,
  resizePop,
  type PopBox,
  cardsRequest,
  hex16,
  keptStatus,
  NO_NOTE,
  NO_TYPED,
  prepareLine,
  REVIEW_UNREADABLE,
  savedTitle,
  shouldAutoStart,
  shownEntries,
  summaryBlocks,
  writeRequest,
} from "./deskLogic";
import { QuizDesk } from "./QuizDesk";
import { Chip } from "./Chip";
import { COUNTS, KEPT_HINT } from "./QuizScopeDialog";
import { readCards, readReview, scoreOf, type QuizCard, type QuizReport } from "./quizBlocks";
import { makeQuizRecord, readBriefPrefs, storeQuizRecord, writeBriefPrefs, type QuizScope } from "./quizStore";
import { useDeskNotes } from "./useDeskNotes";

type Work = "write" | "cards" | "mark" | "pdf" | "note" | null;
const BRIEF_TASKS = STUDY_TASKS.filter((t) => t.id !== "quiz");
const ACTIVITY = "brief";

export function StudyDesk(props: StudyDeskProps) {
  const { quiz, onClose, onToast } = props;
  const images = quiz?.images ?? [];
  const host = useChosenHost();
  const hostName = hostLabel(host);
  const [prefs] = useState(readBriefPrefs);
  const [task, setTask] = useState<StudyTask>(prefs.task === "quiz" ? "sheet" : prefs.task);
  const [depth, setDepth] = useState<StudyDepth>(prefs.depth);
  const [count, setCount] = useState(quiz?.count ?? 10);
  const [kind, setKind] = useState(quiz?.kind ?? "mixed");
  const [topic, setTopic] = useState("");
  const list = useDeskNotes({ notebookPath: props.notebookPath, initialPaths: props.notePaths, topic, onToast });
  const { notes, setNotes, loading, mode } = list;
  const checked = useMemo(() => notes.filter((n) => n.checked), [notes]);
  const shown = shownEntries(notes, topic, mode);

  const [work, setWork] = useState<Work>(null);
  const [status, setStatus] = useState("");
  const [error, setError] = useState("");
  const [result, setResult] = useState("");
  const [view, setView] = useState<"read" | "markdown">("read");
  const [cards, setCards] = useState<QuizCard[]>([]);
  const [report, setReport] = useState<QuizReport | null>(null);
  const [answers, setAnswers] = useState<Record<string, string>>({});
  const [boxOpen, setBoxOpen] = useState(false);
  const abort = useRef<AbortController | null>(null);

  useEffect(() => {
    writeBriefPrefs({ task: quiz ? "quiz" : task, depth, lane: host });
  }, [task, depth, host, quiz]);

  // The prompt box follows the inputs; an edit lasts until they change.
  const built = useMemo(() => {
    if (checked.length === 0 && !(quiz && images.length > 0)) return "";
    const promptNotes = checked.map((n) => ({ title: n.title, text: n.text }));
    if (quiz) return cardsPrompt({ count, kind, topic, notes: promptNotes, attached: true, area: images.length > 0 });
    return studySheetPrompt({ notes: promptNotes, topic, depth, task, attached: true }).prompt;
  }, [checked, quiz, images.length, count, kind, topic, depth, task]);
  const [box, setBox] = useState("");
  useEffect(() => setBox(built), [built]);
  const edited = box !== built;

  // The activity entry follows the work; closing the desk removes it.
  useEffect(() => () => activityList.removeActivity(ACTIVITY), []);
  useEffect(() => () => abort.current?.abort(), []);

  const begin = (what: Work, title: string) => {
    setWork(what);
    setError("");
    activityList.startActivity(ACTIVITY, { kind: "ai", title: hostName + " · " + title });
  };
  const fail = (text: string) => {
    setStatus("");
    setError(text);
    activityList.failActivity(ACTIVITY, text);
  };
  const end = () => {
    setWork(null);
    if (activityList.hasActivity(ACTIVITY) && activityList.list().find((e) => e.id === ACTIVITY)?.state === "running")
      activityList.finishActivity(ACTIVITY);
  };
  const release = () => void api.quickRelease().catch(() => undefined);

  /** One run of the quick-ask runner; the reply text, or null after a stop or a failure. */
  const run = async (
    text: string,
    extra: { notePaths?: string[]; filePaths?: string[]; onText?: (t: string) => void },
  ) => {
    const controller = new AbortController();
    abort.current = controller;
    try {
      const reply = await ask({ host, text, fresh: true, signal: controller.signal, ...extra });
      return { text: reply.text, stopped: controller.signal.aborted };
    } catch (e) {
      if (controller.signal.aborted) return { text: null, stopped: true };
      fail(e instanceof Error ? e.message : String(e));
      return null;
    } finally {
      abort.current = null;
      release();
    }
  };

  const checkNotes = (): boolean => {
    if (checked.length === 0 && !(quiz && images.length > 0)) {
      setError(NO_NOTE);
      return false;
    }
    return true;
  };

  const prepare = (question: string) => {
    if (!checkNotes()) return;
    props.onAskHere(
      host,
      checked.map((n) => n.path),
      question,
    );
  };
  const prepareBrief = () =>
    prepare(box.trim() || studySheetPrompt({ notes: checked, topic, depth, task, attached: true }).prompt);

  const writeHere = async () => {
    if (!checkNotes()) return;
    if (!checked.some((n) => n.text.trim())) {
      setError(NO_TYPED);
      return;
    }
    begin("write", "Brief");
    setResult("");
    setView("read");
    setStatus(hostName + " is writing it…");
    const request = writeRequest(box, notes, { topic, depth, task });
    let last = "";
    const reply = await run(request.text, {
      notePaths: request.attach.length ? request.attach : undefined,
      onText: (t) => {
        last = t;
        setResult(t);
      },
    });
    if (reply) {
      const final = reply.text ?? last;
      setResult(final);
      setStatus(
        reply.stopped
          ? final
            ? "Stopped. What arrived so far is below."
            : "Stopped."
          : "Done. Save it as a PDF or as a note, or copy it.",
      );
    }
    end();
  };

  const makeCards = async () => {
    if (!checkNotes()) return;
    begin("cards", "Quiz cards");
    setCards([]);
    setReport(null);
    setResult("");
    setStatus(hostName + " is writing the cards…");
    const promptNotes = checked.map((n) => ({ title: n.title, text: n.text }));
    const pasted = cardsPrompt({ count, kind, topic, notes: promptNotes, attached: false, area: images.length > 0 });
    const text = cardsRequest(box, edited, pasted, checked.length > 0);
    const reply = await run(text, { notePaths: checked.map((n) => n.path), filePaths: images });
    if (reply?.stopped) setStatus("Stopped.");
    else if (reply && reply.text !== null) {
      const read = readCards(reply.text);
      if (read.length === 0) {
        setResult(reply.text);
        fail(CARDS_UNREADABLE);
      } else {
        setAnswers({});
        setCards(read);
        setStatus("Answer the cards, then submit them for review.");
      }
    }
    end();
  };

  const submit = async (given: Record<string, string>) => {
    setAnswers(given);
    begin("mark", "Marking the quiz");
    setStatus(hostName + " is marking the cards…");
    const reply = await run(reviewPrompt(cards, given), {});
    if (reply && reply.text !== null && !reply.stopped) {
      const read = readReview(reply.text, cards);
      if (!read) fail(REVIEW_UNREADABLE);
      else {
        setReport(read);
        const scope: QuizScope = quiz?.scope ?? (images.length ? "area" : checked.length === 1 ? "note" : "notes");
        const record = makeQuizRecord({
          host,
          kind,
          scope,
          topic,
          notes: images.length ? [quiz?.areaTitle || "Marked area"] : checked.map((n) => n.title),
          cards,
          answers: given,
          report: read,
        });
        const targets = images.length ? [quiz?.areaNote ?? ""] : checked.map((n) => n.path);
        const kept = await storeQuizRecord(targets, record, { loadNote: api.loadNote, saveNote: api.saveNote });
        setStatus(kept > 0 ? keptStatus(scoreOf(read).pct, kept) : "");
      }
    } else if (reply?.stopped) setStatus("Stopped.");
    end();
  };

  const title = savedTitle(topic, notes);

  const savePdf = async () => {
    const dest = await invokeHost("plugin:dialog|save", {
      defaultPath: title + ".pdf",
      filters: [{ name: "PDF", extensions: ["pdf"] }],
    }).catch(() => null);
    if (!dest) return;
    begin("pdf", "Brief");
    try {
      await api.writeSummaryPdf(title, result, dest);
      onToast("PDF saved");
      setStatus("PDF saved to " + dest);
    } catch (e) {
      fail(String(e));
    }
    end();
  };

  const saveNote = async () => {
    begin("note", "Brief");
    try {
      const created = props.notebookPath
        ? (await api.createNote(props.notebookPath)).path
        : await api.createBlankNote();
      const path = await api.renameNote(created, "Summary — " + title);
      const note = await api.loadNote(path);
      const canvas = { ...((note.doc.canvas ?? {}) as Record<string, Json>) };
      canvas.objects = [
        { type: "text", id: "t_" + hex16(), x: 72, y: 56, z: 1, width: 680, blocks: summaryBlocks(result) },
      ] as unknown as Json;
      await api.saveNote({ ...note, doc: { ...note.doc, canvas } });
      onToast("Summary note saved");
      end();
      props.onOpenNote(path, props.notebookPath);
      return;
    } catch (e) {
      fail(String(e));
    }
    end();
  };

  // Auto start: once, the first moment the notes have loaded.
  const autoStarted = useRef(false);
  useEffect(() => {
    if (!quiz?.autoStart || autoStarted.current || loading || work) return;
    autoStarted.current = true;
    if (shouldAutoStart(images.length, notes)) void makeCards();
  });

  const mainAction = () => {
    if (work) return;
    if (quiz) void makeCards();
    else if (box.trim()) prepareBrief();
  };
  const mainRef = useRef(mainAction);
  mainRef.current = mainAction;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
        e.preventDefault();
        mainRef.current();
      } else if (e.key === "Escape") {
        const active = document.activeElement as HTMLElement | null;
        if (active && /^(INPUT|TEXTAREA)$/.test(active.tagName)) active.blur();
        else onClose();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const words = checked.reduce((sum, n) => sum + wordCount(n.text), 0);
  const promptBar = built
    ? "Prompt · " + wordCount(box) + " words" + (edited ? " · edited" : "")
    : checked.length > 0
      ? "Reading the notes…"
      : "Check a note to build the prompt";
  const heading = quiz
    ? images.length
      ? "Quiz me on the marked area"
      : "Quiz me on the notes you pick"
    : "Summaries from the notes you pick";
  const line = images.length
    ? "From “" + (quiz?.areaTitle || "this note") + "”: what you selected or marked, as the app draws it."
    : mode === "notebook"
      ? "Pick notes from " +
        (props.notebookName || "this notebook") +
        ", choose what to make, and send. Nothing leaves the computer before that."
      : mode === "given"
        ? "This note is checked. Add others, choose what to make, and send."
        : "Search a topic across your notebooks, check the notes, and send.";
  const [leftW, setLeftW] = useState(420);
  const [choicesH, setChoicesH] = useState(380);
  const [pop, setPop] = useState<PopBox | null>(null);
  const body = useRef<HTMLDivElement>(null);
  const column = useRef<HTMLElement>(null);
  const dragLeft = (e: React.PointerEvent) => {
    const start = leftW;
    startDrag(e, (dx) => setLeftW(clampLeft(start + dx, body.current?.clientWidth ?? 0)));
  };
  const dragChoices = (e: React.PointerEvent) => {
    const start = choicesH;
    startDrag(e, (_dx, dy) => setChoicesH(clampChoices(start + dy, column.current?.clientHeight ?? 0)));
  };
  const dragPop = (e: React.PointerEvent) => {
    const start = pop;
    if (start) startDrag(e, (dx, dy) => setPop(movePop(start, start.x + dx, start.y + dy, innerWidth, innerHeight)));
  };
  const resizePopBox = (e: React.PointerEvent) => {
    const start = pop;
    if (start) startDrag(e, (dx, dy) => setPop(resizePop(start, start.w + dx, start.h + dy)));
  };
  const setChecked = (paths: Set<string>, on: boolean) =>
    setNotes((list) => list.map((n) => (paths.has(n.path) ? { ...n, checked: on } : n)));

  return (
    <div className={pop ? "study-desk popped" : "study-desk"} role="dialog" aria-label={heading}>
      <header className="study-desk-head" hidden={!!pop}>
        <div>
          <span className="study-kicker">{quiz ? "Quiz" : "Brief"}</span>
          <h2>{heading}</h2>
          <p className="muted">{line}</p>
        </div>
        <button type="button" className="modal-close" title="Close (Esc)" aria-label="Close" onClick={onClose}>
          ×
        </button>
      </header>
      <div className="study-desk-body" ref={body}>
        <section className="study-left" ref={column} hidden={!!pop} style={{ width: leftW }}>
          <div className="study-choices" style={{ height: choicesH }}>
            {quiz ? (
              <>
                <div className="quiz-row">
                  {COUNTS.map((n) => (
                    <Chip key={n} on={count === n} label={n + " cards"} onClick={() => setCount(n)} />
                  ))}
                </div>
                <div className="quiz-row">
                  {QUIZ_KINDS.map((k) => (
                    <Chip key={k.id} on={kind === k.id} label={k.label} title={k.hint} onClick={() => setKind(k.id)} />
                  ))}
                </div>
                <p className="quiz-hint">{quizKind(kind).hint}</p>
              </>
            ) : (
              <>
                <div className="quiz-row">
                  {BRIEF_TASKS.map((t) => (
                    <Chip key={t.id} on={task === t.id} label={t.label} title={t.hint} onClick={() => setTask(t.id)} />
                  ))}
                </div>
                <p className="quiz-hint">{STUDY_TASKS.find((t) => t.id === task)?.hint}</p>
                <div className="quiz-row">
                  {STUDY_DEPTHS.map((d) => (
                    <Chip key={d.id} on={depth === d.id} label={d.label} onClick={() => setDepth(d.id)} />
                  ))}
                </div>
              </>
            )}
            <label className="study-topic">
              Topic
              <input
                autoFocus
                value={topic}
                placeholder={mode === "notebook" ? "Filter this notebook, or leave blank" : "orbital mechanics"}
                onChange={(e) => setTopic(e.target.value)}
              />
            </label>
            <AssistantBlock compact />
            <div className="study-prompt-bar">
              <span className="muted">{promptBar}</span>
              {built ? (
                <button type="button" className="link" onClick={() => setBoxOpen(!boxOpen)}>
                  {boxOpen ? "Hide prompt" : "Read or edit"}
                </button>
              ) : null}
              {boxOpen && edited ? (
                <button type="button" className="link" onClick={() => setBox(built)}>
                  Reset
                </button>
              ) : null}
            </div>
            {boxOpen ? (
              <textarea className="study-prompt" value={box} onChange={(e) => setBox(e.target.value)} />
            ) : null}
            <div className="study-actions">
              {work && work !== "pdf" && work !== "note" ? (
                <button type="button" className="btn" onClick={() => abort.current?.abort()}>
                  Stop
                </button>
              ) : quiz ? (
                <>
                  <button
                    type="button"
                    className="btn primary"
                    disabled={(checked.length === 0 && images.length === 0) || !!work}
                    onClick={() => void makeCards()}
                  >
                    Make cards
                  </button>
                  <button
                    type="button"
                    className="btn"
                    disabled={checked.length === 0 || !!work}
                    title="Opens Ask beside the note with the checked notes attached; the chat asks one question at a time."
                    onClick={() => prepare(chatQuizPrompt({ count, kind, topic, area: false }))}
                  >
                    {"Quiz in " + hostName + " chat"}
                  </button>
                </>
              ) : (
                <>
                  <button
                    type="button"
                    className="btn primary"
                    disabled={!box.trim() || !!work}
                    title="Places the prompt and notes in the chat beside the note. Press Enter there to send. Ctrl+Enter."
                    onClick={prepareBrief}
                  >
                    {"Prepare in " + hostName}
                  </button>
                  <button
                    type="button"
                    className="btn"
                    disabled={!box.trim() || !!work}
                    onClick={() => void writeHere()}
                  >
                    Write it here
                  </button>
                </>
              )}
            </div>
            {error ? (
              <p className="study-error" role="alert">
                {error}
              </p>
            ) : null}
            {status ? <p className="study-status">{status}</p> : null}
            {quiz ? (
              <p className="study-fine">
                {images.length
                  ? "Make cards writes the questions from the marked area (sent as pictures). Answer them, then one submit sends the set back for a mark, the solution, and what to revise."
                  : "Make cards writes the questions here from the checked notes. Answer them, then one submit sends the set back for a mark, the solution, and what to revise."}{" "}
                {KEPT_HINT}
              </p>
            ) : (
              <p className="study-fine">
                {prepareLine(checked, hostName)} Write it here keeps the reply in this window (typed text only —
                drawings and slides stay out), ready to save as a PDF or a note.
              </p>
            )}
          </div>
          <div className="study-splitter level" title="Drag to resize" onPointerDown={dragChoices} />
          <div className="study-notes">
            {images.length ? (
              <p className="muted">
                {"The marked area goes along as " +
                  (images.length === 1 ? "one picture" : images.length + " pictures") +
                  ". Check notes below only to add their full text."}
              </p>
            ) : null}
            <div className="study-notes-bar">
              <span className="muted">
                {loading
                  ? "Reading notes…"
                  : shown.length + " shown · " + checked.length + " checked · " + words.toLocaleString() + " words"}
              </span>
              <button
                type="button"
                className="link"
                onClick={() => setChecked(new Set(shown.map((n) => n.path)), true)}
              >
                Check shown
              </button>
              <button
                type="button"
                className="link"
                onClick={() => setChecked(new Set(shown.map((n) => n.path)), false)}
              >
                Clear
              </button>
            </div>
            {mode === "search" && topic.trim().length < 2 ? (
              <p className="muted">Type at least two letters. Matches come from note titles and text on Home.</p>
            ) : shown.length === 0 && !loading ? (
              <p className="muted">
                {mode === "search" ? "Nothing on Home matches that." : "No notes match that topic."}
              </p>
            ) : null}
            <ul className="study-note-list">
              {shown.map((n) => (
                <li key={n.path} className="study-note">
                  <label>
                    <input
                      type="checkbox"
                      checked={n.checked}
                      onChange={(e) => setChecked(new Set([n.path]), e.target.checked)}
                    />
                    <NoteIcon /> <span className="study-note-title">{n.title}</span>
                    {n.notebook ? <span className="muted"> · {n.notebook}</span> : null}
                  </label>
                  <span className="study-note-why muted">
                    {mode === "search" ? n.why : (matchingLine(n.text, topic) ?? "")}
                  </span>
                </li>
              ))}
            </ul>
          </div>
        </section>
        {pop ? null : <div className="study-splitter upright" title="Drag to resize" onPointerDown={dragLeft} />}
        <section
          className={pop ? "study-result study-pop" : "study-result"}
          style={pop ? { left: pop.x, top: pop.y, width: pop.w, height: pop.h } : undefined}
        >
          {pop ? (
            <div className="study-pop-bar" onPointerDown={dragPop}>
              <strong>{quiz ? "Quiz" : "Summary"}</strong>
              <span className="nb-spacer" />
              <button
                type="button"
                className="btn"
                onPointerDown={(e) => e.stopPropagation()}
                onClick={() => setPop(null)}
              >
                Back
              </button>
              <button
                type="button"
                className="modal-close"
                title="Close (Esc)"
                aria-label="Close"
                onPointerDown={(e) => e.stopPropagation()}
                onClick={onClose}
              >
                ×
              </button>
            </div>
          ) : (
            <div className="study-result-top">
              <button
                type="button"
                className="btn"
                disabled={cards.length === 0 && !result}
                onClick={() => setPop(popOutBox(innerWidth, innerHeight))}
              >
                Pop out
              </button>
            </div>
          )}
          {cards.length ? (
            <QuizDesk
              key={cards.map((c) => c.id).join(",")}
              cards={cards}
              busy={work === "mark"}
              report={report}
              initialAnswers={answers}
              onSubmit={(given) => void submit(given)}
            />
          ) : null}
          {!quiz || result ? (
            <ResultView
              result={result}
              writing={work === "write"}
              view={view}
              setView={setView}
              quiz={!!quiz}
              notebookMode={!!props.notebookPath}
              busy={!!work}
              saving={work}
              onSavePdf={() => void savePdf()}
              onSaveNote={() => void saveNote()}
              onCopy={() => {
                void navigator.clipboard?.writeText(result).then(
                  () => onToast("Copied"),
                  () => undefined,
                );
              }}
            />
          ) : null}
          {pop ? <div className="study-pop-corner resize-grip" onPointerDown={resizePopBox} /> : null}
        </section>
      </div>
    </div>
  );
}

function ResultView(p: {
  result: string;
  writing: boolean;
  view: "read" | "markdown";
  setView: (v: "read" | "markdown") => void;
  quiz: boolean;
  notebookMode: boolean;
  busy: boolean;
  saving: Work;
  onSavePdf: () => void;
  onSaveNote: () => void;
  onCopy: () => void;
}) {
  if (!p.result && !p.writing) return <p className="muted study-empty">The quiz or the summary shows up here.</p>;
  return (
    <div className="study-result-view">
      <div className="study-result-bar">
        <button type="button" className={p.view === "read" ? "chip on" : "chip"} onClick={() => p.setView("read")}>
          Read
        </button>
        <button
          type="button"
          className={p.view === "markdown" ? "chip on" : "chip"}
          onClick={() => p.setView("markdown")}
        >
          Markdown
        </button>
        <span className="muted">{p.writing ? "Writing…" : wordCount(p.result) + " words"}</span>
        {p.quiz ? null : (
          <>
            <button type="button" className="btn" disabled={p.busy || !p.result} onClick={p.onSavePdf}>
              {p.saving === "pdf" ? "Saving…" : "Save PDF"}
            </button>
            <button type="button" className="btn" disabled={p.busy || !p.result} onClick={p.onSaveNote}>
              {p.saving === "note" ? "Saving…" : p.notebookMode ? "Save as note" : "Save as note on Home"}
            </button>
          </>
        )}
        <button type="button" className="btn" disabled={!p.result} onClick={p.onCopy}>
          Copy
        </button>
      </div>
      {p.view === "read" ? (
        <div
          className="study-result-text answer"
          dangerouslySetInnerHTML={{ __html: renderAnswer(p.result, p.writing) }}
        />
      ) : (
        <pre className="study-result-text">{p.result}</pre>
      )}
    </div>
  );
}

/** A page with a folded corner: the note beside its check box, drawn so it never reads as a second box. */
function NoteIcon() {
  return (
    <svg className="study-note-icon" width="10" height="12" viewBox="0 0 10 12" aria-hidden="true">
      <path d="M1 0.5h5.5L9 3v8.5H1z M6.5 0.5V3H9 M3 6h4 M3 8.5h4" fill="none" stroke="currentColor" />
    </svg>
  );
}
