// Carries an export out through the export commands and reports it in the
// activity list. Every outside effect comes in through ExportServices, so the
// notebook shell wires the real ones and tests hand fakes.

import type { ExportArgs, ExportMergedArgs } from "../app/api/records";
import type { ActivityList } from "../app/activity/activityList";
import { errorText } from "../common/errors";
import { fileName, parentFolder } from "../common/paths";
import {
  existingFilesMessage,
  isCancellation,
  keepBothName,
  keepBothPlan,
  mergedExportArgs,
  noteExportArgs,
  noteStem,
  planSeparateFiles,
  type ExportFormat,
  type RunnerOptions,
} from "./exportPlan";

export type ConfirmChoice = "ok" | "alt" | null;

export interface ExportServices {
  exportNote(args: ExportArgs): Promise<null>;
  exportNotesMerged(args: ExportMergedArgs): Promise<null>;
  cancelExport(): Promise<null>;
  /** Starts the print browser ahead of a PDF export, where the export would use it. */
  preparePdfExport(): Promise<null>;
  openExported(path: string): Promise<null>;
  pathsExist(paths: string[]): Promise<string[]>;
  revealPath(path: string): Promise<null>;
  activity: Pick<ActivityList, "startActivity" | "updateActivity" | "finishActivity" | "failActivity">;
  toast(message: string): void;
  /** "ok" for the confirm button (here "Keep both"), "alt" for "Replace", null when closed. */
  confirm(title: string, message: string, okLabel: string, altLabel: string): Promise<ConfirmChoice>;
  /** Saves the open note first when it has unsaved changes and is among the paths. */
  saveOpenNoteIfAmong(paths: string[]): Promise<void>;
  /** Keeps the folder for the view and writes it into the UI state and settings. */
  rememberExportFolder(folder: string): void;
  now(): number;
}

/** The destination to write: the file itself, a numbered one, or nothing. */
export async function resolveDestination(dest: string, services: ExportServices): Promise<string | null> {
  const existing = await services.pathsExist([dest]);
  if (!existing.includes(dest)) return dest;
  const choice = await services.confirm(
    "A file already exists",
    `${fileName(dest)} is already there. Keep both adds a number. Replace overwrites it.`,
    "Keep both",
    "Replace",
  );
  if (choice === "alt") return dest;
  if (choice === "ok") return keepBothName(dest, services.pathsExist);
  return null;
}

export async function runExport(
  paths: string[],
  format: ExportFormat,
  options: RunnerOptions,
  services: ExportServices,
): Promise<void> {
  const id = `export-${services.now()}`;
  const { activity } = services;
  const reveal = (path: string) => () => void services.revealPath(path).catch(() => {});
  let started = false;
  try {
    await services.saveOpenNoteIfAmong(paths);
    if (options.separate) {
      await runSeparate(id, paths, format, options, services);
      return;
    }
    const dest = await resolveDestination(options.dest, services);
    if (!dest) return;
    services.rememberExportFolder(parentFolder(dest) ?? "");
    const cancel = () => void services.cancelExport().catch(() => {});
    const title = paths.length === 1 ? `Export · ${noteStem(paths[0])}` : `Export · ${paths.length} notes`;
    activity.startActivity(id, { kind: "export", title, cancel });
    started = true;
    if (paths.length === 1) await services.exportNote(noteExportArgs(paths[0], dest, format, options));
    else await services.exportNotesMerged(mergedExportArgs(paths, format, { ...options, dest }));
    activity.finishActivity(id, {
      detail: "Show in folder",
      open: reveal(dest),
      also: { label: "Open", run: () => void services.openExported(dest).catch(() => {}) },
    });
    services.toast(`Exported ${dest}`);
  } catch (error) {
    if (!started) activity.startActivity(id, { kind: "export", title: "Export" });
    if (isCancellation(error)) {
      activity.finishActivity(id, { detail: "Cancelled" });
      return;
    }
    const text = errorText(error);
    activity.failActivity(id, text);
    services.toast(`Export failed: ${text}`);
  }
}

async function runSeparate(
  id: string,
  paths: string[],
  format: ExportFormat,
  options: RunnerOptions,
  services: ExportServices,
): Promise<void> {
  const folder = options.dest;
  if (!folder) return;
  services.rememberExportFolder(folder);
  let plan = planSeparateFiles(paths, folder, format);
  const existing = await services.pathsExist(plan.map((p) => p.dest));
  if (existing.length > 0) {
    const { title, message } = existingFilesMessage(existing);
    const choice = await services.confirm(title, message, "Keep both", "Replace");
    if (choice === null) return;
    if (choice === "ok") plan = keepBothPlan(plan, existing, folder, format);
  }
  const { activity } = services;
  let cancelled = false;
  const n = plan.length;
  activity.startActivity(id, {
    kind: "export",
    title: `Export · ${n} notes`,
    detail: `0 / ${n}`,
    progress: 0,
    cancel: () => {
      cancelled = true;
      void services.cancelExport().catch(() => {});
    },
  });
  let firstWritten: string | null = null;
  let ok = 0;
  const failures: string[] = [];
  const reveal = () => (firstWritten ? () => void services.revealPath(firstWritten!).catch(() => {}) : undefined);
  for (let i = 0; i < n; i++) {
    if (cancelled) break;
    const file = plan[i];
    try {
      await services.exportNote(noteExportArgs(file.path, file.dest, format, options));
      ok += 1;
      firstWritten ??= file.dest;
    } catch (error) {
      if (isCancellation(error)) {
        cancelled = true;
        break;
      }
      failures.push(`${file.stem}: ${errorText(error)}`);
    }
    activity.updateActivity(id, { detail: `${i + 1} / ${n}`, progress: (i + 1) / n });
  }
  if (cancelled) {
    activity.finishActivity(id, { detail: "Cancelled", open: reveal() });
  } else if (failures.length > 0) {
    activity.failActivity(id, `${ok} exported, ${failures.length} failed: ${failures.join("; ")}`, reveal());
    services.toast(`${ok} exported, ${failures.length} failed`);
  } else {
    activity.finishActivity(id, { detail: `${ok} files · Show in folder`, open: reveal() });
  }
}
