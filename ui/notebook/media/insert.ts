// The steps that bring media into the open note: the Media menu's
// pictures, PDFs and files, imports by path (dialog and drops), pasted
// files, stored items handed over by other panes, and GIFs. Each file that
// fails is reported on its own; the others still arrive.

import type { GifResult, StoredMedia } from "../../app/api";
import { strings } from "../../app/strings";
import type { EditorHandle } from "../../editor/editorTypes";
import type { Heights } from "../../editor/geometry/bounds";
import { defaultNumbering } from "../../editor/pdf/pageOps";
import {
  newId,
  objectsOf,
  withObjects,
  type CanvasObject,
  type MediaInfo,
  type NotePayload,
  type Snapshot,
  type Update,
} from "../../editor/model";
import type { MediaBackend } from "./backend";
import { extensionOf, fitPicture, isPdfItem, isPictureItem, MAX_FILE_BYTES, measureName } from "./files";
import {
  adoptByCentre,
  pdfColumn,
  pictureColumn,
  placeItems,
  placementLabel,
  zAbove,
  type Point,
  type ProbedItem,
  type StoredItem,
} from "./layout";
import { errorText } from "../../common/errors";
import { fileName } from "../../common/paths";

/** The open note as the media steps see it. */
export interface NoteTarget {
  /** The open note, or null when none is open. */
  note(): NotePayload | null;
  update(fn: Update): void;
  snapshot: Snapshot;
  view(): EditorHandle | null;
  heights?(): Heights | undefined;
  toast(text: string): void;
}

export const PICTURE_FILTER = { name: "Pictures", extensions: ["png", "jpg", "jpeg", "gif", "bmp", "webp"] };
export const PDF_FILTER = { name: "PDF", extensions: ["pdf"] };

function centreOr(t: NoteTarget, fallback: Point): Point {
  const c = t.view()?.center();
  return c && Number.isFinite(c.x) && Number.isFinite(c.y) ? { x: c.x, y: c.y } : fallback;
}

/** Adds objects and their media entries in one change. */
function addToNote(objects: CanvasObject[], media: Record<string, MediaInfo>): Update {
  return (n) => ({ ...withObjects(n, objects), media: { ...(n.media ?? {}), ...media } });
}

function entry(item: StoredItem): Record<string, MediaInfo> {
  return { [item.key]: { mime: item.mime, size: item.size } };
}

function asPaths(chosen: string | string[] | null): string[] {
  if (chosen === null) return [];
  return Array.isArray(chosen) ? chosen : [chosen];
}

/** Imports each path; failures keep the file's name and the error. */
export async function importPaths(
  be: MediaBackend,
  paths: readonly string[],
): Promise<{ items: StoredMedia[]; failed: { name: string; error: string }[] }> {
  const items: StoredMedia[] = [];
  const failed: { name: string; error: string }[] = [];
  for (const path of paths) {
    try {
      const item = await be.importPath(path);
      items.push({ ...item, name: item.name || fileName(path) });
    } catch (e) {
      failed.push({ name: fileName(path), error: errorText(e, "") });
    }
  }
  return { items, failed };
}

async function chooseAndImport(
  t: NoteTarget,
  be: MediaBackend,
  filter: { name: string; extensions: string[] },
): Promise<StoredMedia[]> {
  const chosen = asPaths(await be.openDialog({ multiple: true, directory: false, filters: [filter] }));
  const { items, failed } = await importPaths(be, chosen);
  for (const f of failed) t.toast("Couldn't read " + f.name);
  return items;
}

/** Media menu → Image: one column of pictures at the view centre. */
export async function insertPictures(t: NoteTarget, be: MediaBackend): Promise<void> {
  if (!t.note()) return;
  const items = await chooseAndImport(t, be, PICTURE_FILTER);
  if (items.length === 0) return;
  const sized = await Promise.all(
    items.map(async (item) => {
      const s = await be.pictureSize(item).catch(() => ({ w: 320, h: 220 }));
      return { item, w: s.w, h: s.h };
    }),
  );
  const at = centreOr(t, { x: 360, y: 300 });
  t.snapshot("insert-image");
  t.update((n) => {
    const objects = objectsOf(n);
    const added = pictureColumn(sized, at, zAbove(objects));
    const media = Object.assign({}, ...items.map(entry));
    return addToNote(adoptByCentre([...objects, ...added], added, t.heights?.()), media)(n);
  });
}

async function aspectsOf(
  t: NoteTarget,
  be: MediaBackend,
  items: StoredMedia[],
): Promise<{ item: StoredItem; aspects: number[] }[]> {
  const out: { item: StoredItem; aspects: number[] }[] = [];
  for (const item of items) {
    try {
      out.push({ item, aspects: await be.pdfAspects(item) });
    } catch {
      t.toast("Couldn't read " + (item.name || "that PDF"));
    }
  }
  return out;
}

/** Media menu → Pdf: one PDF object per file, below everything. */
export async function insertPdfs(t: NoteTarget, be: MediaBackend): Promise<void> {
  if (!t.note()) return;
  const chosen = asPaths(await be.openDialog({ multiple: true, directory: false, filters: [PDF_FILTER] }));
  if (chosen.length === 0) return;
  t.toast(chosen.length > 1 ? "Reading PDFs…" : "Reading PDF…");
  const { items, failed } = await importPaths(be, chosen);
  for (const f of failed) t.toast("Couldn't read " + f.name);
  const pdfs = await aspectsOf(t, be, items);
  if (pdfs.length === 0) return;
  const at = centreOr(t, { x: 360, y: 200 });
  const numbering = defaultNumbering();
  t.snapshot("insert-pdf");
  t.update((n) => {
    const objects = objectsOf(n);
    const added = pdfColumn(objects, pdfs, at, numbering);
    return addToNote(
      adoptByCentre([...objects, ...added], added, t.heights?.()),
      Object.assign({}, ...pdfs.map((p) => entry(p.item))),
    )(n);
  });
}

/** Reads what each item is: a PDF with pages, a picture with a size, or a file. */
export async function probeItems(be: MediaBackend, items: readonly StoredItem[]): Promise<ProbedItem[]> {
  const out: ProbedItem[] = [];
  for (const item of items) {
    if (isPdfItem(item)) {
      try {
        out.push({ kind: "pdf", item, aspects: await be.pdfAspects(item) });
        continue;
      } catch {
        // Not readable as a PDF: it is placed by the rules below.
      }
    }
    if (isPictureItem(item)) {
      try {
        const s = await be.pictureSize(item);
        out.push({ kind: "picture", item, w: s.w, h: s.h });
        continue;
      } catch {
        // Not readable as a picture: it becomes a chip.
      }
    }
    out.push({ kind: "file", item, nameWidth: measureName(item.name || "file") });
  }
  return out;
}

/** Stored items placed at a world point, else at the view centre. */
export async function placeStored(
  t: NoteTarget,
  be: MediaBackend,
  items: readonly StoredItem[],
  at?: Point,
): Promise<void> {
  if (items.length === 0 || !t.note()) return;
  const probed = await probeItems(be, items);
  const point = at ?? centreOr(t, { x: 360, y: 240 });
  const numbering = defaultNumbering();
  t.snapshot(placementLabel(probed));
  t.update((n) => {
    const p = placeItems(objectsOf(n), probed, point, numbering, t.heights?.());
    return addToNote(p.objects, p.media)(n);
  });
}

/** Paths from the dialog or a drop: imported, then placed at the point. */
export async function importPathsAt(
  t: NoteTarget,
  be: MediaBackend,
  paths: readonly string[],
  at?: Point,
): Promise<void> {
  if (!t.note()) {
    t.toast(strings.fileOpenNoteFirst);
    return;
  }
  const { items, failed } = await importPaths(be, paths);
  for (const f of failed) t.toast(strings.fileReadError(f.name, f.error));
  await placeStored(t, be, items, at);
}

/** Media menu → File. */
export async function addFilesFromDialog(t: NoteTarget, be: MediaBackend): Promise<void> {
  if (!t.note()) {
    t.toast(strings.fileOpenNoteFirst);
    return;
  }
  const chosen = asPaths(await be.openDialog({ multiple: true, directory: false, title: strings.fileInsertTitle }));
  if (chosen.length > 0) await importPathsAt(t, be, chosen);
}

/** Files pasted from the system (any that are not pictures): stored, placed at the view centre. */
export async function pasteFiles(t: NoteTarget, be: MediaBackend, files: readonly File[]): Promise<void> {
  if (!t.note()) {
    t.toast(strings.fileOpenNoteFirst);
    return;
  }
  const items: StoredItem[] = [];
  for (const file of files) {
    const name = file.name || "file";
    if (file.size > MAX_FILE_BYTES) {
      t.toast(strings.fileReadError(name, "file-too-large"));
      continue;
    }
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const stored = await be.put(bytes, extensionOf(file.name) ?? "bin");
      items.push({ ...stored, name });
    } catch (e) {
      t.toast(strings.fileReadError(name, errorText(e, "")));
    }
  }
  await placeStored(t, be, items);
}

/** A drop: physical pixels ÷ the device pixel ratio → client → world. */
export function dropPoint(view: EditorHandle | null, physical: Point, dpr: number): Point | undefined {
  if (!view) return undefined;
  const ratio = Number.isFinite(dpr) && dpr > 0 ? dpr : 1;
  return view.point(physical.x / ratio, physical.y / ratio);
}

export const GIF_FAILED = "Couldn't add that GIF.";

/** A picked GIF: fetched, stored, fitted and centred in the view. */
export async function insertGif(t: NoteTarget, be: MediaBackend, gif: GifResult): Promise<void> {
  if (!t.note()) return;
  t.toast("Adding GIF…");
  try {
    const stored = await be.gifFetch(gif.url);
    let w = gif.w;
    let h = gif.h;
    if (!(w > 0 && h > 0)) {
      const s = await be.pictureSize(stored).catch(() => ({ w: 0, h: 0 }));
      w = s.w;
      h = s.h;
    }
    const { width, height } = w > 0 && h > 0 ? fitPicture(w, h) : { width: 240, height: 180 };
    const c = centreOr(t, { x: 360, y: 300 });
    t.snapshot("insert-image");
    t.update((n) => {
      const objects = objectsOf(n);
      const img: CanvasObject = {
        id: newId("i"),
        type: "image",
        x: c.x - width / 2,
        y: c.y - height / 2,
        z: zAbove(objects),
        media: stored.key,
        width,
        height,
      };
      return addToNote(adoptByCentre([...objects, img], [img], t.heights?.()), entry(stored))(n);
    });
  } catch (e) {
    t.toast(errorText(e, "") || GIF_FAILED);
  }
}
