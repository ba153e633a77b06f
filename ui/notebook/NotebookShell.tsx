// The notebook screen: one notebook folder with its note list and the open
// note, or one note on its own. The note session (`useNoteSession`) opens,
// loads, switches and saves notes; the hooks beside it each take one job
// (files, export, preview, window requests, keys, auto-hide, media, ribbon).
// This component wires them together and lays out the header, the list, the
// title row, the canvas or the PDF preview, and the find bar.

import { useCallback, useRef, useState, type ReactNode } from "react";
import { api, putMedia, type Settings } from "../app/api";
import type { NotebookShellProps, SharedActions } from "../app/screens";
import { strings } from "../app/strings";
import { errorText } from "../common/errors";
import { parentFolder } from "../common/paths";
import { CanvasEditor } from "../editor/CanvasEditor";
import type { Camera } from "../editor/camera";
import type { EditorHandle } from "../editor/editorTypes";
import { objectBounds } from "../editor/geometry/bounds";
import { objectsOf, type JsonObject } from "../editor/model";
import { useEditorMenu } from "../editor/useEditorMenu";
import { useNotebookMedia } from "./media";
import { Ribbon, RibbonTabs, useRibbonState, useToolWheel } from "./ribbon";
import { useNotebookExport } from "./exportWiring";
import { FindBar } from "./FindBar";
import { useNoteFiles } from "./noteFiles";
import { usePreview } from "./usePreview";
import { useShellInput } from "./shellInput";
import { useWindowRequests } from "./windowRequests";
import { NoteList } from "./NoteList";
import type { SortKey } from "./noteList";
import { PdfPreview } from "./PdfPreview";
import type { PreviewPage } from "./preview";
import { useSaverWiring } from "./useSaverWiring";
import { TitleRow } from "./TitleRow";
import { AutohidePicker } from "./AutohidePicker";
import { modeSettings } from "./autohide";
import { useAutoHide } from "./useAutoHide";
import { NotebookHeader } from "./NotebookHeader";
import { ActivityIndicator } from "../app/activity/ActivityIndicator";
import { ChecklistToggle } from "../checklist/ChecklistToggle";
import { useConfirmOnce } from "./useConfirmOnce";
import { useMoodleDock } from "./useMoodleDock";
import { DEFAULT_LIST_WIDTH, useNoteSession } from "./useNoteSession";
import "./notebook.css";
import { studyMenuEntries } from "../ask/StudyMenu";

/** The header's tool place: the quick-ask field of the chat area stands here when loaded. */
let toolPlace: ((actions: SharedActions) => ReactNode) | null = null;
export function setNotebookToolPlace(render: ((actions: SharedActions) => ReactNode) | null): void {
  toolPlace = render;
}

export function NotebookShell(props: NotebookShellProps) {
  const { mode, settings } = props;
  const notebookMode = mode === "notebook";
  const propsRef = useRef(props);
  propsRef.current = props;
  const toast = useCallback((text: string) => propsRef.current.onToast(text), []);

  const [findOpen, setFindOpen] = useState(!!props.initialFind);
  const [findQuery, setFindQuery] = useState(props.initialFind ?? "");
  const [findFocus, setFindFocus] = useState(0);
  const [renameRequest, setRenameRequest] = useState<{ path: string; n: number } | null>(null);
  const [selectRequest, setSelectRequest] = useState(0);
  const [selection, setSelection] = useState<readonly string[]>([]);
  const [marked, setMarked] = useState<string | null>(null);
  const view = useRef<EditorHandle | null>(null);
  const canvasArea = useRef<HTMLDivElement>(null);
  const titleInput = useRef<HTMLInputElement>(null);
  const ribbon = useRibbonState(settings.theme);
  const ribbonRef = useRef(ribbon);
  ribbonRef.current = ribbon;
  const [showMenu, editorMenu] = useEditorMenu();
  const [confirmOnce, confirmDialog] = useConfirmOnce();
  const exportAll = useRef<(paths: string[]) => void>(() => undefined);
  const afterCreate = useRef<() => void>(() => undefined);

  const session = useNoteSession({
    props,
    toast,
    confirm: confirmOnce,
    exportAll: (sorted) => {
      if (sorted.length === 0) toast("This notebook has no notes to export.");
      else exportAll.current(sorted.map((n) => n.path));
    },
    created: () => afterCreate.current(),
  });
  const { notebook, setNotebook, ui, uiRef, setUi, writeUi, note, noteRef, changeNote, updateNote, saver } = session;
  const { history, snapshot, liveCam, heights, preview, setPreview, newNote, openNote, refreshList } = session;
  const openPath = note?.path ?? null;

  const files = useNoteFiles({
    current: () => noteRef.current,
    updateNote,
    setNotebook,
    saver,
    refreshList,
    loadNote: session.loadKept,
    openFresh: (p) => session.loadNote(p, null),
    importFolder: () =>
      propsRef.current.mode === "notebook"
        ? propsRef.current.path
        : (parentFolder(noteRef.current?.path ?? propsRef.current.path) ?? propsRef.current.path),
    toast,
    confirm: confirmOnce,
    sorted: () => session.sortedRef.current,
    settings: () => propsRef.current.settings,
    onSettings: (next) => propsRef.current.onSettings(next),
    setTitleText: session.setTitleText,
    titleInput,
  });

  useSaverWiring(saver, settings.autosave !== false, () => noteRef.current !== null);

  const explicitSave = useCallback(() => void saver.saveNow(), [saver]);
  const findRoot = useCallback(() => canvasArea.current, []);
  const revealRect = useCallback(
    (r: { left: number; top: number; right: number; bottom: number }) => view.current?.reveal(r),
    [],
  );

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

  const exporter = useNotebookExport(session, props, toast, confirmOnce);
  const openExport = exporter.open;
  exportAll.current = openExport;

  const previewCtl = usePreview({
    note,
    current: () => noteRef.current,
    preview,
    setPreview,
    saver,
    toast,
    camera: session.currentCam,
    canvasSize: () =>
      canvasArea.current ? { w: canvasArea.current.clientWidth, h: canvasArea.current.clientHeight } : null,
    heights: () => heights.current,
    snapshot,
    changeNote,
    showCanvasAt: session.showCanvasAt,
  });
  const previewOpen = preview !== null;
  const { sheet, orientation } = previewCtl;

  useWindowRequests({
    note: () => noteRef.current,
    view: () => view.current,
    snapshot,
    changeNote,
    save: () => saver.saveNow(),
  });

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

  const autoHide = useAutoHide(settings, () => {
    const cur = noteRef.current;
    if (!cur) return null;
    return {
      bounds: objectsOf(cur).map((o) => objectBounds(o, heights.current)),
      listWidth: uiRef.current.sidebar_width ?? DEFAULT_LIST_WIDTH,
    };
  });

  // A new note: its title row shows and takes the caret.
  afterCreate.current = () => {
    autoHide.force("title");
    if (propsRef.current.settings.title_collapsed) {
      const next = { ...propsRef.current.settings, title_collapsed: false };
      propsRef.current.onSettings(next);
      api.saveSettings(next).catch(() => undefined);
    }
    setTimeout(() => titleInput.current?.focus(), 60);
  };

  const moodle = useMoodleDock({
    notebookMode,
    path: props.path,
    name: notebook?.name ?? "Moodle",
    setting: settings.moodle_enabled,
    floatOpen: props.moodleHeld,
    docking: props.moodleDock,
    onFloat: props.onFloatMoodle,
  });

  // ---- layout ----------------------------------------------------------------

  const { loadCount, initialCam, titleText, setTitleText, loading, sortedNotes } = session;
  const tMode = autoHide.titleMode;
  const lMode = autoHide.listMode;
  const listShown = notebookMode && !ui.sidebar_collapsed && !(note && autoHide.listHidden);
  const titleShown = !!note && settings.title_collapsed !== true && !(autoHide.titleHidden && !preview);

  const setSettings = useCallback(
    (patch: Partial<Settings>) => {
      const next = { ...propsRef.current.settings, ...patch };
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
        studyItems={studyMenuEntries}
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
          clipboardImage: () => api.clipboardImage(),
          put: (bytes, ext) => putMedia(bytes, ext),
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
    onImportMarkdown: () => void files.importMarkdown(),
    onUndo: () => history.undo(),
    onRedo: () => history.redo(),
  };
  const wheel = useToolWheel(ribbonProps);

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
        onCalc={props.onCalc}
        quickAsk={
          toolPlace?.(props) ?? (
            <span className="nb-tools">
              <ActivityIndicator />
              <ChecklistToggle />
            </span>
          )
        }
        showMoodle={moodle.shown}
        moodleTourOnly={moodle.tourOnly}
        onMoodle={moodle.toggle}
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
            onRename={(p, title) => void files.renameNote(p, title)}
            onDelete={(n) => void files.deleteNote(n)}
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
              onCommit={files.commitTitle}
              status={saver.status()}
              todayFormat={settings.today_format}
              onAddToday={(f, keep) => void files.addToday(f, keep)}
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
                if (propsRef.current.settings.title_collapsed !== true) autoHide.force("title");
              }}
              onClick={() => {
                autoHide.force("title");
                if (propsRef.current.settings.title_collapsed === true) setSettings({ title_collapsed: false });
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
        {moodle.pane}
      </div>
      {media.overlays}
      {wheel.element}
      {editorMenu}
      {exporter.dialog}
      {confirmDialog}
    </div>
  );
}
