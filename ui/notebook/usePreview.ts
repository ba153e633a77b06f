// Opening, rebuilding, growing and leaving the PDF preview of the open note.

import { useCallback, useEffect, useRef, type Dispatch, type SetStateAction } from "react";
import { api, type NotePayload } from "../app/api";
import type { Camera } from "../editor/camera";
import { objectBounds, type Heights } from "../editor/geometry/bounds";
import { objectsOf, type Block, type JsonObject, type Snapshot, type TextObject } from "../editor/model";
import type { PdfPreviewHandle, PreviewState } from "./PdfPreview";
import { buildPages, growPages, lowestContent, pageForWorldY, sheetOf } from "./preview";
import type { NoteSaver } from "./saving";
import { errorText } from "../common/errors";

export interface PreviewDeps {
  note: NotePayload | null;
  current(): NotePayload | null;
  preview: PreviewState | null;
  setPreview: Dispatch<SetStateAction<PreviewState | null>>;
  saver: Pick<NoteSaver, "dirty" | "saveNow">;
  toast(text: string): void;
  /** The canvas camera now, and the canvas's size in pixels. */
  camera(): Camera | null;
  canvasSize(): { w: number; h: number } | null;
  heights(): Heights;
  snapshot: Snapshot;
  changeNote(fn: (n: NotePayload) => NotePayload): void;
  /** Shows the canvas again at this camera. */
  showCanvasAt(cam: Camera): void;
}

/** The plain text of text-window blocks (tables included). */
function blocksText(blocks: readonly Block[] | undefined): string {
  let text = "";
  for (const b of blocks ?? []) {
    if (b.kind === "p") text += b.runs.map((r) => r.text).join("");
    else for (const row of b.rows) for (const cell of row.cells) text += blocksText(cell.blocks);
  }
  return text;
}

function orientationOf(note: NotePayload | null): unknown {
  return (note?.doc as { page_orientation?: unknown } | undefined)?.page_orientation;
}

export function usePreview(d: PreviewDeps) {
  const deps = useRef(d);
  deps.current = d;
  const handle = useRef<PdfPreviewHandle>(null);

  const build = useCallback(async (fromView: boolean): Promise<PreviewState | null> => {
    const cur = deps.current.current();
    if (!cur) return null;
    const boxes = await api.computePdfPages(cur.path);
    if (!Array.isArray(boxes) || boxes.length === 0) return null;
    const { pages } = buildPages(boxes, sheetOf(orientationOf(cur)), cur.display_title || cur.title);
    if (!fromView) return { pages, active: 0, scrollTo: null, canvasZoom: null };
    const cam = deps.current.camera() ?? { x: 60, y: 40, z: 1 };
    const h = deps.current.canvasSize()?.h ?? 0;
    const at = pageForWorldY(pages, (h / 2 - cam.y) / cam.z);
    return { pages, active: at.index, scrollTo: { page: at.index, fraction: at.fraction }, canvasZoom: cam.z };
  }, []);

  const open = useCallback(async () => {
    const { saver, toast, setPreview } = deps.current;
    if (!deps.current.current()) return;
    // A failed save cancels the preview; the save has told the user why.
    if (saver.dirty && !(await saver.saveNow())) return;
    try {
      const state = await build(true);
      if (state) setPreview(state);
    } catch (error) {
      toast(errorText(error));
    }
  }, [build]);

  const refresh = useCallback(async () => {
    const { saver, toast, setPreview } = deps.current;
    try {
      if (saver.dirty && !(await saver.saveNow())) return;
      const state = await build(false);
      if (state) setPreview(state);
    } catch (error) {
      toast(errorText(error));
    }
  }, [build]);

  const close = useCallback(() => {
    const { preview, setPreview, camera, canvasSize, showCanvasAt } = deps.current;
    let cam: Camera | null = null;
    try {
      const point = handle.current?.middlePoint();
      const size = canvasSize();
      if (point && size) {
        const z = preview?.canvasZoom ?? camera()?.z ?? 1;
        cam = { x: size.w / 2 - point.x * z, y: size.h / 2 - point.y * z, z };
      }
    } catch {
      cam = null;
    }
    setPreview(null);
    if (cam) showCanvasAt(cam);
  }, []);

  const toggle = useCallback(() => {
    if (deps.current.preview) close();
    else void open();
  }, [open, close]);

  const toggleLandscape = useCallback(() => {
    deps.current.snapshot("pages");
    deps.current.changeNote((n) => {
      const doc = { ...n.doc } as JsonObject;
      if (doc.page_orientation === "landscape") delete doc.page_orientation;
      else doc.page_orientation = "landscape";
      return { ...n, doc };
    });
  }, []);

  const orientation = orientationOf(d.note);
  const isOpen = d.preview !== null;
  useEffect(() => {
    if (isOpen) void refresh();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a change of orientation while open rebuilds
  }, [orientation]);

  // Content below the last page adds pages, at most 30 per change.
  const doc = d.note?.doc;
  useEffect(() => {
    const { preview, note, setPreview, heights } = deps.current;
    if (!preview || !note) return;
    const bottom = lowestContent(
      objectsOf(note).map((o) => ({
        id: o.id,
        type: o.type,
        collapsed: (o as { collapsed?: boolean }).collapsed,
        children: (o as { children?: string[] }).children,
        marker_y: (o as { marker_y?: number }).marker_y,
        y: o.y,
        blank: o.type === "text" && blocksText((o as TextObject).blocks).trim() === "",
        bottom: () => {
          const b = objectBounds(o, heights());
          return b.y + b.h;
        },
      })),
    );
    const extra = growPages(preview.pages, bottom, sheetOf(orientationOf(note)));
    if (extra.length > 0) setPreview({ ...preview, pages: [...preview.pages, ...extra] });
  }, [doc]);

  return { handle, sheet: sheetOf(orientation), orientation, toggle, close, refresh, toggleLandscape };
}
