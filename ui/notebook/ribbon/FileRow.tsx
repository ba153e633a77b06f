import { api } from "../../app/api";
import { strings } from "../../app/strings";
import type { RibbonProps } from "./ribbonTypes";

export function saveSetting(p: RibbonProps, change: Partial<RibbonProps["settings"]>): void {
  const next = { ...p.settings, ...change };
  p.onSettings(next);
  (p.saveSettings ?? api.saveSettings)(next).catch((e: unknown) => p.toast(typeof e === "string" ? e : String(e)));
}

export function FileRow(p: RibbonProps) {
  const saveTitle = !p.note ? strings.openNoteFirst : p.dirty ? "Save (Ctrl+S)" : strings.nothingToSave;
  return (
    <div className="rb-section" data-tab="File" role="toolbar" aria-label="File">
      <label className="rb-switch" title="Auto-save">
        <input
          type="checkbox"
          checked={p.settings.autosave}
          onChange={(e) => saveSetting(p, { autosave: e.target.checked })}
        />
        <span>Auto-save</span>
      </label>
      <button
        type="button"
        className="rb-btn"
        data-command="save"
        title={saveTitle}
        disabled={!p.note || p.readOnly}
        onClick={p.onSave}
      >
        Save
      </button>
      <button
        type="button"
        className="rb-btn"
        data-command="export"
        title={p.note ? "Export note" : strings.openNoteFirst}
        disabled={!p.note}
        onClick={p.onExport}
      >
        ⇪ Export note
      </button>
      {p.mode === "notebook" && (
        <button
          type="button"
          className="rb-btn"
          data-command="export-multiple"
          title={p.hasNotes ? "Notes above the first separator, or every note" : strings.noNotesToExport}
          disabled={!p.hasNotes}
          onClick={p.onExportMultiple}
        >
          ⇪ Export multiple
        </button>
      )}
      <button
        type="button"
        className="rb-btn"
        data-command="import-markdown"
        title={strings.importMarkdownTitle}
        onClick={p.onImportMarkdown}
      >
        Import Markdown
      </button>
    </div>
  );
}
