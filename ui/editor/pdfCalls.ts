// What the canvas editor does for its PDF objects: the chosen pages, the
// element's callbacks (choose, reorder, drop one page out, masks) and the
// page menu's operations, each one undo step with its label.

import { useCallback, useRef, useState, type MutableRefObject } from "react";
import type { MenuItem, ShowMenu } from "./contextMenu";
import type { EditorProps } from "./editorTypes";
import { objectBounds, type Heights } from "./geometry/bounds";
import { mediaUrl } from "../common/mediaUrl";
import { withObjects, type CanvasObject, type PdfObject } from "./model";
import { planJoin } from "./pdf/join";
import { layoutHeader, pdfMenuItems } from "./pdf/menu";
import {
  applyJoin,
  choosePages,
  dropPages,
  joinOrder,
  masksOf,
  separatePages,
  setMasks,
  storeNumbering,
  type LastDrops,
} from "./pdf/pageOps";
import type { PdfCalls } from "./pdf/PdfView";

interface Deps {
  objectsRef: MutableRefObject<CanvasObject[]>;
  selRef: MutableRefObject<string[]>;
  propsRef: MutableRefObject<EditorProps>;
  heights: Heights;
  update(list: CanvasObject[]): void;
  setSelection(ids: string[]): void;
  /** Starts moving (or resizing, with the handle's name) the object under a press. */
  press(e: PointerEvent, id: string, handle: string | null): boolean;
}

export interface ObjectMenuCalls {
  cut(ids: string[]): void;
  copy(ids: string[]): void;
  paste?: () => void;
  front(ids: string[]): void;
  back(ids: string[]): void;
  remove(ids: string[]): void;
}

async function readMedia(key: string, base?: string): Promise<Uint8Array> {
  const r = await fetch(mediaUrl(key, base));
  if (!r.ok) throw new Error(`media-missing: ${key}`);
  return new Uint8Array(await r.arrayBuffer());
}

export function usePdfCalls({ objectsRef, selRef, propsRef, heights, update, setSelection, press }: Deps) {
  const [chosen, setChosenState] = useState<Map<string, number[]>>(() => new Map());
  const chosenRef = useRef(chosen);
  const lastDrops = useRef<LastDrops>(new Map());

  const setChosen = useCallback((m: Map<string, number[]>) => {
    chosenRef.current = m;
    setChosenState(m);
  }, []);

  const change = useCallback(
    (label: string, list: CanvasObject[] | null) => {
      if (!list) return;
      propsRef.current.snapshot(label);
      update(list);
    },
    [propsRef, update],
  );

  const replace = useCallback(
    (id: string, fn: (o: PdfObject) => PdfObject): CanvasObject[] =>
      objectsRef.current.map((o) => (o.id === id && o.type === "pdf" ? fn(o) : o)),
    [objectsRef],
  );

  const choose = useCallback(
    (id: string, pages: number[], toggle: boolean, keep: boolean) => {
      setChosen(choosePages(chosenRef.current, id, pages, toggle, keep));
      if (!toggle && !keep) setSelection([id]);
      else if (!selRef.current.includes(id)) setSelection([...selRef.current, id]);
    },
    [selRef, setChosen, setSelection],
  );

  const drop = useCallback(
    (id: string, pages: number[]) => {
      const r = dropPages(objectsRef.current, id, pages, lastDrops.current, undefined, (o) => objectBounds(o, heights));
      if (!r) return;
      change("pdf-drop", r.objects);
      setChosen(new Map([...chosenRef.current].filter(([k]) => k !== id)));
      setSelection([r.id]);
    },
    [change, heights, objectsRef, setChosen, setSelection],
  );

  const setObjectMasks = useCallback(
    (id: string, masks: Parameters<PdfCalls["setMasks"]>[0], mode?: "default" | "custom") => {
      if (mode) storeNumbering(mode);
      change(
        "pdf-masks",
        replace(id, (o) => setMasks(o, masks, mode)),
      );
    },
    [change, replace],
  );

  const callsFor = useCallback(
    (id: string): PdfCalls => ({
      choose: (pages, toggle, keep) => choose(id, pages, toggle, keep),
      move: (e) => {
        press(e, id, null);
      },
      resize: (e) => {
        press(e, id, "pdf-resize");
      },
      reorder: (pages, aspects) =>
        change(
          "pdf-reorder",
          replace(id, (o) => ({ ...o, pages, aspects })),
        ),
      dropOne: (page) => drop(id, [page]),
      setMasks: (masks, mode) => setObjectMasks(id, masks, mode),
    }),
    [change, choose, drop, press, replace, setObjectMasks],
  );

  const join = useCallback(async () => {
    const members = joinOrder(objectsRef.current, selRef.current);
    if (members.length < 2) return;
    const p = propsRef.current;
    const media = p.media;
    try {
      const plan = await planJoin(members, {
        read: (key) => readMedia(key, p.mediaBase),
        put: (bytes, ext) => (media ? media.put(bytes, ext) : Promise.reject(new Error("no media store"))),
      });
      // The members must still be there as they were when the join began.
      const now = joinOrder(
        objectsRef.current,
        members.map((m) => m.id),
      );
      if (now.length !== members.length) return;
      const r = applyJoin(objectsRef.current, now, plan);
      p.snapshot("pdf-join");
      objectsRef.current = r.objects;
      const stored = plan.stored;
      p.onUpdate((n) => ({
        ...withObjects(n, r.objects),
        ...(stored ? { media: { ...(n.media ?? {}), [stored.key]: { mime: stored.mime, size: stored.size } } } : {}),
      }));
      setChosen(new Map());
      setSelection([r.id]);
    } catch (e) {
      // The note stays as it was.
      console.error("Joining PDF pages failed", e);
    }
  }, [objectsRef, propsRef, selRef, setChosen, setSelection]);

  /** The page menu for a right click on page `index` of object `id`; false when not a PDF page. */
  const openPageMenu = useCallback(
    (
      showMenu: ShowMenu,
      client: { x: number; y: number },
      id: string,
      index: number,
      editable: boolean,
      calls: ObjectMenuCalls,
    ): boolean => {
      const o = objectsRef.current.find((q): q is PdfObject => q.id === id && q.type === "pdf");
      if (!o || index < 0 || index >= o.pages.length) return false;
      const page = o.pages[index];
      const mine = chosenRef.current.get(id) ?? [];
      let pages = mine;
      if (!mine.includes(page)) {
        pages = [page];
        const next = new Map(chosenRef.current).set(id, pages);
        setChosen(next);
      }
      if (!selRef.current.includes(id)) setSelection([id]);
      const ids = selRef.current.includes(id) ? selRef.current : [id];
      const pdfsSelected = objectsRef.current.filter((q) => q.type === "pdf" && ids.includes(q.id)).length;
      const items: MenuItem[] = pdfMenuItems(o, index, pages, editable, {
        cut: () => calls.cut(ids),
        copy: () => calls.copy(ids),
        paste: calls.paste,
        front: () => calls.front(ids),
        back: () => calls.back(ids),
        toggleLock: () =>
          change(
            o.locked ? "unlock" : "lock",
            replace(id, (q) =>
              q.locked ? (({ locked: _, ...rest }) => rest as PdfObject)(q) : { ...q, locked: true },
            ),
          ),
        join:
          pdfsSelected >= 2
            ? () => {
                void join();
              }
            : undefined,
        numbering: (custom) => setObjectMasks(id, custom ? masksOf(o) : null, custom ? "custom" : "default"),
        drop: (list) => drop(id, list),
        separate: () => {
          const r = separatePages(objectsRef.current, id);
          if (!r) return;
          change("pdf-separate", r.objects);
          setSelection(r.ids);
        },
        remove: () => calls.remove(ids),
      });
      showMenu(
        client,
        items,
        editable
          ? (close) =>
              layoutHeader(o.layout, (layout) => {
                close();
                change(
                  "pdf-layout",
                  replace(id, (q) => ({ ...q, layout })),
                );
              })
          : undefined,
      );
      return true;
    },
    [change, drop, join, objectsRef, replace, selRef, setChosen, setObjectMasks, setSelection],
  );

  return { chosen, callsFor, openPageMenu };
}
