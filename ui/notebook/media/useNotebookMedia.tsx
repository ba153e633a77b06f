// Everything media the notebook shell mounts, in one hook: the Media menu's
// actions, pasted and dropped files, "tn:insert-media" and
// "tn:place-file", double presses on file chips, the chip's menu items, the
// GIF picker, the drop frame and the Moodle drag ghost.

import { useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import type { GifResult, StoredMedia } from "../../app/api";
import { strings } from "../../app/strings";
import type { MenuItem, ShowMenu } from "../../editor/contextMenu";
import { isAudioName } from "./files";
import { hostMedia, type MediaBackend } from "./backend";
import { AUDIO_CONTROLS, DoublePress, openChipFile, saveChipFileAs, setAudioCollapsed } from "./chipActions";
import { subscribeDragDrop } from "./drops";
import { GifPicker } from "./GifPicker";
import {
  addFilesFromDialog,
  dropPoint,
  importPathsAt,
  insertGif,
  insertPdfs,
  insertPictures,
  pasteFiles,
  placeStored,
  type NoteTarget,
} from "./insert";
import { pdfColumn, type Point, type StoredItem } from "./layout";
import { DropOverlay, type MediaMenuActions } from "./MediaMenu";
import { MoodleDragTracker, type DragGhost } from "./moodleDrag";
import { decidePlaceFile } from "./placeFile";
import { objectsOf, withObjects, type FileObject } from "../../editor/model";
import { defaultNumbering } from "../../editor/pdf/pageOps";
import { onWindowEvent, sendWindowEvent, type PlaceFileDetail } from "../../app/windowEvents";
import { ghost_current, ghost_done, on_ghost_change, set_insert_handler } from "../../moodle/handoff";

export interface NotebookMediaOptions {
  target: NoteTarget;
  readOnly: boolean;
  dirty(): boolean;
  /** The save runner: saves the open note now (or as soon as the running save ends). */
  runSave(): void;
  /** The element holding the canvas; double presses on its chips open files. */
  canvasRef?: RefObject<HTMLElement | null>;
  backend?: MediaBackend;
  mediaBase?: string;
}

export interface NotebookMedia {
  /** For the Media button of the ribbon. */
  menu: MediaMenuActions;
  /** The editor's `onPasteFiles`. */
  pasteFiles(files: File[]): void;
  placeStored(items: StoredItem[], at?: Point): Promise<void>;
  importPaths(paths: string[], at?: Point): Promise<void>;
  /** The editor's `dragGhost`. */
  dragGhost: DragGhost | null;
  /** Wraps the frame's menu so a file chip's menu starts with its own items. */
  wrapMenu(show: ShowMenu | undefined): ShowMenu | undefined;
  /** The GIF picker and the drop frame; render them once inside the shell. */
  overlays: ReactNode;
}

async function firstPagePicture(item: StoredItem, base?: string): Promise<string | undefined> {
  const { openDocument } = await import("../../editor/pdf/documents");
  const doc = await openDocument(item.key, item.size, base);
  const page = await doc.getPage(1);
  const scale1 = page.getViewport({ scale: 1 });
  const ratio = Math.min(2, window.devicePixelRatio || 1);
  const vp = page.getViewport({ scale: (620 * ratio) / scale1.width });
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(vp.width);
  canvas.height = Math.round(vp.height);
  const ctx = canvas.getContext("2d");
  if (!ctx) return undefined;
  await page.render({ canvasContext: ctx, viewport: vp, canvas } as never).promise;
  return canvas.toDataURL("image/jpeg", 0.8);
}

export function useNotebookMedia(o: NotebookMediaOptions): NotebookMedia {
  const be = useMemo(() => o.backend ?? hostMedia(o.mediaBase), [o.backend, o.mediaBase]);
  const opts = useRef(o);
  opts.current = o;
  const t = o.target;
  const tRef = useRef(t);
  tRef.current = t;
  const [gifOpen, setGifOpen] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [ghost, setGhost] = useState<DragGhost | null>(null);

  // Calls made later always see the current note and callbacks.
  const live: NoteTarget = useMemo(
    () => ({
      note: () => tRef.current.note(),
      update: (fn) => tRef.current.update(fn),
      snapshot: (l, c) => tRef.current.snapshot(l, c),
      view: () => tRef.current.view(),
      heights: () => tRef.current.heights?.(),
      toast: (s) => tRef.current.toast(s),
    }),
    [],
  );

  const menu: MediaMenuActions = useMemo(
    () => ({
      insertPdfs: () => void insertPdfs(live, be),
      insertPictures: () => void insertPictures(live, be),
      openGifPicker: () => setGifOpen(true),
      addFiles: () => void addFilesFromDialog(live, be),
    }),
    [live, be],
  );

  // Window events from other panes.
  useEffect(() => {
    const insert = (item: StoredMedia) => {
      if (item && typeof item.key === "string") void placeStored(live, be, [item]);
    };
    const place = (detail: PlaceFileDetail) => {
      if (!detail?.file || typeof detail.file.key !== "string") return;
      const note = live.note();
      const decision = decidePlaceFile(
        detail,
        note ? { note, readOnly: opts.current.readOnly, dirty: opts.current.dirty() } : null,
      );
      const finish = async () => {
        if (decision.place) await placeStored(live, be, [{ ...detail.file, name: detail.file.name ?? undefined }]);
        if (decision.save) opts.current.runSave();
        detail.done?.(decision.answer);
      };
      void finish();
    };
    const stops = [onWindowEvent("tn:insert-media", insert), onWindowEvent("tn:place-file", place)];
    return () => stops.forEach((stop) => stop());
  }, [live, be]);

  // Files dragged in from the system.
  useEffect(
    () =>
      subscribeDragDrop((p) => {
        switch (p.type) {
          case "enter":
          case "over":
            setDragging(!!live.note());
            break;
          case "leave":
            setDragging(false);
            break;
          case "drop": {
            setDragging(false);
            if (!Array.isArray(p.paths) || p.paths.length === 0) return;
            const at = p.position ? dropPoint(live.view(), p.position, window.devicePixelRatio || 1) : undefined;
            void importPathsAt(live, be, p.paths, at);
            break;
          }
        }
      }),
    [live, be],
  );

  // Two quick presses on a chip open its file.
  useEffect(() => {
    const double = new DoublePress();
    const down = (e: PointerEvent) => {
      const root = opts.current.canvasRef?.current;
      const el = e.target instanceof Element ? e.target : null;
      if (!el || (root && !root.contains(el)) || el.closest(AUDIO_CONTROLS)) return;
      const chip = el.closest<HTMLElement>(".file-chip[data-oid]");
      if (!chip) return;
      const id = chip.dataset.oid!;
      if (
        !double.press({
          id,
          time: e.timeStamp,
          x: e.clientX,
          y: e.clientY,
          button: e.button,
          modifiers: e.ctrlKey || e.shiftKey || e.metaKey,
        })
      )
        return;
      const obj = objectsOf(live.note() ?? ({ doc: {} } as never)).find((x) => x.id === id);
      if (obj?.type === "file") void openChipFile(live.note(), be, obj as FileObject, live.toast);
    };
    window.addEventListener("pointerdown", down, true);
    return () => window.removeEventListener("pointerdown", down, true);
  }, [live, be]);

  const tracker = useMemo(
    () =>
      new MoodleDragTracker({
        worldAt: (c) => {
          const wrap = opts.current.canvasRef?.current?.getBoundingClientRect();
          if (wrap && (c.x < wrap.left || c.x > wrap.right || c.y < wrap.top || c.y > wrap.bottom)) return null;
          return live.view()?.point(c.x, c.y) ?? null;
        },
        readAspects: (item) => be.pdfAspects(item),
        readPreview: (item) => firstPagePicture(item, opts.current.mediaBase),
        insert: (at, item, aspects) => {
          if (!live.note()) return;
          const numbering = defaultNumbering();
          live.snapshot("insert-pdf");
          live.update((n) => {
            const objects = objectsOf(n);
            const added = pdfColumn(objects, [{ item, aspects }], at, numbering);
            return {
              ...withObjects(n, [...objects, ...added]),
              media: { ...(n.media ?? {}), [item.key]: { mime: item.mime, size: item.size } },
            };
          });
        },
        toast: (s) => live.toast(s),
        onGhost: setGhost,
        done: (token) => ghost_done(Number(token)),
      }),
    [live, be],
  );

  // The Moodle browser's drop hand-off: its ghost is drawn here, and files
  // it takes for the note are put on the open note.
  useEffect(
    () =>
      on_ghost_change(() => {
        const g = ghost_current();
        if (!g) {
          setGhost(null);
          return;
        }
        tracker.report({
          token: g.token,
          client: g.client,
          dropped: g.dropped,
          pages: g.pages,
          aspect: g.aspect,
          stored: g.file,
        });
      }),
    [tracker],
  );
  const hasNote = o.target.note() !== null;
  useEffect(() => {
    if (!hasNote) return;
    set_insert_handler((file) => void placeStored(live, be, [file]));
    return () => set_insert_handler(null);
  }, [hasNote, live, be]);

  const wrapMenu = (show: ShowMenu | undefined): ShowMenu | undefined => {
    if (!show) return show;
    return (client, items) => {
      const el = document.elementFromPoint(client.x, client.y);
      const chip = el?.closest<HTMLElement>("[data-oid]");
      const obj = chip
        ? objectsOf(live.note() ?? ({ doc: {} } as never)).find((x) => x.id === chip.dataset.oid)
        : undefined;
      if (obj?.type !== "file") return show(client, items);
      const file = obj as FileObject;
      const own: MenuItem[] = [];
      if (isAudioName(file.name)) {
        const playing = chip?.dataset.playing === "1";
        own.push({
          label: playing ? "Pause" : "Play",
          onClick: () => sendWindowEvent("tn:audio-toggle", file.id),
        });
        own.push({
          label: file.collapsed ? "Expand" : "Collapse",
          onClick: () => {
            live.snapshot(file.collapsed ? "expand-audio" : "collapse-audio");
            live.update(setAudioCollapsed(file.id, !file.collapsed));
          },
        });
      }
      own.push({ label: strings.fileOpen, onClick: () => void openChipFile(live.note(), be, file, live.toast) });
      own.push({ label: strings.fileSaveAs, onClick: () => void saveChipFileAs(live.note(), be, file, live.toast) });
      return show(client, [...own, "sep", ...items]);
    };
  };

  const overlays = (
    <>
      {gifOpen && (
        <GifPicker
          search={(q) => be.gifSearch(q)}
          onClose={() => setGifOpen(false)}
          onPick={(g: GifResult) => void insertGif(live, be, g)}
        />
      )}
      <DropOverlay visible={dragging} />
    </>
  );

  return {
    menu,
    pasteFiles: (files) => void pasteFiles(live, be, files),
    placeStored: (items, at) => placeStored(live, be, items, at),
    importPaths: (paths, at) => importPathsAt(live, be, paths, at),
    dragGhost: ghost,
    wrapMenu,
    overlays,
  };
}
