// A page for end-to-end tests of the canvas editor inside the real
// application: it opens the note named by ?note=, mounts the editor with the
// edit history and a tool picker, saves on Ctrl+S, and exposes the editor
// handle as window.__editor for the test driver.

import { StrictMode, useEffect, useMemo, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { api, type NotePayload } from "../../app/api";
import { invoke } from "../../app/bridge";
import { CanvasEditor } from "../CanvasEditor";
import type { EditorHandle, EditorMedia, LiveCamera } from "../editorTypes";
import { EditHistory } from "../history";
import type { JsonObject } from "../model";

const TOOLS = ["select", "lasso", "pen", "highlighter", "smart", "eraser", "line", "arrow", "rect", "ellipse"];

declare global {
  interface Window {
    __editor?: { handle: EditorHandle | null; live: LiveCamera | null; note: () => NotePayload | null; history: EditHistory };
  }
}

const media: EditorMedia = {
  clipboardImage: () => invoke("clipboard_image"),
  put: (bytes) => invoke("media_put", bytes),
};

function Harness({ path }: { path: string }) {
  const [note, setNote] = useState<NotePayload | null>(null);
  const [tool, setTool] = useState("select");
  const [status, setStatus] = useState("");
  const noteRef = useRef<NotePayload | null>(null);
  noteRef.current = note;
  const view = useRef<EditorHandle | null>(null);
  const live = useRef<LiveCamera | null>(null);
  const history = useMemo(
    () => new EditHistory({ current: () => noteRef.current?.doc ?? null, restore: (doc: JsonObject) => setNote((n) => (n ? { ...n, doc } : n)) }, () => performance.now()),
    [],
  );

  useEffect(() => {
    api.loadNote(path).then((n) => { history.clear(); setNote(n); }, (e) => setStatus(String(e)));
  }, [path, history]);

  useEffect(() => {
    window.__editor = { handle: null, live: null, note: () => noteRef.current, history };
    const keys = (e: KeyboardEvent) => {
      if (!e.ctrlKey) return;
      const k = e.key.toLowerCase();
      if (k === "s") {
        e.preventDefault();
        const n = noteRef.current;
        if (n) api.saveNote(n).then(() => setStatus("saved"), (err) => setStatus(String(err)));
      } else if (k === "z" && !e.shiftKey) {
        e.preventDefault();
        history.undo();
      } else if (k === "y" || (k === "z" && e.shiftKey)) {
        e.preventDefault();
        history.redo();
      }
    };
    window.addEventListener("keydown", keys);
    return () => window.removeEventListener("keydown", keys);
  }, [history]);

  useEffect(() => {
    if (window.__editor) {
      window.__editor.handle = view.current;
      window.__editor.live = live.current;
    }
  });

  if (!note) return <p className="harness-status">{status || "loading"}</p>;
  return (
    <div style={{ display: "flex", flexDirection: "column", height: "100vh" }}>
      <div className="harness-tools">
        {TOOLS.map((t) => (
          <button key={t} data-tool={t} className={t === tool ? "on" : ""} onClick={() => setTool(t)}>{t}</button>
        ))}
        <span className="harness-status">{status}</span>
      </div>
      <div style={{ flex: 1, position: "relative" }}>
        <CanvasEditor
          key={note.path}
          note={note}
          tool={tool}
          snapshot={(label, ms) => history.checkpoint(label, ms)}
          onUpdate={(fn) => { if (!history.isRestoring && !noteRef.current?.read_only) setNote((n) => (n ? fn(n) : n)); }}
          viewRef={view}
          liveCamRef={live}
          onLiveCam={(c) => { if (window.__editor) window.__editor.live = c; }}
          media={media}
        />
      </div>
    </div>
  );
}

const path = new URLSearchParams(location.search).get("note") ?? "";
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Harness path={path} />
  </StrictMode>,
);
