// The notebook screen: one notebook folder with its note list and the open
// note, or one note on its own. It opens and switches notes (with the run
// memory and per-note cameras), holds the note being edited with its edit
// history, saves it through `NoteSaver`, and lays out the header, the title
// row, the canvas or the PDF preview, and the find bar.

import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from "react";
import { api, type NotebookUiState, type NotebookView, type NotePayload, type NoteSummary } from "../app/api";
import { invoke } from "../app/bridge";
import { ConfirmDialog, type ConfirmState } from "../app/dialogs/ConfirmDialog";
import type { NotebookShellProps } from "../app/screens";
import { strings } from "../app/strings";
import { useBackendEvent } from "../app/useEvent";
import { CanvasEditor } from "../editor/CanvasEditor";
import { startCamera, type Camera } from "../editor/camera";
import type { EditorHandle, LiveCamera } from "../editor/editorTypes";
import { objectBounds, type Heights } from "../editor/geometry/bounds";
import { EditHistory } from "../editor/history";
import { objectsOf, type Json, type JsonObject } from "../editor/model";
import { useEditorMenu } from "../editor/useEditorMenu";
import { useNotebookMedia } from "./media";
import { Ribbon, RibbonTabs, useRibbonState, useToolWheel } from "./ribbon";
import { cameraFor, cameraToSend, CAMERA_SAVE_EVERY_MS, noteKey, noteToOpen, remember } from "./cameras";
import { notebookExportName, useShellExport } from "./exportWiring";
import { FindBar } from "./FindBar";
import { useNoteFiles } from "./noteFiles";
import { usePreview } from "./usePreview";
import { useShellInput } from "./shellInput";
import { useWindowRequests } from "./windowRequests";
import { NoteList } from "./NoteList";
import { sortKeyOf, sortNotes, type SortKey } from "./noteList";
import { PdfPreview, type PreviewState } from "./PdfPreview";
import type { PreviewPage } from "./preview";
import { NoteSaver, type LeaveChoice } from "./saving";
import { useSaverWiring } from "./useSaverWiring";
import { TitleRow } from "./TitleRow";
import { AutohidePicker } from "./AutohidePicker";
import { modeSettings } from "./autohide";
import { useAutoHide } from "./useAutoHide";
import { NotebookHeader } from "./NotebookHeader";
import "./notebook.css";

const DEFAULT_LIST_WIDTH = 224;

function errorText(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}

function parentFolder(path: string): string {
  const i = path.lastIndexOf("/");
  return i > 0 ? path.slice(0, i) : path;
}

function withUiDefaults(ui: NotebookUiState | null | undefined): NotebookUiState {
  const next: NotebookUiState = { ...(ui ?? {}) };
  next.sort = sortKeyOf(next.sort);
  if (!next.sidebar_width) next.sidebar_width = DEFAULT_LIST_WIDTH;
  next.sidebar_collapsed = next.sidebar_collapsed === true;
  return next;
}

export function NotebookShell(props: NotebookShellProps) {
  const { mode, path, settings } = props;
  const notebookMode = mode === "notebook";
  const propsRef = useRef(props);
  propsRef.current = props;
  const toast = useCallback((text: string) => propsRef.current.onToast(text), []);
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
  const [confirm, setConfirm] = useState<ConfirmState | null>(null);
  const [findOpen, setFindOpen] = useState(!!props.initialFind);
  const [findQuery, setFindQuery] = useState(props.initialFind ?? "");
  const [findFocus, setFindFocus] = useState(0);
  const [preview, setPreview] = useState<PreviewState | null>(null);
  const [renameRequest, setRenameRequest] = useState<{ path: string; n: number } | null>(null);
  const [selectRequest, setSelectRequest] = useState(0);
  const [selection, setSelection] = useState<readonly string[]>([]);
  const [marked, setMarked] = useState<string | null>(null);
  const [moodleSuggested, setMoodleSuggested] = useState(false);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const liveCam = useRef<LiveCamera | null>(null);
  const view = useRef<EditorHandle | null>(null);
  const heights = useRef<Heights>(new Map());
  const canvasArea = useRef<HTMLDivElement>(null);
  const titleInput = useRef<HTMLInputElement>(null);
  const loadedAt = useRef(0);
  const openCam = useRef<Camera | null>(null);
  const lastCamSent = useRef<string | null>(null);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const ribbon = useRibbonState(settings.theme);
  const ribbonRef = useRef(ribbon);
  ribbonRef.current = ribbon;
  const [showMenu, editorMenu] = useEditorMenu();

  const setUi = useCallback((next: NotebookUiState) => {
    uiRef.current = next;
    setUiState(next);
  }, []);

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

  const confirmOnce = useCallback(
    (state: Omit<ConfirmState, "onOk" | "onAlt">) =>
      new Promise<"ok" | "alt" | null>((resolve) => {
        let done = false;
        const finish = (v: "ok" | "alt" | null) => {
          if (done) return;
          done = true;
          resolve(v);
        };
        setConfirm({ ...state, onOk: () => finish("ok"), onAlt: state.altLabel ? () => finish("alt") : undefined });
        closeConfirm.current = () => finish(null);
      }),
    [],
  );
  const closeConfirm = useRef<() => void>(() => undefined);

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
          autosave: () => settingsRef.current.autosave !== false,
          toast: (text) => toast(text),
          askLeave: async (): Promise<LeaveChoice> => {
            const choice = await confirmOnce({
              title: "Unsaved changes",
              message: "This note has unsaved changes.",
              okLabel: "Save",
              altLabel: "Discard",
            });
            return choice === "ok" ? "save" : choice === "alt" ? "discard" : "cancel";
          },
          saved: (answer) =>
            setNotebook((nb) =>
              nb
                ? {
                    ...nb,
                    notes: nb.notes.map((n) =>
                      n.path === answer.path ? { ...n, created: answer.created, modified: answer.modified } : n,
                    ),
                  }
                : nb,
            ),
          changed: () => redraw(),
        },
      ),
    [toast, updateNote, confirmOnce],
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

  // ---- loading ---------------------------------------------------------------

  const refreshList = useCallback(async () => {
    if (propsRef.current.mode !== "notebook") return;
    try {
      const nb = await api.openNotebook(propsRef.current.path);
      if (alive.current) setNotebook(nb);
    } catch (error) {
      toast(errorText(error));
    }
  }, [toast]);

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
        toast(errorText(error));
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
      if (!uiState.last_export_dir && settingsRef.current.last_export_dir)
        uiState.last_export_dir = settingsRef.current.last_export_dir;
      setUi(uiState);
      setNotebook(nb);
      setLoading(false);
      const sorted = sortNotes(nb.notes, uiState.sort ?? "name");
      const { note: target, cam } = noteToOpen(path, sorted, uiState, propsRef.current.activeNotePath);
      const ok = await loadNote(target?.path ?? null, cam);
      if (ok && target && !cancelled) propsRef.current.onNoteOpened(target.path);
      if (propsRef.current.initialExport && !cancelled) exportAllRef.current(sorted);
    })();
    return () => {
      cancelled = true;
    };
    // Mounted per path: mode and path never change for one shell.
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

  // Without a Moodle setting, the button shows when the folder looks like a course.
  useEffect(() => {
    if (!notebookMode || typeof settings.moodle_enabled === "boolean") return;
    let stored: string | null = null;
    try {
      stored = window.localStorage.getItem("tessarine-moodle");
    } catch {
      stored = null;
    }
    if (stored === "1") {
      setMoodleSuggested(true);
      return;
    }
    invoke<boolean>("moodle_suggest", { path }).then(
      (yes) => alive.current && setMoodleSuggested(yes === true),
      () => undefined,
    );
  }, [notebookMode, path, settings.moodle_enabled]);

  // Git sync hears which note is open.
  const openPath = note?.path ?? null;
  useEffect(() => {
    if (!openPath) return;
    api.gitSyncNoteOpened(openPath).catch(() => undefined);
    return () => {
      api.gitSyncNoteClosed(openPath).catch(() => undefined);
    };
  }, [openPath]);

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
  useEffect(() => {
    const wanted = props.activeNotePath;
    if (!firstShown.current) {
      if (note) firstShown.current = true;
      return;
    }
    if (!wanted || wanted === noteRef.current?.path || !notebookMode) return;
    void saver.guard(() => {
      void loadNote(wanted, cameraFor(propsRef.current.path, wanted, uiRef.current));
    });
  }, [props.activeNotePath]);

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
        autoHide.force("title");
        if (settingsRef.current.title_collapsed) {
          const next = { ...settingsRef.current, title_collapsed: false };
          propsRef.current.onSettings(next);
          api.saveSettings(next).catch(() => undefined);
        }
        setTimeout(() => titleInput.current?.focus(), 60);
      } catch (error) {
        toast(errorText(error));
      }
    });
  }, [saver, rememberCurrent, refreshList, loadNote, toast]);

  // ---- rename and delete -----------------------------------------------------

  const { renameNote, deleteNote, commitTitle, addToday } = useNoteFiles({
    current: () => noteRef.current,
    updateNote,
    setNotebook,
    saver,
    refreshList,
    loadNote: (p) => loadNote(p, p ? cameraFor(propsRef.current.path, p, uiRef.current) : null),
    toast,
    confirm: confirmOnce,
    sorted: () => sortedRef.current,
    settings: () => settingsRef.current,
    onSettings: (next) => propsRef.current.onSettings(next),
    setTitleText,
    titleInput,
  });

  // ---- saving wiring ---------------------------------------------------------

  useEffect(() => {
    props.onRegisterSave(() => saver.flush());
    props.onRegisterQuickPersist((cards) => {
      changeNote((n) => {
        const canvas = { ...((n.doc.canvas ?? {}) as JsonObject) };
        if (cards.length === 0) delete canvas.quickCards;
        else canvas.quickCards = cards as unknown as Json;
        return { ...n, doc: { ...n.doc, canvas: canvas as Json } };
      });
    });
    return () => {
      props.onRegisterSave(null);
      props.onRegisterQuickPersist(null);
    };
    // Registered once for the life of the shell.
  }, [saver]);

  const autosaveOn = settings.autosave !== false;
  useSaverWiring(saver, autosaveOn, () => noteRef.current !== null);

  const explicitSave = useCallback(() => void saver.saveNow(), [saver]);
  const findRoot = useCallback(() => canvasArea.current, []);
  const revealRect = useCallback(
    (r: { left: number; top: number; right: number; bottom: number }) => view.current?.reveal(r),
    [],
  );

  // ---- media and ribbon ------------------------------------------------------

  const media = useNotebookMedia({
    target: {
      note: () => noteRef.current,
      update: (fn) => changeNote(fn),
      snapshot,
      view: () => view.current,
      heights: () => heights.current,
      toast,
    },
    readOnly: note?.read_only === true,
    dirty: () => saver.dirty,
    runSave: () => void saver.run(),
    canvasRef: canvasArea,
  });

  // ---- export ----------------------------------------------------------------

  const exporter = useShellExport({
    toast,
    confirm: (title, message, okLabel, altLabel) => confirmOnce({ title, message, okLabel, altLabel }),
    saveOpenNoteIfAmong: async (paths) => {
      const cur = noteRef.current;
      if (cur && saver.dirty && paths.includes(cur.path)) await saver.saveNow();
    },
    rememberExportFolder: (folder) => {
      const next = { ...uiRef.current, last_export_dir: folder };
      setUi(next);
      if (propsRef.current.mode === "notebook") api.setNotebookUi(propsRef.current.path, next).catch(() => undefined);
      if (settingsRef.current.last_export_dir !== folder) {
        const s = { ...settingsRef.current, last_export_dir: folder };
        propsRef.current.onSettings(s);
        api.saveSettings(s).catch(() => undefined);
      }
    },
    exportFolder: ui.last_export_dir ?? settings.last_export_dir ?? "",
    notebookName: notebookExportName(notebook?.name ?? ""),
    defaults: settings.export_defaults,
    displayTitle: (p) => sortedRef.current.find((n) => n.path === p)?.display_title || undefined,
  });
  const openExport = exporter.open;
  const exportAllRef = useRef<(sorted: NoteSummary[]) => void>(() => undefined);
  exportAllRef.current = (sorted) => {
    if (sorted.length === 0) toast("This notebook has no notes to export.");
    else openExport(sorted.map((n) => n.path));
  };

  // ---- PDF preview -----------------------------------------------------------

  const previewCtl = usePreview({
    note,
    current: () => noteRef.current,
    preview,
    setPreview,
    saver,
    toast,
    camera: currentCam,
    canvasSize: () =>
      canvasArea.current ? { w: canvasArea.current.clientWidth, h: canvasArea.current.clientHeight } : null,
    heights: () => heights.current,
    snapshot,
    changeNote,
    showCanvasAt: (cam) => {
      openCam.current = cam;
      liveCam.current = null;
      setInitialCam(cam);
      setLoadCount((n) => n + 1);
    },
  });
  const previewOpen = preview !== null;
  const { sheet, orientation } = previewCtl;

  // ---- window requests -------------------------------------------------------

  useWindowRequests({ note: () => noteRef.current, view: () => view.current, snapshot, changeNote });

  const importMarkdown = useCallback(async () => {
    try {
      const picked = await invoke<string | string[] | null>("plugin:dialog|open", {
        multiple: false,
        directory: false,
        filters: [{ name: "Markdown", extensions: ["md"] }],
        title: strings.importMarkdownTitle,
      });
      const src = Array.isArray(picked) ? picked[0] : picked;
      if (!src) return;
      const dest =
        propsRef.current.mode === "notebook"
          ? propsRef.current.path
          : parentFolder(noteRef.current?.path ?? propsRef.current.path);
      const result = await api.importMarkdown(src, dest);
      await saver.guard(async () => {
        await refreshList();
        await loadNote(result.path, null);
        toast(result.warnings.length ? "Imported. " + result.warnings.join(" ") : "Imported");
      });
    } catch (error) {
      toast(errorText(error));
    }
  }, [saver, refreshList, loadNote, toast]);

  // ---- keys and extra mouse buttons --------------------------------------------

  const actions = useRef<Record<string, () => void>>({});
  actions.current = {
    save: explicitSave,
    undo: () => history.undo(),
    redo: () => history.redo(),
    find: () => {
      setFindOpen(true);
      setFindFocus((n) => n + 1);
    },
    newNote,
    // "math" (Ctrl+M) belongs to the Edit row, which inserts at the caret.
    rename: () => {
      const cur = noteRef.current;
      if (cur && propsRef.current.mode === "notebook")
        setRenameRequest((r) => ({ path: cur.path, n: (r?.n ?? 0) + 1 }));
    },
    "width.down": () => ribbon.stepWidth(-1),
    "width.up": () => ribbon.stepWidth(1),
    "eraser.mode": () =>
      ribbon.setPrefs({ ...ribbon.prefs, eraserMode: ribbon.prefs.eraserMode === "area" ? "shape" : "area" }),
  };

  useShellInput(
    actions,
    (tool) => ribbonRef.current.chooseTool(tool),
    () => noteRef.current !== null,
  );

  // ---- auto-hiding of the title row and the list ---------------------------------

  const autoHide = useAutoHide(settings, () => {
    const cur = noteRef.current;
    if (!cur) return null;
    return {
      bounds: objectsOf(cur).map((o) => objectBounds(o, heights.current)),
      listWidth: uiRef.current.sidebar_width ?? DEFAULT_LIST_WIDTH,
    };
  });

  // ---- layout ----------------------------------------------------------------

  const tMode = autoHide.titleMode;
  const lMode = autoHide.listMode;
  const listShown = notebookMode && !ui.sidebar_collapsed && !(note && autoHide.listHidden);
  const titleShown = !!note && settings.title_collapsed !== true && !(autoHide.titleHidden && !preview);

  const writeUi = useCallback(
    (patch: Partial<NotebookUiState>) => {
      const next = { ...uiRef.current, ...patch };
      setUi(next);
      if (propsRef.current.mode === "notebook") api.setNotebookUi(propsRef.current.path, next).catch(() => undefined);
    },
    [setUi],
  );

  const setSettings = useCallback(
    (patch: Partial<typeof settings>) => {
      const next = { ...settingsRef.current, ...patch };
      propsRef.current.onSettings(next);
      api.saveSettings(next).catch((error: unknown) => toast(errorText(error)));
    },
    [toast],
  );

  const editorProps = ribbon.editorProps;
  const paper = ((note?.doc.canvas as JsonObject | undefined)?.paper as string | undefined) ?? "dots";

  const renderEditor = (page: PreviewPage | null, locked?: Camera) =>
    note ? (
      <CanvasEditor
        key={page ? `preview-${note.path}` : `${note.path}#${loadCount}`}
        note={note}
        onUpdate={changeNote}
        snapshot={snapshot}
        {...editorProps}
        paper={page ? "blank" : paper}
        lockedView={locked}
        initialCam={page ? undefined : initialCam}
        liveCamRef={page ? undefined : liveCam}
        onLiveCam={page ? undefined : autoHide.onLiveCam}
        viewRef={view}
        heightsRef={heights}
        findQuery={findOpen ? findQuery : undefined}
        onToast={toast}
        onToolChord={page ? undefined : wheel.onToolChord}
        onSelectionChange={(ids) => {
          setSelection(ids);
          const one = ids.length === 1 ? objectsOf(note).find((o) => o.id === ids[0]) : undefined;
          setMarked(one && one.type === "text" ? one.id : null);
        }}
        highlightedTextId={marked}
        onTextEditStart={() => setMarked(null)}
        onPasteFiles={media.pasteFiles}
        dragGhost={media.dragGhost}
        showMenu={media.wrapMenu(showMenu)}
        media={{
          clipboardImage: () => invoke("clipboard_image"),
          put: (bytes, ext) => invoke("media_put", bytes, { headers: { "x-ext": ext } }),
        }}
      />
    ) : null;

  const ribbonProps = {
    state: ribbon,
    mode,
    note,
    readOnly: note?.read_only === true,
    dirty: saver.dirty,
    hasNotes: (notebook?.notes.length ?? 0) > 0,
    settings,
    onSettings: props.onSettings,
    selection,
    update: changeNote,
    snapshot,
    view: () => view.current,
    toast,
    markedId: marked,
    media: media.menu,
    onSave: explicitSave,
    onExport: () => {
      if (noteRef.current) openExport([noteRef.current.path]);
      else toast(strings.openNoteFirst);
    },
    onExportMultiple: () => {
      if (notebookMode) setSelectRequest((n) => n + 1);
    },
    onImportMarkdown: () => void importMarkdown(),
    onUndo: () => history.undo(),
    onRedo: () => history.redo(),
  };
  const wheel = useToolWheel(ribbonProps);

  const moodleShown =
    notebookMode &&
    (settings.moodle_enabled === true || (typeof settings.moodle_enabled !== "boolean" && moodleSuggested));

  const displayName = notebookMode ? (notebook?.name ?? "…") : note?.display_title || "Untitled note";

  return (
    <div className={["notebook", listShown ? "with-list" : ""].filter(Boolean).join(" ")} data-mode={mode}>
      <NotebookHeader
        name={displayName}
        hasNote={!!note}
        previewOpen={previewOpen}
        onHome={() => void saver.guard(() => propsRef.current.onHome())}
        onSwitch={(p, kind) => void saver.guard(() => propsRef.current.onSwitch(p, kind))}
        homeTiles={props.homeTiles}
        onTogglePreview={previewCtl.toggle}
        toolRowCollapsed={settings.ribbon_actions_collapsed === true}
        onToggleToolRow={() => setSettings({ ribbon_actions_collapsed: !settings.ribbon_actions_collapsed })}
        onOpenSettings={props.onOpenSettings}
        showMoodle={moodleShown}
        onMoodle={() => props.onFloatMoodle(notebook?.name ?? "Moodle", props.moodleHeld)}
        ribbon={
          settings.ribbon_actions_collapsed === true ? <RibbonTabs state={ribbon} /> : <Ribbon {...ribbonProps} />
        }
      />
      <div className="nb-body">
        {listShown ? (
          <NoteList
            notes={sortedNotes}
            separators={notebook?.separators ?? {}}
            sort={ui.sort ?? "name"}
            openPath={openPath}
            width={ui.sidebar_width ?? DEFAULT_LIST_WIDTH}
            renameRequest={renameRequest}
            selectRequest={selectRequest}
            onSort={(sort: SortKey) => writeUi({ sort })}
            onOpen={(p) => void openNote(p)}
            onNew={newNote}
            onRename={(p, title) => void renameNote(p, title)}
            onDelete={(n) => void deleteNote(n)}
            onExport={openExport}
            onSeparators={(separators) => {
              const nb = propsRef.current.path;
              api.saveSeparators(nb, separators).then(
                () => setNotebook((cur) => (cur ? { ...cur, separators } : cur)),
                () => undefined,
              );
            }}
            onCollapse={() => writeUi({ sidebar_collapsed: true })}
            onShowList={() => {
              if (uiRef.current.sidebar_collapsed) writeUi({ sidebar_collapsed: false });
            }}
            autohidePicker={
              <AutohidePicker
                bar="Note list"
                mode={lMode}
                onPick={(m) => setSettings(modeSettings("list", m))}
                onOpenChange={autoHide.pickerOpen}
              />
            }
            onPointerEnter={() => autoHide.enter("list")}
            onPointerLeave={() => autoHide.leave("list")}
            onWidth={(width, done) => {
              const next = { ...uiRef.current, sidebar_width: width };
              setUi(next);
              if (done) api.setNotebookUi(propsRef.current.path, next).catch(() => undefined);
            }}
            resizable={lMode === "none"}
          />
        ) : notebookMode ? (
          <button
            type="button"
            className="reveal-strip list"
            title={strings.showNoteList}
            aria-label={strings.showNoteList}
            onPointerEnter={() => {
              if (!uiRef.current.sidebar_collapsed) autoHide.force("list");
            }}
            onClick={() => {
              autoHide.force("list");
              if (uiRef.current.sidebar_collapsed) writeUi({ sidebar_collapsed: false });
            }}
          />
        ) : null}
        <main className="nb-main">
          {note && titleShown ? (
            <TitleRow
              note={note}
              text={titleText}
              inputRef={titleInput}
              onText={setTitleText}
              onCommit={commitTitle}
              status={saver.status()}
              todayFormat={settings.today_format}
              onAddToday={(f, keep) => void addToday(f, keep)}
              onHide={() => setSettings({ title_collapsed: true })}
              onPointerEnter={() => autoHide.enter("title")}
              onPointerLeave={() => autoHide.leave("title")}
              autohidePicker={
                <AutohidePicker
                  bar="Title"
                  mode={tMode}
                  onPick={(m) => setSettings(modeSettings("title", m))}
                  onOpenChange={autoHide.pickerOpen}
                />
              }
            />
          ) : note ? (
            <button
              type="button"
              className="reveal-strip title"
              title={strings.showTitle}
              aria-label={strings.showTitle}
              onPointerEnter={() => {
                if (settingsRef.current.title_collapsed !== true) autoHide.force("title");
              }}
              onClick={() => {
                autoHide.force("title");
                if (settingsRef.current.title_collapsed === true) setSettings({ title_collapsed: false });
              }}
            />
          ) : null}
          <div className="nb-canvas" ref={canvasArea} data-tour="nb-canvas">
            {!note ? (
              loading ? null : (
                <div className="nb-empty">
                  <div className="nb-empty-mark">✎</div>
                  <p>No note open</p>
                  {notebookMode ? (
                    <button type="button" className="btn primary" onClick={newNote}>
                      + Create a note
                    </button>
                  ) : null}
                </div>
              )
            ) : preview ? (
              <PdfPreview
                ref={previewCtl.handle}
                note={note}
                sheet={sheet}
                state={preview}
                onActive={(i) => setPreview((p) => (p ? { ...p, active: i } : p))}
                onScrolled={() => setPreview((p) => (p ? { ...p, scrollTo: null } : p))}
                landscape={orientation === "landscape"}
                onLandscape={previewCtl.toggleLandscape}
                onRefresh={() => void previewCtl.refresh()}
                onExit={previewCtl.close}
                renderEditor={(page, camera) => renderEditor(page, camera)}
              />
            ) : (
              renderEditor(null)
            )}
            {findOpen && note ? (
              <FindBar
                query={findQuery}
                onQuery={setFindQuery}
                onClose={(clear) => {
                  setFindOpen(false);
                  if (clear) setFindQuery("");
                }}
                root={findRoot}
                version={note.doc}
                reveal={revealRect}
                focusToken={findFocus}
              />
            ) : null}
          </div>
        </main>
      </div>
      {media.overlays}
      {wheel.element}
      {editorMenu}
      {exporter.dialog}
      <ConfirmDialog
        state={confirm}
        onClose={() => {
          setConfirm(null);
          closeConfirm.current();
        }}
      />
    </div>
  );
}
