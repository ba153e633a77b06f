// Offers the edits that an earlier run wrote to recovery files but never got
// into their notes: write each back, or throw it away.

import { useState } from "react";
import type { NewNoteResult, RecoveryEntry } from "../api";
import { Modal } from "../dialogs/Modal";

export interface RecoveryPromptProps {
  entries: readonly RecoveryEntry[];
  /** Drops one entry from the root's list (the latest one, as calls take time). */
  onDrop: (key: string) => void;
  /** Empties the list for this run; the files stay and come back at the next start. */
  onDismiss: () => void;
  recoverNote: (key: string) => Promise<NewNoteResult>;
  discardRecovery: (key: string) => Promise<unknown>;
  onToast: (message: string) => void;
  /** Opens a recovered note that was the only entry. */
  onOpenRecovered: (result: NewNoteResult) => void;
}

function writtenText(written: string): string {
  const time = new Date(written);
  if (Number.isNaN(time.getTime())) return "";
  return time.toLocaleString(undefined, {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export function whereText(entry: RecoveryEntry): string {
  if (entry.exists) return entry.path;
  if (entry.folder) return entry.path + " (deleted since; Recover brings it back)";
  return "its folder is gone; Recover puts it in your Tessarine Recovered folder";
}

function titleOf(entry: RecoveryEntry): string {
  return entry.title || "Untitled note";
}

export function RecoveryPrompt(props: RecoveryPromptProps) {
  const { entries, onDrop, onDismiss, onToast } = props;
  const [busy, setBusy] = useState<string | null>(null);
  if (entries.length === 0) return null;

  const recover = async (entry: RecoveryEntry) => {
    const onlyOne = entries.length === 1;
    setBusy(entry.key);
    try {
      const result = await props.recoverNote(entry.key);
      onDrop(entry.key);
      const title = titleOf(entry);
      onToast(result.path === entry.path ? "Recovered " + title : "Recovered " + title + " to " + result.path);
      if (onlyOne) props.onOpenRecovered(result);
    } catch (error) {
      onToast("Could not recover " + titleOf(entry) + ": " + String(error));
    } finally {
      setBusy(null);
    }
  };

  const discard = async (entry: RecoveryEntry) => {
    await props.discardRecovery(entry.key).catch(() => undefined);
    onDrop(entry.key);
  };

  const title = entries.length === 1 ? "Recover an unsaved note?" : "Recover " + entries.length + " unsaved notes?";
  return (
    <Modal
      title={title}
      onClose={() => onDismiss()}
      actions={
        <button type="button" className="btn" onClick={() => onDismiss()}>
          Decide later
        </button>
      }
    >
      <p className="muted">
        Tessarine closed before these edits were saved. Recover writes them into the note; the version on disk stays in
        the backups folder.
      </p>
      <div className="recovery-list">
        {entries.map((entry) => (
          <div key={entry.key} className="recovery-row">
            <div className="recovery-text">
              <div className="recovery-title">{titleOf(entry)}</div>
              <div className="recovery-line" title={entry.path}>
                {writtenText(entry.written) + " · " + whereText(entry)}
              </div>
            </div>
            <button type="button" className="btn" disabled={busy === entry.key} onClick={() => void discard(entry)}>
              Discard
            </button>
            <button
              type="button"
              className="btn primary"
              disabled={busy === entry.key}
              onClick={() => void recover(entry)}
            >
              Recover
            </button>
          </div>
        ))}
      </div>
    </Modal>
  );
}
