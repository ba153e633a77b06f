// The note session of the notebook screen: which notebook and note are open,
// opening on mount, loading and switching notes (with the run memory and the
// per-note cameras), the note's edit history, saving through `NoteSaver`, git
// sync's reloads and the frame's save hooks. The screen component only lays
// out what this answers; the PDF preview's state lives here because every
// load leaves the preview.

import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from "react";
import { api, type NotebookUiState, type NotebookView, type NotePayload, type NoteSummary } from "../app/api";
import type { ConfirmState } from "../app/dialogs/ConfirmDialog";
import type { NotebookShellProps } from "../app/screens";
import { useBackendEvent } from "../app/useEvent";
import { sendWindowEvent } from "../app/windowEvents";
import { errorText } from "../common/errors";
import { startCamera, type Camera } from "../editor/camera";
import type { LiveCamera } from "../editor/editorTypes";
import { objectBounds, type Heights } from "../editor/geometry/bounds";
import { EditHistory } from "../editor/history";
import { objectsOf, type Json, type JsonObject } from "../editor/model";
import { cameraFor, cameraToSend, CAMERA_SAVE_EVERY_MS, noteKey, noteToOpen, remember } from "./cameras";
import { sortKeyOf, sortNotes } from "./noteList";
import type { PreviewState } from "./PdfPreview";
import { noteOpenFailedText } from "./openFailure";
import { NoteSaver, type LeaveChoice } from "./saving";
import { onSessionEnd } from "../app/sessionEnd";
import { savedCardsWith } from "../ask/savedCards";
import { registerOpenNoteQuizStore, storeForNote } from "../study/quizStore";

export const DEFAULT_LIST_WIDTH = 224;

export type ConfirmOnce = (state: Omit<ConfirmState, "onOk" | "onAlt">) => Promise<"ok" | "alt" | null>;

export function withUiDefaults(ui: NotebookUiState | null | undefined): NotebookUiState {
  const next: NotebookUiState = { ...(ui ?? {}) };
  next.sort = sortKeyOf(next.sort);
  if (!next.sidebar_width) next.sidebar_width = DEFAULT_LIST_WIDTH;
  next.sidebar_collapsed = next.sidebar_collapsed === true;
  return next;
}

export interface NoteSessionDeps {
  props: NotebookShellProps;
  toast(text: string): void;
  confirm: ConfirmOnce;
  /** A notebook opened with the frame's "export all" request, with its notes in list order. */
  exportAll(sorted: NoteSummary[]): void;
  /** A note made with "New note" is open: the title row takes the caret. */
  created(): void;
}

export function useNoteSession(deps: NoteSessionDeps) {
  const { mode, path } = deps.props;
  const notebookMode = mode === "notebook";
  const propsRef = useRef(deps.props);
  propsRef.current = deps.props;
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const toast = useCallback((text: string) => depsRef.current.toast(text), []);
  const confirm: ConfirmOnce = useCallback((state) => depsRef.current.confirm(state), []);
  const alive = useRef(true);

  const [notebook, setNotebook] = useState<NotebookView | null>(null);
  const [ui, setUiState] = useState<NotebookUiState>(() => withUiDefaults(null));
  const uiRef = useRef(ui);
  const [note, setNoteState] = useState<NotePayload | null>(null);
  const noteRef = useRef<NotePayload | null>(null);
  const [loadCount, setLoadCount] = useState(0);
  const [initialCam, setInitialCam] = useState<Camera | undefined>(undefined);
  const [titleText, setTitleText] = useState("");
  const [loading, setLoading] = useState(true);
  const [preview, setPreview] = useState<PreviewState | null>(null);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const liveCam = useRef<LiveCamera | null>(null);
  const heights = useRef<Heights>(new Map());
  const loadedAt = useRef(0);
  const openCam = useRef<Camera | null>(null);
  const lastCamSent = useRef<string | null>(null);

  const setUi = useCallback((next: NotebookUiState) => {
    uiRef.current = next;
    setUiState(next);
  }, []);

  /** Sets the notebook's UI state and keeps it in the notebook. */
  const writeUi = useCallback(
    (patch: Partial<NotebookUiState>) => {
      const next = { ...uiRef.current, ...patch };
      setUi(next);
      if (propsRef.current.mode === "notebook") api.setNotebookUi(propsRef.current.path, next).catch(() => undefined);
    },
    [setUi],
  );

  const setNote = useCallback((next: NotePayload | null) => {
    noteRef.current = next;
    setNoteState(next);
  }, []);

  const updateNote = useCallback(
    (fn: (n: NotePayload) => NotePayload) => {
      const cur = noteRef.current;
      if (cur) setNote(fn(cur));
    },
    [setNote],
  );

  const refreshList = useCallback(async () => {
    if (propsRef.current.mode !== "notebook") return;
    try {
      const nb = await api.openNotebook(propsRef.current.path);
      if (alive.current) setNotebook(nb);
    } catch (error) {
      toast(errorText(error));
    }
  }, [toast]);

  const saver = useMemo(
    () =>
      new NoteSaver(
        {
          saveNote: (p) => api.saveNote(p),
          writeRecovery: (path, p) => api.writeRecovery(path, p),
          clearRecovery: (path) => api.clearRecovery(path),
        },
        {
          note: () => noteRef.current,
          update: (fn) => updateNote(fn),
          autosave: () => propsRef.current.settings.autosave !== false,
          toast: (text) => toast(text),
          askLeave: async (): Promise<LeaveChoice> => {
            const choice = await confirm({
              title: "Unsaved changes",
              message: "This note has unsaved changes.",
              okLabel: "Save",
              altLabel: "Discard",
            });
            return choice === "ok" ? "save" : choice === "alt" ? "discard" : "cancel";
          },
          saved: (answer) => {
            setNotebook((nb) =>
              nb
                ? {
                    ...nb,
                    notes: nb.notes.map((n) =>
                      n.path === answer.path ? { ...n, created: answer.created, modified: answer.modified } : n,
                    ),
                  }
                : nb,
            );
            // The version found on disk was kept as a note of its own.
            if (answer.changed_on_disk_copy) void refreshList();
          },
          changed: () => redraw(),
        },
      ),
    [toast, updateNote, confirm, refreshList],
  );

  const history = useMemo(
    () =>
      new EditHistory(
        {
          current: () => noteRef.current?.doc ?? null,
          restore: (doc: JsonObject) => {
            updateNote((n) => ({ ...n, doc }));
            saver.changed();
          },
        },
        () => performance.now(),
      ),
    [saver, updateNote],
  );
  const snapshot = useCallback((label: string, ms?: number) => history.checkpoint(label, ms), [history]);

  /** An accepted change of the open note (editor updates, insertions). */
  const changeNote = useCallback(
    (fn: (n: NotePayload) => NotePayload) => {
      const cur = noteRef.current;
      if (!cur || cur.read_only || history.isRestoring) return;
      const next = fn(cur);
      if (next === cur) return;
      setNote(next);
      saver.changed();
    },
    [history, saver, setNote],
  );

  // ---- cameras ---------------------------------------------------------------

  const currentCam = useCallback((): Camera | null => {
    const live = liveCam.current;
    if (live) return { x: live.x, y: live.y, z: live.z };
    return openCam.current;
  }, []);

  const storeCamera = useCallback(() => {
    const nb = propsRef.current.mode === "notebook" ? propsRef.current.path : null;
    const cur = noteRef.current;
    const decided = cameraToSend(
      { notebook: nb, notePath: cur?.path ?? null, cam: currentCam(), loadedAt: loadedAt.current, now: Date.now() },
      lastCamSent.current,
    );
    if (!decided || !nb) return;
    lastCamSent.current = decided.signature;
    const next = {
      ...uiRef.current,
      last_note: decided.key,
      cams: { ...(uiRef.current.cams ?? {}), [decided.key]: decided.cam },
    };
    setUi(next);
    api.setNotebookView(nb, decided.key, decided.cam).catch(() => undefined);
  }, [currentCam, setUi]);

  const rememberCurrent = useCallback(() => {
    if (propsRef.current.mode !== "notebook") return;
    const cur = noteRef.current;
    remember(propsRef.current.path, cur?.path ?? null, cur ? currentCam() : null);
  }, [currentCam]);

  useEffect(() => {
    if (!notebookMode) return;
    const timer = setInterval(storeCamera, CAMERA_SAVE_EVERY_MS);
    window.addEventListener("pagehide", storeCamera);
    return () => {
      clearInterval(timer);
      window.removeEventListener("pagehide", storeCamera);
    };
  }, [notebookMode, storeCamera]);

  /** The canvas starts again at `cam` (leaving the preview). */
  const showCanvasAt = useCallback((cam: Camera) => {
    openCam.current = cam;
    liveCam.current = null;
    setInitialCam(cam);
    setLoadCount((n) => n + 1);
  }, []);

  // ---- loading ---------------------------------------------------------------

  /** Loads a note (or shows none) and resets everything that belongs to the previous one. */
  const loadNote = useCallback(
    async (notePath: string | null, cam: Camera | null): Promise<boolean> => {
      if (!notePath) {
        setNote(null);
        saver.loaded();
        history.clear();
        setPreview(null);
        if (propsRef.current.mode === "notebook") remember(propsRef.current.path, null, null);
        return true;
      }
      let loaded: NotePayload;
      try {
        loaded = await api.loadNote(notePath);
      } catch (error) {
        toast(noteOpenFailedText(notePath, error));
        return false;
      }
      if (!alive.current) return false;
      history.clear();
      heights.current = new Map();
      liveCam.current = null;
      const start = cam ?? startCamera(objectsOf(loaded).map((o) => objectBounds(o)));
      openCam.current = start;
      loadedAt.current = Date.now();
      setInitialCam(cam ?? undefined);
      setNote(loaded);
      saver.loaded();
      setTitleText(loaded.display_title);
      setPreview(null);
      setLoadCount((n) => n + 1);
      const canvas = loaded.doc.canvas as { quickCards?: unknown } | undefined;
      propsRef.current.onQuickCardsLoaded(loaded.path, Array.isArray(canvas?.quickCards) ? canvas.quickCards : []);
      if (propsRef.current.mode === "notebook") remember(propsRef.current.path, loaded.path, start);
      return true;
    },
    [history, saver, setNote, toast],
  );

  /** Loads a note of this notebook with the camera it is remembered with. */
  const loadKept = useCallback(
    (notePath: string | null) =>
      loadNote(notePath, notePath ? cameraFor(propsRef.current.path, notePath, uiRef.current) : null),
    [loadNote],
  );

  const sortedNotes = useMemo(() => sortNotes(notebook?.notes ?? [], ui.sort ?? "name"), [notebook, ui.sort]);
  const sortedRef = useRef(sortedNotes);
  sortedRef.current = sortedNotes;

  // Opening: on mount (a new path mounts a new shell).
  useEffect(() => {
    alive.current = true;
    let cancelled = false;
    (async () => {
      if (mode === "standalone") {
        await loadNote(path, null);
        setLoading(false);
        return;
      }
      let nb: NotebookView;
      let nbUi: NotebookUiState;
      try {
        [nb, nbUi] = await Promise.all([
          api.openNotebook(path),
          api.getNotebookUi(path).catch(() => ({}) as NotebookUiState),
        ]);
      } catch (error) {
        if (!cancelled) {
          toast(errorText(error));
          setLoading(false);
        }
        return;
      }
      if (cancelled) return;
      const uiState = withUiDefaults(nbUi);
      const settings = propsRef.current.settings;
      if (!uiState.last_export_dir && settings.last_export_dir) uiState.last_export_dir = settings.last_export_dir;
      setUi(uiState);
      setNotebook(nb);
      setLoading(false);
      const sorted = sortNotes(nb.notes, uiState.sort ?? "name");
      const { note: target, cam } = noteToOpen(path, sorted, uiState, propsRef.current.activeNotePath);
      const ok = await loadNote(target?.path ?? null, cam);
      if (ok && target && !cancelled) propsRef.current.onNoteOpened(target.path);
      if (propsRef.current.initialExport && !cancelled) depsRef.current.exportAll(sorted);
    })();
    return () => {
      cancelled = true;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- runs once: a shell is mounted per mode and path
  }, []);

  // Leaving the shell: timers, camera, git sync and the run memory.
  useEffect(() => {
    alive.current = true;
    saver.revive();
    return () => {
      alive.current = false;
      storeCamera();
      rememberCurrent();
      saver.dispose();
    };
  }, [saver, storeCamera, rememberCurrent]);

  // Git sync hears which note is open.
  const openPath = note?.path ?? null;
  useEffect(() => {
    if (!openPath) return;
    api.gitSyncNoteOpened(openPath).catch(() => undefined);
    return () => {
      api.gitSyncNoteClosed(openPath).catch(() => undefined);
    };
  }, [openPath]);

  // The frame hears which note the canvas shows, once its editor is in place.
  useEffect(() => {
    sendWindowEvent("tn:note-shown", { path: openPath });
  }, [openPath, loadCount]);
  useEffect(() => () => sendWindowEvent("tn:note-shown", { path: null }), []);

  useBackendEvent("git-sync-changed", (paths) => {
    if (!Array.isArray(paths)) return;
    if (propsRef.current.mode === "notebook" && paths.some((p) => p.startsWith(propsRef.current.path + "/")))
      void refreshList();
    const cur = noteRef.current;
    if (cur && paths.includes(cur.path) && !saver.dirty) void loadNote(cur.path, currentCam());
  });

  // ---- opening other notes ---------------------------------------------------

  const openNote = useCallback(
    (notePath: string, byUser = true) =>
      saver.guard(() => {
        rememberCurrent();
        const nb = propsRef.current.path;
        void loadNote(
          notePath,
          propsRef.current.mode === "notebook" ? cameraFor(nb, notePath, uiRef.current) : null,
        ).then((ok) => {
          if (!ok || propsRef.current.mode !== "notebook") return;
          if (byUser) {
            const next = { ...uiRef.current, last_note: noteKey(notePath) };
            setUi(next);
            api.setNotebookUi(nb, next).catch(() => undefined);
            propsRef.current.onNoteUserOpen(notePath);
          }
        });
      }),
    [saver, rememberCurrent, loadNote, setUi],
  );

  // History navigation of the frame names a note to show.
  const firstShown = useRef(false);
  const wanted = deps.props.activeNotePath;
  const hasNote = note !== null;
  useEffect(() => {
    if (!firstShown.current) {
      if (hasNote) firstShown.current = true;
      return;
    }
    if (!wanted || wanted === noteRef.current?.path || !notebookMode) return;
    void saver.guard(async () => {
      // A note made elsewhere (the study desk's summary) is not listed yet.
      if (!sortedRef.current.some((n) => n.path === wanted)) await refreshList();
      void loadKept(wanted);
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new wanted note moves the shell, not a load
  }, [wanted]);

  const newNote = useCallback(() => {
    if (propsRef.current.mode !== "notebook") return;
    void saver.guard(async () => {
      rememberCurrent();
      try {
        const created = await api.createNote(propsRef.current.path);
        await refreshList();
        const ok = await loadNote(created.path, null);
        if (!ok) return;
        propsRef.current.onNoteUserOpen(created.path);
        depsRef.current.created();
      } catch (error) {
        toast(errorText(error));
      }
    });
  }, [saver, rememberCurrent, refreshList, loadNote, toast]);

  // The study screens read and write the open note's quizzes through this store.
  useEffect(() => {
    registerOpenNoteQuizStore(note ? storeForNote(note, changeNote) : null);
  }, [note, changeNote]);
  useEffect(() => () => registerOpenNoteQuizStore(null), []);

  // ---- the frame's hooks into saving ---------------------------------------------

  const { onRegisterSave, onRegisterQuickPersist } = deps.props;
  useEffect(() => onSessionEnd((limitMs) => saver.secure(limitMs)), [saver]);
  useEffect(() => {
    onRegisterSave(() => saver.flush());
    // A card's record goes into the note it is keyed to, and only while that
    // note is open; the other saved records stay as the note holds them.
    onRegisterQuickPersist((id, record) => {
      const open = noteRef.current;
      if (!open || (record && (record.area as { key?: unknown } | null)?.key !== open.path)) return;
      const list = savedCardsWith((open.doc.canvas as JsonObject | undefined)?.quickCards, id, record);
      if (!list) return;
      changeNote((n) => {
        const canvas = { ...((n.doc.canvas ?? {}) as JsonObject) };
        if (list.length === 0) delete canvas.quickCards;
        else canvas.quickCards = list as Json;
        return { ...n, doc: { ...n.doc, canvas: canvas as Json } };
      });
    });
    return () => {
      onRegisterSave(null);
      onRegisterQuickPersist(null);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- registered once for the life of the shell
  }, [saver]);

  return {
    notebook,
    setNotebook,
    ui,
    uiRef,
    setUi,
    writeUi,
    note,
    noteRef,
    updateNote,
    changeNote,
    loadCount,
    initialCam,
    titleText,
    setTitleText,
    loading,
    preview,
    setPreview,
    saver,
    history,
    snapshot,
    liveCam,
    heights,
    currentCam,
    showCanvasAt,
    refreshList,
    loadNote,
    loadKept,
    openNote,
    newNote,
    sortedNotes,
    sortedRef,
  };
}

export type NoteSession = ReturnType<typeof useNoteSession>;
