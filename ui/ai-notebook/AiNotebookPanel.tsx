// The row of controls above the Gemini Notebook pane: sources, questions,
// the Audio Overview and the link of the open note's course, with one task
// at a time and the pane followed while the panel is open.

import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { createPortal } from "react-dom";
import { activityList } from "../app/activity/activityList";
import { useCoverNativeViews } from "../app/dialogs/coverNativeViews";
import { api, subscribeBackend, type GnbSibling } from "../app/api";
import { useWindowEvent } from "../app/windowEvents";
import { fileName } from "../common/paths";
import { isSavedNotePath } from "../ask/runner";
import { shownNote, subscribeShownNote } from "../ask/openNote";
import { alreadyMade, make, openOptions, type AudioSheetData } from "./audio";
import { AudioSheet } from "./AudioSheet";
import type { QuizCard } from "../study/quizBlocks";
import { makeCards } from "./cards";
import { CardsDialog } from "./CardsDialog";
import { noteLook } from "./look";
import { MoodleSheet } from "./MoodleSheet";
import { ACTIVITY, NO_NOTE, courseOf, progressFields, startFollowing, type CurrentNote } from "./panelLogic";
import { addCourse, addNotes, handleError, link, type PanelContext } from "./panelTasks";
import {
  answerLanguages,
  askInMode,
  nextLanguage,
  saveMethod,
  showSource,
  takePending,
  toNote,
  waitForPane,
  type Mode,
} from "./questions";

function currentNote(): CurrentNote | null {
  const path = shownNote();
  if (!path || !isSavedNotePath(path)) return null;
  return { path, title: fileName(path).replace(/\.note$/i, "") || "Untitled" };
}

let cachedPath: string | null = null;
let cached: CurrentNote | null = null;
function noteSnapshot(): CurrentNote | null {
  const path = shownNote();
  if (path !== cachedPath) {
    cachedPath = path;
    cached = currentNote();
  }
  return cached;
}

type Sheet = "moodle" | "audio" | "cards" | null;

export function AiNotebookPanel({ say }: { say: (text: string | null) => void }) {
  const note = useSyncExternalStore(subscribeShownNote, noteSnapshot);
  const noteRef = useRef(note);
  noteRef.current = note;
  const [busy, setBusy] = useState(false);
  const [mode, setMode] = useState<"explain" | "method" | null>(null);
  const [words, setWords] = useState("");
  const [menu, setMenu] = useState(false);
  const [sheet, setSheet] = useState<Sheet>(null);
  const [audio, setAudio] = useState<AudioSheetData | null>(null);
  const [cards, setCards] = useState<QuizCard[] | null>(null);
  const [sibling, setSibling] = useState<GnbSibling | null>(null);
  const [linked, setLinked] = useState(false);
  const [also, setAlso] = useState(true);
  const [language, setLanguage] = useState(() => answerLanguages());
  const [slot, setSlot] = useState<Element | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const moreBtn = useRef<HTMLButtonElement>(null);
  const busyRef = useRef(false);
  useCoverNativeViews(menu, ".gnb-menu");

  const ctx: PanelContext = { note: () => noteRef.current, say: (t) => say(t) };
  const ctxRef = useRef(ctx);
  ctxRef.current = ctx;

  const readLink = useCallback(async (path: string | undefined) => {
    if (!path) {
      setSibling(null);
      setLinked(false);
      return;
    }
    const [sib, l] = await Promise.all([
      api.gnbSibling(path).catch(() => null),
      api.gnbLinked(path).catch(() => ({ url: null })),
    ]);
    if (noteRef.current?.path !== path) return;
    setSibling(sib);
    setLinked(!!l.url);
  }, []);

  useEffect(() => void readLink(note?.path), [note?.path, readLink]);

  useEffect(
    () =>
      startFollowing(
        () => noteRef.current?.path ?? null,
        (t) => ctxRef.current.say(t),
      ),
    [],
  );

  useEffect(() => {
    setSlot(root.current?.closest(".side-panel")?.querySelector(".nb-link-slot") ?? null);
  }, []);

  useEffect(
    () =>
      subscribeBackend("gnb-progress", (p) => {
        if (!activityList.hasActivity(ACTIVITY)) return;
        const fields = progressFields(p);
        if (fields) activityList.updateActivity(ACTIVITY, fields);
      }),
    [],
  );

  /** Runs one task of the panel; the others wait until it ends. */
  const run = useCallback(async (task: () => Promise<void>) => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setMenu(false);
    try {
      await task();
    } catch (error) {
      await handleError(ctxRef.current, error);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  }, []);

  const course = note ? courseOf(note.path) : null;
  const askMode = (m: Mode, requestText: string | null = null) => {
    const typed = words;
    setMode(null);
    setWords("");
    void run(() =>
      askInMode(ctxRef.current, { mode: m, words: m === "practice" ? "" : typed, requestText, look: noteLook, course }),
    );
  };

  // A request left by the note's context menu: taken when the panel opens and on every "tn:study-ask".
  const takeRequest = useCallback(() => {
    const request = takePending();
    if (!request) return;
    void (async () => {
      await waitForPane();
      const c = noteRef.current ? courseOf(noteRef.current.path) : null;
      await run(() =>
        askInMode(ctxRef.current, {
          mode: request.mode,
          words: "",
          requestText: request.text,
          look: noteLook,
          course: c,
        }),
      );
    })();
  }, [run]);
  useEffect(() => takeRequest(), [takeRequest]);
  useWindowEvent("tn:study-ask", takeRequest);

  const needsNote = (task: () => Promise<void>) => () => {
    if (!noteRef.current) return say(NO_NOTE);
    void run(task);
  };

  const openAudio = () => {
    if (!noteRef.current) return say(NO_NOTE);
    setMode(null);
    setMenu(false);
    void run(async () => {
      setAudio(await openOptions());
      setSheet("audio");
    });
  };

  const doLink = () =>
    void run(async () => {
      const both = await link(ctxRef.current, { sibling, also });
      if (both && sibling) setSibling({ ...sibling, linked: true });
      await readLink(noteRef.current?.path);
    });

  const siblingOffered = !!sibling && !sibling.linked;
  const linkButton =
    slot && note && course
      ? createPortal(
          linked ? (
            <button
              type="button"
              className="btn nb-link"
              title={`Linked: ${course}${sibling?.linked ? " + " + sibling.name : ""}. Click to go back to its Gemini notebook.`}
              onClick={() => void api.gnbOpenLinked(note.path).catch((e: unknown) => say(String(e)))}
            >
              {course}
              {sibling?.linked ? " + " + sibling.name : ""}
            </button>
          ) : (
            <button
              type="button"
              className="btn nb-link"
              title="Not linked yet. Open the right Gemini notebook, then click to link it to this course."
              onClick={doLink}
            >
              Link to {course}
            </button>
          ),
          slot,
        )
      : null;

  const chooseMode = (m: "explain" | "method") => setMode((cur) => (cur === m ? null : m));
  const menuItem = (label: string, title: string, act: () => void, disabled = false) => (
    <button type="button" role="menuitem" title={title} disabled={disabled} onClick={act}>
      {label}
    </button>
  );

  return (
    <div className="gnb-panel" ref={root}>
      {linkButton}
      <div className="gnb-row" role="toolbar" aria-label="AI notebook">
        <button
          type="button"
          className="btn"
          disabled={busy || !note}
          title="Send this note as a PDF to your Google notebook (the lecture pages on it are in it)"
          onClick={needsNote(() => addNotes(ctxRef.current))}
        >
          Add notes
        </button>
        <button
          type="button"
          className="btn"
          disabled={busy}
          title="Send a PDF you downloaded from Moodle"
          onClick={() => setSheet(sheet === "moodle" ? null : "moodle")}
        >
          Add source
        </button>
        <span className="gnb-sep" />
        <button
          type="button"
          className={mode === "explain" ? "btn on" : "btn"}
          aria-pressed={mode === "explain"}
          disabled={busy}
          title="Explain the selection from the course"
          onClick={() => chooseMode("explain")}
        >
          Explain
        </button>
        <button
          type="button"
          className={mode === "method" ? "btn on" : "btn"}
          aria-pressed={mode === "method"}
          disabled={busy}
          title="Learn the method behind the selection"
          onClick={() => chooseMode("method")}
        >
          Method
        </button>
        <button
          type="button"
          className={sheet === "audio" ? "btn on" : "btn"}
          aria-pressed={sheet === "audio"}
          disabled={busy}
          title="Start an Audio Overview"
          onClick={openAudio}
        >
          Listen
        </button>
        <button
          type="button"
          className="btn"
          title="Put the last answer on the page"
          onClick={() => void toNote(ctxRef.current).catch((e: unknown) => handleError(ctxRef.current, e))}
        >
          To note
        </button>
        <div className="gnb-more">
          <button
            type="button"
            className="btn"
            ref={moreBtn}
            aria-haspopup="menu"
            aria-expanded={menu}
            onClick={() => setMenu(!menu)}
          >
            More
          </button>
          {menu ? (
            <div
              className="gnb-menu"
              role="menu"
              onKeyDown={(e) => {
                if (e.key !== "Escape") return;
                setMenu(false);
                moreBtn.current?.focus();
              }}
            >
              {menuItem(
                "Add course",
                "Send every note in this notebook, newest first, up to 50",
                needsNote(() => addCourse(ctxRef.current, { sibling, also })),
                busy || !note,
              )}
              {menuItem("Practice", "A similar problem to solve by hand", () => askMode("practice"), busy)}
              {menuItem(
                "Show source",
                "Open the PDF the last citation points at, in this note",
                () => void run(() => showSource(ctxRef.current)),
                busy,
              )}
              {menuItem(
                "Cards",
                "Eight cards from the notebook's sources",
                () =>
                  void run(async () => {
                    setCards(await makeCards());
                    setSheet("cards");
                  }),
                busy,
              )}
              {menuItem(
                "Save method",
                "Append the last answer to a Methods note in this notebook",
                needsNote(() => saveMethod(ctxRef.current, words, () => noteRef.current?.path ?? null)),
                busy || !note,
              )}
              {menuItem("Link", "Remember the Gemini notebook that is open, for this course", doLink, busy || !note)}
              {siblingOffered ? (
                <label title="Also link the other notebook of this course to the same Gemini notebook">
                  <input type="checkbox" checked={also} onChange={(e) => setAlso(e.target.checked)} /> also{" "}
                  {sibling.name}
                </label>
              ) : null}
              {language.list.length > 1
                ? menuItem(`Language: ${language.current ?? ""}`, "Answer language", () => {
                    nextLanguage();
                    setLanguage(answerLanguages());
                  })
                : null}
            </div>
          ) : null}
        </div>
      </div>
      {mode ? (
        <input
          className="gnb-words"
          autoFocus
          value={words}
          placeholder={mode === "explain" ? "What's unclear? (optional)" : "Which method? (optional)"}
          onChange={(e) => setWords(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") askMode(mode);
            else if (e.key === "Escape") setMode(null);
          }}
        />
      ) : null}
      {sheet === "moodle" ? <MoodleSheet ctx={ctx} busy={busy} run={run} onClose={() => setSheet(null)} /> : null}
      {sheet === "audio" && audio ? (
        <AudioSheet
          data={audio}
          busy={busy}
          onError={(e) => void handleError(ctxRef.current, e)}
          onMake={(focusWords) =>
            void run(async () => {
              await make(ctxRef.current, {
                words: focusWords,
                looked: () => lookedForAudio(),
                language: answerLanguages().current,
                optionsRead: audio.groups !== null,
              });
              setSheet(null);
            })
          }
          onChoose={(title) =>
            void run(async () => {
              await alreadyMade(ctxRef.current, title);
              setSheet(null);
            })
          }
          onClose={() => setSheet(null)}
        />
      ) : null}
      {sheet === "cards" && cards ? (
        <CardsDialog cards={cards} openNote={() => noteRef.current?.path ?? null} onClose={() => setSheet(null)} />
      ) : null}
    </div>
  );
}

async function lookedForAudio(): Promise<string> {
  return noteLook.selection() || (await noteLook.area().catch(() => ""));
}
