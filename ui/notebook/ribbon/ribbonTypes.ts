// The props the notebook shell gives the ribbon.

import type { Settings } from "../../app/api";
import type { EditorHandle } from "../../editor/editorTypes";
import type { NotePayload, Snapshot, Update } from "../../editor/model";
import type { MediaMenuActions } from "../media/MediaMenu";
import type { RibbonState } from "./useRibbonState";

export interface RibbonProps {
  state: RibbonState;
  mode: "notebook" | "standalone";
  /** The open note, null while none is open. */
  note: NotePayload | null;
  readOnly: boolean;
  dirty: boolean;
  /** The notebook lists at least one note (for Export multiple). */
  hasNotes: boolean;
  settings: Settings;
  onSettings(next: Settings): void;
  /** The editor's selected object ids. */
  selection: readonly string[];
  update(fn: Update): void;
  snapshot: Snapshot;
  view(): EditorHandle | null;
  toast(text: string): void;
  /** The text window selected alone as an object (the Edit row formats it whole). */
  markedId?: string | null;
  media: MediaMenuActions;
  onSave(): void;
  onExport(): void;
  onExportMultiple(): void;
  onImportMarkdown(): void;
  onUndo(): void;
  onRedo(): void;
  /** Persists the settings record; `api.saveSettings` when not given. */
  saveSettings?(settings: Settings): Promise<unknown>;
}
