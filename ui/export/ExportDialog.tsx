// The export dialog: format, destination and options, then the runner. The
// notebook shell opens it through useExportDialog's open().

import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { Modal } from "../app/dialogs/Modal";
import { fileName, joinPath } from "../common/paths";
import {
  destinationFromSaveAnswer,
  extensionOf,
  initialChoices,
  mergedFileName,
  noteStem,
  readStoredChoices,
  STORED_KEY,
  type DialogChoices,
  type ExportDefaults,
  type ExportRequest,
  type RunnerOptions,
} from "./exportPlan";
import { runExport, type ExportServices } from "./exportRunner";
import "./export.css";

export interface ExportPickers {
  /** The system's save dialog with one filter; the chosen path, or null. */
  saveFile(proposed: string, filterName: string, extension: string): Promise<string | null>;
  /** The system's folder picker; the chosen folder, or null. */
  pickFolder(start: string): Promise<string | null>;
}

export interface ExportContext {
  services: ExportServices;
  pickers: ExportPickers;
  defaults: ExportDefaults;
  notebookName: string;
  /** The remembered export folder of the view. */
  exportFolder: string;
  /** A note's title as the note list shows it. */
  displayTitle(path: string): string | undefined;
  storage?: Pick<Storage, "getItem" | "setItem">;
}

interface DialogState {
  request: ExportRequest;
  choices: DialogChoices;
  folder: string;
  name: string;
  headers: Record<string, string>;
}

export function useExportDialog(context: ExportContext): { open(request: ExportRequest): void; dialog: ReactNode } {
  const [state, setState] = useState<DialogState | null>(null);
  const storage = context.storage ?? globalThis.localStorage;
  const open = useCallback(
    (request: ExportRequest) => {
      const stored = readStoredChoices(storage?.getItem(STORED_KEY) ?? null);
      const headers: Record<string, string> = {};
      for (const path of request.paths) headers[path] = context.displayTitle(path) ?? noteStem(path);
      setState({
        request,
        choices: initialChoices(stored, context.defaults, request),
        folder: context.exportFolder,
        name: request.paths.length === 1 ? noteStem(request.paths[0]) : mergedFileName(context.notebookName),
        headers,
      });
    },
    [context, storage],
  );
  const dialog = state ? (
    <ExportDialog
      state={state}
      setState={setState}
      context={context}
      storage={storage}
      onClose={() => setState(null)}
    />
  ) : null;
  return { open, dialog };
}

function ExportDialog({
  state,
  setState,
  context,
  storage,
  onClose,
}: {
  state: DialogState;
  setState: (next: DialogState) => void;
  context: ExportContext;
  storage: Pick<Storage, "getItem" | "setItem"> | undefined;
  onClose: () => void;
}) {
  const { request, choices, folder, name, headers } = state;
  const ext = extensionOf(choices.format);
  const separate = request.multi && choices.separate;
  const dest = separate ? folder : folder ? joinPath(folder, `${name}.${ext}`) : "";
  const set = (patch: Partial<DialogChoices>) => setState({ ...state, choices: { ...choices, ...patch } });

  // The print browser takes a moment to start: it starts while the choices
  // are made, once an opening, as soon as PDF is the format.
  const prepared = useRef(false);
  const pdf = choices.format === "pdf";
  const { services } = context;
  useEffect(() => {
    if (!pdf || prepared.current) return;
    prepared.current = true;
    void services.preparePdfExport().catch(() => {});
  }, [pdf, services]);

  async function choose(): Promise<string | null> {
    if (separate) {
      const picked = await context.pickers.pickFolder(folder);
      if (!picked) return null;
      setState({ ...state, folder: picked });
      return picked;
    }
    const proposed = folder ? joinPath(folder, `${name}.${ext}`) : `${name}.${ext}`;
    const chosen = await context.pickers.saveFile(proposed, ext.toUpperCase(), ext);
    if (!chosen) return null;
    const next = destinationFromSaveAnswer(chosen, name, choices.format);
    setState({ ...state, folder: next.folder, name: next.name });
    return next.dest;
  }

  async function start(): Promise<void> {
    const target = dest || (await choose());
    if (!target) return;
    storage?.setItem(
      STORED_KEY,
      JSON.stringify({
        format: choices.format,
        pageNumbers: choices.pageNumbers,
        exportDate: choices.exportDate,
        geometry: choices.geometry,
        separate: choices.separate,
      }),
    );
    onClose();
    const options: RunnerOptions = {
      pageNumbers: choices.pageNumbers,
      headers: choices.titleHeaders ? headers : null,
      exportDate: choices.exportDate,
      geometry: choices.geometry,
      separate,
      dest: target,
    };
    void runExport(request.paths, choices.format, options, context.services);
  }

  const check = (label: string, value: boolean, onChange: (v: boolean) => void) => (
    <label className="export-check">
      <input type="checkbox" checked={value} onChange={(e) => onChange(e.target.checked)} /> {label}
    </label>
  );
  return (
    <Modal
      title={request.multi ? `Export ${request.paths.length} notes` : "Export note"}
      wide={request.multi && choices.titleHeaders}
      onClose={onClose}
      actions={
        <>
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="btn primary" onClick={() => void start()}>
            {dest ? "Export" : "Choose where…"}
          </button>
        </>
      }
    >
      <div className="export-field">
        <span>Format</span>
        {(["pdf", "md"] as const).map((format) => (
          <button
            key={format}
            type="button"
            className={`export-card${choices.format === format ? " selected" : ""}`}
            aria-pressed={choices.format === format}
            onClick={() => set({ format })}
          >
            {format === "pdf" ? "PDF" : "Markdown"}
          </button>
        ))}
      </div>
      <div className="export-field">
        <span>{separate ? "Save in" : "Save to"}</span>
        <span className="export-dest">{dest || "No folder yet"}</span>
        <button type="button" className="btn" onClick={() => void choose()}>
          Change…
        </button>
      </div>
      {request.multi ? check("Separate files, one per note", choices.separate, (v) => set({ separate: v })) : null}
      {choices.format === "pdf" ? (
        <>
          {check("Page numbers", choices.pageNumbers, (v) => set({ pageNumbers: v }))}
          {check("Export date", choices.exportDate, (v) => set({ exportDate: v }))}
        </>
      ) : (
        check("Keep layout positions (for re-import into Tessarine)", choices.geometry, (v) => set({ geometry: v }))
      )}
      {check("Title headers", choices.titleHeaders, (v) => set({ titleHeaders: v }))}
      {choices.titleHeaders && !choices.headerEditorOpen ? (
        <button type="button" className="btn" onClick={() => set({ headerEditorOpen: true })}>
          Edit headers…
        </button>
      ) : null}
      {choices.titleHeaders && choices.headerEditorOpen ? (
        <div className="export-headers">
          {request.paths.map((path) => (
            <label key={path} className="export-header-row">
              <span>{fileName(path)}</span>
              <input
                type="text"
                value={headers[path] ?? ""}
                onChange={(e) => setState({ ...state, headers: { ...headers, [path]: e.target.value } })}
              />
            </label>
          ))}
        </div>
      ) : null}
      {request.multi ? (
        <p className="export-hint">
          {separate
            ? "Each selected note becomes its own file."
            : "Selected notes are combined into one file, in the same order as the note list (top to bottom)."}
        </p>
      ) : null}
    </Modal>
  );
}
