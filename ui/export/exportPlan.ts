// The export's pure rules: names, paths, stored choices, the plan of
// separate files and the arguments the export commands receive.

import type { ExportArgs, ExportMergedArgs } from "../app/api/records";
import { errorText } from "../common/errors";
import { fileName, joinPath, parentFolder } from "../common/paths";

export type ExportFormat = "pdf" | "md";

/** What opens the dialog: the notes in export order, and the several-notes form. */
export interface ExportRequest {
  paths: string[];
  multi: boolean;
}

/** The choices kept under "tn.export.last" (title headers never are). */
export interface StoredChoices {
  format?: unknown;
  pageNumbers?: unknown;
  exportDate?: unknown;
  geometry?: unknown;
  separate?: unknown;
}

export const STORED_KEY = "tn.export.last";

export interface ExportDefaults {
  page_numbers: boolean;
  export_date: boolean;
  geometry_block: boolean;
  title_headers: boolean;
}

export interface DialogChoices {
  format: ExportFormat;
  pageNumbers: boolean;
  exportDate: boolean;
  geometry: boolean;
  titleHeaders: boolean;
  separate: boolean;
  headerEditorOpen: boolean;
}

/** What the dialog hands the runner. */
export interface RunnerOptions {
  pageNumbers: boolean;
  /** Header text per note path, or null when title headers are off. */
  headers: Record<string, string> | null;
  exportDate: boolean;
  geometry: boolean;
  separate: boolean;
  /** A file path, or a folder for separate files. */
  dest: string;
}

export function extensionOf(format: ExportFormat): string {
  return format === "md" ? "md" : "pdf";
}

/** A missing or unreadable value counts as an empty object. */
export function readStoredChoices(raw: string | null): StoredChoices {
  if (!raw) return {};
  try {
    const value: unknown = JSON.parse(raw);
    return value && typeof value === "object" && !Array.isArray(value) ? (value as StoredChoices) : {};
  } catch {
    return {};
  }
}

export function initialChoices(stored: StoredChoices, defaults: ExportDefaults, request: ExportRequest): DialogChoices {
  const flag = (value: unknown, fallback: boolean) => (typeof value === "boolean" ? value : fallback);
  return {
    format: stored.format === "md" ? "md" : "pdf",
    pageNumbers: flag(stored.pageNumbers, defaults.page_numbers),
    exportDate: flag(stored.exportDate, defaults.export_date),
    geometry: flag(stored.geometry, defaults.geometry_block),
    titleHeaders: request.multi ? defaults.title_headers : false,
    separate: request.multi && stored.separate === true,
    headerEditorOpen: request.paths.length <= 5,
  };
}

/** The last path component without a final ".note" (any case), or "note". */
export function noteStem(path: string): string {
  const stem = fileName(path).replace(/\.note$/i, "");
  return stem || "note";
}

/** A notebook name fit for a file name, or "notes". */
export function mergedFileName(notebookName: string): string {
  const cleaned = notebookName.replace(/[<>:"/\\|?*]/g, "").trim();
  return cleaned || "notes";
}

/** The destination after the save dialog: one extension, exactly. */
export function destinationFromSaveAnswer(
  chosen: string,
  currentName: string,
  format: ExportFormat,
): { folder: string; name: string; dest: string } {
  const folder = parentFolder(chosen) ?? "";
  const stripped = fileName(chosen).replace(/\.(pdf|md)$/i, "");
  const name = stripped || currentName;
  return { folder, name, dest: joinPath(folder, `${name}.${extensionOf(format)}`) };
}

/** "<rest> (<k>).<ext>" for k from 2: the first free name, or null after 198 tries. */
export async function keepBothName(
  dest: string,
  exists: (paths: string[]) => Promise<string[]>,
): Promise<string | null> {
  const dot = dest.lastIndexOf(".");
  const cut = dot > dest.lastIndexOf("/") ? dot : dest.length;
  const rest = dest.slice(0, cut);
  const ext = dest.slice(cut);
  for (let k = 2; k <= 199; k++) {
    const candidate = `${rest} (${k})${ext}`;
    const taken = await exists([candidate]);
    if (!taken.includes(candidate)) return candidate;
  }
  return null;
}

export interface PlannedFile {
  path: string;
  stem: string;
  dest: string;
}

/** One file per note; equal stems (ignoring case) get " (k)" from 2. */
export function planSeparateFiles(paths: string[], folder: string, format: ExportFormat): PlannedFile[] {
  const used = new Set<string>();
  const ext = extensionOf(format);
  return paths.map((path) => {
    const stem = noteStem(path);
    let name = stem;
    for (let k = 2; used.has(name.toLowerCase()); k++) name = `${stem} (${k})`;
    used.add(name.toLowerCase());
    return { path, stem, dest: joinPath(folder, `${name}.${ext}`) };
  });
}

/** "Keep both" for separate files: every existing planned file gets the next free number. */
export function keepBothPlan(
  plan: PlannedFile[],
  existing: string[],
  folder: string,
  format: ExportFormat,
): PlannedFile[] {
  const ext = extensionOf(format);
  const existingSet = new Set(existing);
  const taken = new Set([
    ...plan.map((p) => fileName(p.dest).toLowerCase()),
    ...existing.map((p) => fileName(p).toLowerCase()),
  ]);
  return plan.map((file) => {
    if (!existingSet.has(file.dest)) return file;
    for (let k = 2; ; k++) {
      const name = `${file.stem} (${k}).${ext}`;
      if (taken.has(name.toLowerCase())) continue;
      taken.add(name.toLowerCase());
      return { ...file, dest: joinPath(folder, name) };
    }
  });
}

/** The confirmation text for separate files that exist already. */
export function existingFilesMessage(existing: string[]): { title: string; message: string } {
  const names = existing.slice(0, 3).map(fileName).join(", ");
  const more = existing.length > 3 ? ` and ${existing.length - 3} more` : "";
  return {
    title: existing.length === 1 ? "A file already exists" : `${existing.length} files already exist`,
    message: `${names}${more}. Keep both adds a number. Replace overwrites them.`,
  };
}

/**
 * With title headers off the notes get "" (no title block): leaving the
 * header out would make the writer title each note with its name.
 */
export function noteExportArgs(path: string, dest: string, format: ExportFormat, options: RunnerOptions): ExportArgs {
  return {
    notePath: path,
    dest,
    format,
    pageNumbers: options.pageNumbers,
    titleHeader: options.headers ? (options.headers[path] ?? noteStem(path)) : "",
    exportDate: options.exportDate,
    geometryBlock: options.geometry,
  };
}

export function mergedExportArgs(paths: string[], format: ExportFormat, options: RunnerOptions): ExportMergedArgs {
  const headers: Record<string, string> = {};
  for (const path of paths) headers[path] = options.headers ? (options.headers[path] ?? noteStem(path)) : "";
  return {
    notePaths: paths,
    dest: options.dest,
    format,
    pageNumbers: options.pageNumbers,
    titleHeaders: headers,
    exportDate: options.exportDate,
    geometryBlock: options.geometry,
  };
}

/** Cancellation shows in any error whose text holds "export cancelled", in any case. */
export function isCancellation(error: unknown): boolean {
  return errorText(error).toLowerCase().includes("export cancelled");
}

/** Rows from the drag's start to the row under the pointer (inclusive) take the start's opposite. */
export function dragSelection(
  order: string[],
  ticked: ReadonlySet<string>,
  start: string,
  current: string,
): Set<string> {
  const from = order.indexOf(start);
  const to = order.indexOf(current);
  const next = new Set(ticked);
  if (from < 0 || to < 0) return next;
  const value = !ticked.has(start);
  for (let i = Math.min(from, to); i <= Math.max(from, to); i++) {
    if (value) next.add(order[i]);
    else next.delete(order[i]);
  }
  return next;
}

/** Entering selection: the notes above the first separator, or every note. */
export function initialSelection(rows: Array<{ path: string } | "separator">): Set<string> {
  const ticked = new Set<string>();
  for (const row of rows) {
    if (row === "separator") break;
    ticked.add(row.path);
  }
  return ticked;
}
