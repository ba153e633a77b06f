// The "Checklist file" control of the settings screen: where the checklist's
// Markdown file lies. The settings screen supplies its save step and the
// system's save dialog.

import type { Settings } from "../app/api";
import { strings } from "../app/strings";
import { withMarkdownExtension } from "./checklistModel";

/** The system's save dialog: the chosen path, or null when cancelled. */
export type SaveFileDialog = (options: {
  title: string;
  defaultPath: string;
  filterName: string;
  extension: string;
}) => Promise<string | null>;

export interface ChecklistFileControlProps {
  settings: Settings;
  onSave: (settings: Settings) => void | Promise<unknown>;
  saveFile: SaveFileDialog;
}

export function ChecklistFileControl({ settings, onSave, saveFile }: ChecklistFileControlProps) {
  const chosen = (settings.checklist_path ?? "").trim();

  async function choose(): Promise<void> {
    let picked: string | null;
    try {
      picked = await saveFile({
        title: strings.checklistFilePickTitle,
        defaultPath: chosen || "checklist.md",
        filterName: "Markdown",
        extension: "md",
      });
    } catch {
      return;
    }
    if (!picked) return;
    await onSave({ ...settings, checklist_path: withMarkdownExtension(picked) });
  }

  return (
    <div className="checklist-file">
      <div className="checklist-file-row">
        <span className="checklist-file-label">{strings.checklistFileLabel}</span>
        <span className="checklist-file-path" title={chosen || undefined}>
          {chosen || strings.checklistFileDefault}
        </span>
      </div>
      <div className="checklist-file-buttons">
        <button type="button" className="btn" onClick={() => void choose()}>
          {chosen ? strings.checklistFileChange : strings.checklistFilePick}
        </button>
        {chosen ? (
          <button type="button" className="btn" onClick={() => void onSave({ ...settings, checklist_path: null })}>
            {strings.checklistFileUseDefault}
          </button>
        ) : null}
      </div>
      <small className="muted">{strings.checklistFileHint}</small>
    </div>
  );
}
