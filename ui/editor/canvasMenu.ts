// The canvas editor's context menu: a PDF page's menu, a table cell's menu
// inside a text window, or the objects' menu, for a right click at a point.

import { createElement, useCallback, type MutableRefObject } from "react";
import { FoldMenuHeader } from "./FoldView";
import { menuItems } from "./contextMenu";
import type { EditorProps } from "./editorTypes";
import type { Heights } from "./geometry/bounds";
import type { Pt } from "./geometry/points";
import type { CanvasObject, GroupObject } from "./model";
import type { usePdfCalls } from "./pdfCalls";
import { tableMenuItems } from "./richtext/tablePointer";
import { hitAt } from "./selection";
import { clipboardContents } from "./tools/clipboard";
import { joinImages, restack, separateImages, setLocked } from "./tools/operations";
import { errorText } from "../common/errors";

interface Deps {
  objectsRef: MutableRefObject<CanvasObject[]>;
  selRef: MutableRefObject<string[]>;
  propsRef: MutableRefObject<EditorProps>;
  heights: Heights;
  locked: boolean;
  pdf: ReturnType<typeof usePdfCalls>;
  update(list: CanvasObject[]): void;
  setSelection(ids: string[]): void;
  worldOf(cx: number, cy: number): Pt;
  copy(ids: string[]): void;
  remove(ids: string[], force: boolean): void;
  pasteClipboard(): void;
  commitText(id: string, content: HTMLElement): void;
  growText(id: string, width: number): void;
}

export function useCanvasMenu({
  objectsRef,
  selRef,
  propsRef,
  heights,
  locked,
  pdf,
  update,
  setSelection,
  worldOf,
  copy,
  remove,
  pasteClipboard,
  commitText,
  growText,
}: Deps) {
  return useCallback(
    (client: Pt) => {
      const p = propsRef.current;
      if (!p.showMenu) return;
      const under = document.elementFromPoint(client[0], client[1]);
      const el = under?.closest("[data-oid]");
      const pageEl = under?.closest<HTMLElement>(".pdf-page");
      if (el && pageEl) {
        const pid = el.getAttribute("data-oid")!;
        const editable = !locked && !p.note.read_only;
        const opened = pdf.openPageMenu(
          p.showMenu,
          { x: client[0], y: client[1] },
          pid,
          Number(pageEl.dataset.index),
          editable,
          {
            cut: (ids) => {
              copy(ids);
              remove(ids, true);
            },
            copy: (ids) => copy(ids),
            paste: clipboardContents().objects.length > 0 ? pasteClipboard : undefined,
            front: (ids) => {
              p.snapshot("front");
              update(restack(objectsRef.current, ids, true));
            },
            back: (ids) => {
              p.snapshot("back");
              update(restack(objectsRef.current, ids, false));
            },
            remove: (ids) => remove(ids, true),
          },
        );
        if (opened) return;
      }
      const cell = under?.closest(".text-window .content table.tnt td");
      const cellContent = cell?.closest<HTMLElement>(".content");
      if (el && cell && cellContent?.isContentEditable !== false && !locked && !p.note.read_only) {
        const tid = el.getAttribute("data-oid")!;
        p.showMenu(
          { x: client[0], y: client[1] },
          tableMenuItems(cell, {
            snapshot: p.snapshot,
            changed: () => {
              if (cellContent) commitText(tid, cellContent);
            },
            grow: (w) => growText(tid, w),
          }),
        );
        return;
      }
      const id =
        el?.getAttribute("data-oid") ?? hitAt(objectsRef.current, worldOf(client[0], client[1]), heights)?.id ?? null;
      if (id && !selRef.current.includes(id)) setSelection([id]);
      const ids = id ? (selRef.current.includes(id) ? selRef.current : [id]) : [];
      const withLabel = (label: string, list: CanvasObject[] | null) => {
        if (list) {
          p.snapshot(label);
          update(list);
        }
      };
      p.showMenu(
        { x: client[0], y: client[1] },
        menuItems(
          objectsRef.current,
          ids,
          clipboardContents().objects.length > 0,
          {
            cut: () => {
              copy(ids);
              remove(ids, true);
            },
            copy: () => copy(ids),
            paste: pasteClipboard,
            front: () => withLabel("front", restack(objectsRef.current, ids, true)),
            back: () => withLabel("back", restack(objectsRef.current, ids, false)),
            lock: (on) => withLabel(on ? "lock" : "unlock", setLocked(objectsRef.current, ids, on)),
            joinImages: () => {
              const r = joinImages(objectsRef.current, ids);
              if (r) {
                withLabel("image-join", r.objects);
                setSelection(r.ids);
              }
            },
            separateImages: () => withLabel("image-separate", separateImages(objectsRef.current, ids)),
            remove: () => remove(ids, true),
            unlockAll: () => withLabel("unlock-all", setLocked(objectsRef.current, "all", false)),
            ...fileCalls(objectsRef.current, ids, p),
          },
          p.studyItems?.({ x: client[0], y: client[1] }) ?? [],
        ),
        foldHeader(objectsRef, ids, p, update),
      );
    },
    [
      commitText,
      copy,
      growText,
      heights,
      locked,
      objectsRef,
      pasteClipboard,
      pdf,
      propsRef,
      remove,
      selRef,
      setSelection,
      update,
      worldOf,
    ],
  );
}

/** The paper buttons and background slider of a single fold's menu. */
function foldHeader(
  objectsRef: MutableRefObject<CanvasObject[]>,
  ids: readonly string[],
  p: EditorProps,
  update: (list: CanvasObject[]) => void,
) {
  const f = ids.length === 1 ? objectsRef.current.find((o) => o.id === ids[0]) : undefined;
  if (!f || f.type !== "group") return undefined;
  const set = (label: string, change: (g: GroupObject) => GroupObject, coalesce?: number) => {
    p.snapshot(label, coalesce);
    update(objectsRef.current.map((o) => (o.id === f.id && o.type === "group" ? change(o) : o)));
  };
  return () =>
    createElement(FoldMenuHeader, {
      paper: f.paper ?? "blank",
      fill: typeof f.fill === "number" ? f.fill : 0.88,
      onPaper: (paper: string) =>
        set("fold-paper", (g) => {
          if (paper !== "blank") return { ...g, paper };
          const { paper: _gone, ...rest } = g;
          return rest as GroupObject;
        }),
      onFill: (fill: number) => set("fold-fill", (g) => ({ ...g, fill }), 500),
    });
}

/** "Open" and "Save as…" of a single file chip, through the shell's media calls. */
function fileCalls(
  objects: readonly CanvasObject[],
  ids: readonly string[],
  p: EditorProps,
): { openFile?: () => void; saveFileAs?: () => void } {
  const f = ids.length === 1 ? objects.find((o) => o.id === ids[0]) : undefined;
  if (!f || f.type !== "file" || !p.media) return {};
  const { openFile, saveFileAs } = p.media;
  const fail = (e: unknown) => p.onToast?.(errorText(e));
  return {
    openFile: openFile
      ? () => {
          openFile(f.media, f.name).catch(fail);
        }
      : undefined,
    saveFileAs: saveFileAs
      ? () => {
          saveFileAs(f.media, f.name).catch(fail);
        }
      : undefined,
  };
}
