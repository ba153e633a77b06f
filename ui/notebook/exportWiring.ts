// The export dialog's services as the notebook shell provides them: the
// export commands, the shared activity list, the system's file pickers and
// the shell's own save and UI-state writes.

import { useCallback, useMemo, useRef, type ReactNode } from "react";
import { api, invokeHost } from "../app/api";
import { activityList } from "../app/activity/activityList";
import { useExportDialog, type ExportContext } from "../export/ExportDialog";
import type { ConfirmChoice } from "../export/exportRunner";
import type { ExportDefaults } from "../export/exportPlan";
import type { NotebookShellProps } from "../app/screens";
import { strings } from "../app/strings";
import type { ConfirmOnce, NoteSession } from "./useNoteSession";

export interface ExportWiring {
  toast(text: string): void;
  confirm(title: string, message: string, okLabel: string, altLabel: string): Promise<ConfirmChoice>;
  saveOpenNoteIfAmong(paths: string[]): Promise<void>;
  rememberExportFolder(folder: string): void;
  exportFolder: string;
  notebookName: string;
  defaults: ExportDefaults;
  displayTitle(path: string): string | undefined;
}

export function exportContext(w: ExportWiring): ExportContext {
  return {
    services: {
      exportNote: (args) => api.exportNote(args),
      exportNotesMerged: (args) => api.exportNotesMerged(args),
      cancelExport: () => api.cancelExport(),
      preparePdfExport: () => api.preparePdfExport(),
      openExported: (path) => api.openExported(path),
      pathsExist: (paths) => api.pathsExist(paths),
      revealPath: (path) => api.revealPath(path),
      activity: activityList,
      toast: w.toast,
      confirm: w.confirm,
      saveOpenNoteIfAmong: w.saveOpenNoteIfAmong,
      rememberExportFolder: w.rememberExportFolder,
      now: () => Date.now(),
    },
    pickers: {
      saveFile: (proposed, filterName, extension) =>
        invokeHost("plugin:dialog|save", {
          defaultPath: proposed,
          filters: [{ name: filterName, extensions: [extension] }],
        }),
      pickFolder: async (start) => {
        const answer = await invokeHost("plugin:dialog|open", {
          directory: true,
          multiple: false,
          defaultPath: start,
        });
        return Array.isArray(answer) ? (answer[0] ?? null) : answer;
      },
    },
    defaults: w.defaults,
    notebookName: w.notebookName,
    exportFolder: w.exportFolder,
    displayTitle: w.displayTitle,
  };
}

/** The default name of an export of several notes: the notebook's name without unsafe characters. */
export function notebookExportName(name: string): string {
  return name.replace(/[<>:"/\\|?*]/g, "").trim() || "notes";
}

/**
 * The export dialog for the shell: a function that opens it for some notes
 * (several form for more than one; a toast for none), with the dialog to render.
 */
export function useShellExport(w: ExportWiring): { open(paths: string[]): void; dialog: ReactNode } {
  const latest = useRef(w);
  latest.current = w;
  const { exportFolder, notebookName, defaults } = w;
  const context = useMemo(
    () =>
      exportContext({
        toast: (t) => latest.current.toast(t),
        confirm: (...a) => latest.current.confirm(...a),
        saveOpenNoteIfAmong: (paths) => latest.current.saveOpenNoteIfAmong(paths),
        rememberExportFolder: (folder) => latest.current.rememberExportFolder(folder),
        displayTitle: (path) => latest.current.displayTitle(path),
        exportFolder,
        notebookName,
        defaults,
      }),
    [exportFolder, notebookName, defaults],
  );
  const exporter = useExportDialog(context);
  const { open } = exporter;
  const openFor = useCallback(
    (paths: string[]) => {
      if (paths.length === 0) latest.current.toast(strings.noNotesToExport);
      else open({ paths, multi: paths.length > 1 });
    },
    [open],
  );
  return { open: openFor, dialog: exporter.dialog };
}

/**
 * The shell's export: the open note is saved first when it is among those
 * exported, and the folder chosen last is kept in the notebook's UI state
 * and in the settings.
 */
export function useNotebookExport(
  session: NoteSession,
  props: NotebookShellProps,
  toast: (text: string) => void,
  confirm: ConfirmOnce,
): { open(paths: string[]): void; dialog: ReactNode } {
  const propsRef = useRef(props);
  propsRef.current = props;
  const { saver, noteRef, uiRef, setUi, sortedRef } = session;
  return useShellExport({
    toast,
    confirm: (title, message, okLabel, altLabel) => confirm({ title, message, okLabel, altLabel }),
    saveOpenNoteIfAmong: async (paths) => {
      const cur = noteRef.current;
      if (cur && saver.dirty && paths.includes(cur.path)) await saver.saveNow();
    },
    rememberExportFolder: (folder) => {
      const next = { ...uiRef.current, last_export_dir: folder };
      setUi(next);
      if (propsRef.current.mode === "notebook") api.setNotebookUi(propsRef.current.path, next).catch(() => undefined);
      const settings = propsRef.current.settings;
      if (settings.last_export_dir !== folder) {
        const s = { ...settings, last_export_dir: folder };
        propsRef.current.onSettings(s);
        api.saveSettings(s).catch(() => undefined);
      }
    },
    exportFolder: session.ui.last_export_dir ?? props.settings.last_export_dir ?? "",
    notebookName: notebookExportName(session.notebook?.name ?? ""),
    defaults: props.settings.export_defaults,
    displayTitle: (p) => sortedRef.current.find((n) => n.path === p)?.display_title || undefined,
  });
}
