// A page for end-to-end tests of the canvas editor inside the real
// application (served at /editor/harness/index.html): it opens the note
// named by ?note=, mounts the editor with the edit history, a tool picker,
// the frame's context menu and toasts, runs the note layer's keys through
// the frame's key bindings (Ctrl+S saves with save_note_info), and exposes
// the editor handle as window.__editor for the test driver.

import { StrictMode, useEffect, useMemo, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../app/themes.css";
import "../../app/app.css";
import { api, putMedia, type NotePayload } from "../../app/api";
import { ToastStack } from "../../app/dialogs/ToastStack";
import { useToasts } from "../../app/dialogs/toasts";
import { keyBindings } from "../../app/keys/keyBindings";
import { CanvasEditor } from "../CanvasEditor";
import type { EditorHandle, EditorMedia, LiveCamera } from "../editorTypes";
import { EditHistory } from "../history";
import { noteKeyCommand } from "../keys";
import type { JsonObject } from "../model";
import { useEditorMenu } from "../useEditorMenu";
import { StaticNote } from "../static/StaticNote";
import { EditRibbon } from "../ribbon/EditRibbon";
import type { Slot } from "../static/clip";
import { pdfFetchStats } from "../pdf/documents";

const TOOLS = ["select", "lasso", "pen", "highlighter", "smart", "eraser", "line", "arrow", "rect", "ellipse"];

interface HarnessWindow {
  handle: EditorHandle | null;
  live: LiveCamera | null;
  note: () => NotePayload | null;
  history: EditHistory;
  /** Renders of the editor's object layer since the note opened. */
  renders: number;
  /** performance.now() at the first render of the object layer. */
  firstRender: number | null;
  /** Finished saves; the driver waits for it to grow. */
  saves: number;
  /** The text of the last failure, if any. */
  error: string;
}

declare global {
  interface Window {
    __editor?: HarnessWindow;
    /** PDF reading figures for scripts/bench-pdf. */
    __pdfStats?: typeof pdfFetchStats;
  }
}

window.__pdfStats = pdfFetchStats;

const media: EditorMedia = {
  clipboardImage: () => api.clipboardImage(),
  put: (bytes, ext) => putMedia(bytes, ext),
  openFile: (key, name) => api.mediaOpen(key, name),
};

function Harness({ path }: { path: string }) {
  const [note, setNote] = useState<NotePayload | null>(null);
  const [tool, setTool] = useState("select");
  const [status, setStatus] = useState("");
  const [toasts, showToast] = useToasts();
  const [showMenu, menu] = useEditorMenu();
  const [marked, setMarked] = useState<string | null>(null);
  const editStarted = useRef(false);
  const noteRef = useRef<NotePayload | null>(null);
  noteRef.current = note;
  const view = useRef<EditorHandle | null>(null);
  const live = useRef<LiveCamera | null>(null);
  const history = useMemo(
    () =>
      new EditHistory(
        {
          current: () => noteRef.current?.doc ?? null,
          restore: (doc: JsonObject) => setNote((n) => (n ? { ...n, doc } : n)),
        },
        () => performance.now(),
      ),
    [],
  );
  const shared = useMemo<HarnessWindow>(
    () => ({
      handle: null,
      live: null,
      note: () => noteRef.current,
      history,
      renders: 0,
      firstRender: null,
      saves: 0,
      error: "",
    }),
    [history],
  );
  window.__editor = shared;

  useEffect(() => {
    api.loadNote(path).then(
      (n) => {
        history.clear();
        setNote(n);
      },
      (e) => {
        shared.error = String(e);
        setStatus(String(e));
      },
    );
  }, [path, history, shared]);

  useEffect(() => {
    const keys = (e: KeyboardEvent) => {
      const id = noteKeyCommand(e, keyBindings);
      if (id === "save") {
        e.preventDefault();
        const n = noteRef.current;
        if (n)
          api.saveNote(n).then(
            () => {
              shared.saves++;
              setStatus("saved");
            },
            (err) => {
              shared.error = String(err);
              setStatus(String(err));
            },
          );
      } else if (id === "undo") {
        e.preventDefault();
        history.undo();
      } else if (id === "redo") {
        e.preventDefault();
        history.redo();
      }
    };
    window.addEventListener("keydown", keys);
    return () => window.removeEventListener("keydown", keys);
  }, [history, shared]);

  useEffect(() => {
    shared.handle = view.current;
    shared.live = live.current;
  });

  if (!note) return <p className="harness-status">{status || "loading"}</p>;
  return (
    <div style={{ display: "flex", flexDirection: "column", height: "100vh" }}>
      <div className="harness-tools" style={{ display: "flex", gap: 4, padding: 4 }}>
        {TOOLS.map((t) => (
          <button key={t} type="button" data-tool={t} className={t === tool ? "on" : ""} onClick={() => setTool(t)}>
            {t}
          </button>
        ))}
        <EditRibbon
          snapshot={(label, ms) => history.checkpoint(label, ms)}
          onToast={showToast}
          markedId={marked}
          onUpdate={(fn) => {
            if (!history.isRestoring && !noteRef.current?.read_only) setNote((n) => (n ? fn(n) : n));
          }}
          center={() => view.current?.center() ?? null}
        />
        <span className="harness-status">{status}</span>
      </div>
      <div style={{ flex: 1, position: "relative" }}>
        <CanvasEditor
          key={note.path}
          note={note}
          tool={tool}
          snapshot={(label, ms) => history.checkpoint(label, ms)}
          onUpdate={(fn) => {
            if (!history.isRestoring && !noteRef.current?.read_only) setNote((n) => (n ? fn(n) : n));
          }}
          viewRef={view}
          liveCamRef={live}
          onLiveCam={(c) => {
            shared.live = c;
          }}
          onRender={() => {
            shared.renders++;
            shared.firstRender ??= performance.now();
          }}
          onToast={showToast}
          showMenu={showMenu}
          media={media}
          highlightedTextId={marked}
          onSelectionChange={(ids) => {
            // The selection a text edit makes as it starts marks nothing.
            if (editStarted.current) {
              editStarted.current = false;
              setMarked(null);
              return;
            }
            const one =
              ids.length === 1
                ? noteRef.current &&
                  (noteRef.current.doc.canvas as { objects?: { id: string; type: string }[] })?.objects?.find(
                    (o) => o.id === ids[0],
                  )
                : null;
            setMarked(one && one.type === "text" ? one.id : null);
          }}
          onTextEditStart={() => {
            editStarted.current = true;
            requestAnimationFrame(() => {
              editStarted.current = false;
            });
            setMarked(null);
          }}
          onWindowSelect={(id) => {
            editStarted.current = false;
            const o = (noteRef.current?.doc.canvas as { objects?: { id: string; type: string }[] })?.objects?.find(
              (x) => x.id === id,
            );
            if (o?.type === "text") setMarked(id);
          }}
        />
      </div>
      {menu}
      <ToastStack toasts={toasts} />
    </div>
  );
}

/**
 * The static view: ?static=1 draws the note with StaticNote; `only` lists
 * object ids (comma separated) with `slots` as JSON, `stamp` lists PDF ids.
 */
function StaticHarness({ path, params }: { path: string; params: URLSearchParams }) {
  const [note, setNote] = useState<NotePayload | null>(null);
  const [status, setStatus] = useState("loading");
  useEffect(() => {
    api.loadNote(path).then(setNote, (e) => setStatus(String(e)));
  }, [path]);
  const list = (key: string) => new Set((params.get(key) ?? "").split(",").filter(Boolean));
  const slots = JSON.parse(params.get("slots") ?? "[]") as Slot[];
  const only = params.has("only") ? { ids: list("only"), slots } : null;
  if (!note) return <p className="harness-status">{status}</p>;
  return (
    <div className="static-host" style={{ position: "relative", transformOrigin: "0 0" }}>
      <StaticNote note={note} only={only} stamp={params.has("stamp") ? list("stamp") : null} />
    </div>
  );
}

const params = new URLSearchParams(location.search);
const path = params.get("note") ?? "";
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    {params.has("static") ? <StaticHarness path={path} params={params} /> : <Harness path={path} />}
  </StrictMode>,
);
