// The backend and page services the media steps use, behind one interface
// so the steps can be driven without a host. `hostMedia` is the real one.

import { api, invokeHost, putMedia, type GifResult, type StoredMedia } from "../../app/api";
import { openDocument } from "../../editor/pdf/documents";
import { DEFAULT_ASPECT } from "../../editor/geometry/pdfLayout";
import { mediaUrl, pictureSize } from "./mediaUrl";
import type { StoredItem } from "./layout";

export interface OpenDialogOptions {
  multiple: boolean;
  directory: boolean;
  filters?: { name: string; extensions: string[] }[];
  title?: string;
}

export interface MediaBackend {
  importPath(path: string): Promise<StoredMedia>;
  put(bytes: Uint8Array, ext: string): Promise<StoredMedia>;
  open(key: string, name: string): Promise<{ how?: string } | null>;
  saveAs(key: string, dest: string): Promise<void>;
  gifSearch(query: string): Promise<GifResult[]>;
  gifFetch(url: string): Promise<StoredMedia>;
  openDialog(options: OpenDialogOptions): Promise<string | string[] | null>;
  saveDialog(options: {
    defaultPath: string;
    filters?: { name: string; extensions: string[] }[];
  }): Promise<string | null>;
  /** A picture's natural size through its media address; fails with "Couldn't read that picture.". */
  pictureSize(item: StoredItem): Promise<{ w: number; h: number }>;
  /** Height ÷ width of every page; fails when the file is no readable PDF. */
  pdfAspects(item: StoredItem): Promise<number[]>;
}

/** Page aspects; a page that does not read takes the one before (or 1.294). */
export async function readPdfAspects(item: StoredItem, base?: string): Promise<number[]> {
  const doc = await openDocument(item.key, item.size, base);
  const out: number[] = [];
  for (let n = 1; n <= doc.numPages; n++) {
    try {
      const page = await doc.getPage(n);
      const vp = page.getViewport({ scale: 1 });
      const a = vp.height / vp.width;
      out.push(Number.isFinite(a) && a > 0 ? a : (out[out.length - 1] ?? DEFAULT_ASPECT));
    } catch {
      out.push(out[out.length - 1] ?? DEFAULT_ASPECT);
    }
  }
  if (out.length === 0) throw new Error("no pages");
  return out;
}

export function hostMedia(base?: string): MediaBackend {
  return {
    importPath: (path) => api.mediaImport(path),
    put: (bytes, ext) => putMedia(bytes, ext),
    open: (key, name) => api.mediaOpen(key, name),
    saveAs: async (key, dest) => {
      await api.mediaSaveAs(key, dest);
    },
    gifSearch: (query) => api.gifSearch(query),
    gifFetch: (url) => api.gifFetch(url),
    openDialog: (options) => invokeHost("plugin:dialog|open", { ...options }),
    saveDialog: (options) => invokeHost("plugin:dialog|save", { ...options }),
    pictureSize: (item) => pictureSize(mediaUrl(item.key, base)),
    pdfAspects: (item) => readPdfAspects(item, base),
  };
}
