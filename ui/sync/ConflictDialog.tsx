// The conflict dialog: one row per conflicted file, keep mine or theirs.
// The list changes only through the status events a resolve publishes.

import { useState } from "react";

import { api, type GitConflict } from "../app/api";
import { Modal } from "../app/dialogs/Modal";
import { strings } from "../app/strings";
import { conflictDisplayName, conflictObjectCount, conflictTimes } from "./syncText";
import { errorText } from "../common/errors";

export interface ConflictDialogProps {
  conflicts: readonly GitConflict[];
  /** The status detail: the merge's text naming the objects changed on both sides. */
  detail?: string;
  onClose: () => void;
  openNote: (path: string) => void;
}

export function ConflictDialog({ conflicts, detail = "", onClose, openNote }: ConflictDialogProps) {
  const [resolving, setResolving] = useState<string | null>(null);
  const [failure, setFailure] = useState("");

  async function keep(conflict: GitConflict, choice: "mine" | "theirs"): Promise<void> {
    if (resolving !== null) return;
    setResolving(conflict.path);
    setFailure("");
    try {
      await api.gitSyncResolve(conflict.path, choice);
    } catch (error) {
      setFailure(errorText(error));
    } finally {
      setResolving(null);
    }
  }

  async function openTheirs(conflict: GitConflict): Promise<void> {
    setFailure("");
    try {
      const copy = await api.gitSyncIncomingVersion(conflict.path);
      onClose();
      openNote(copy);
    } catch (error) {
      setFailure(errorText(error));
    }
  }

  return (
    <Modal
      title={strings.gitSyncConflictTitle}
      onClose={onClose}
      actions={
        <button type="button" className="btn" onClick={onClose}>
          {strings.gitSyncConflictLater}
        </button>
      }
    >
      <p>{strings.gitSyncConflictIntro}</p>
      <ul className="sync-conflicts" style={{ maxHeight: "50vh", overflowY: "auto" }}>
        {conflicts.map((conflict) => {
          const shown = conflictDisplayName(conflict);
          const objects = conflictObjectCount(detail, conflict.name);
          return (
            <li key={conflict.path} className="sync-conflict">
              <div>
                <strong>{shown.name}</strong>
                {shown.folders ? <small className="sync-conflict-folders"> {shown.folders}</small> : null}
              </div>
              <div className="sync-conflict-times">{conflictTimes(conflict)}</div>
              {objects > 0 ? (
                <div className="sync-conflict-objects">{strings.gitSyncConflictObjects(objects)}</div>
              ) : null}
              <div className="sync-conflict-actions">
                <button
                  type="button"
                  className="btn"
                  disabled={resolving !== null}
                  onClick={() => void keep(conflict, "mine")}
                >
                  {strings.gitSyncKeepMine}
                </button>
                <button
                  type="button"
                  className="btn"
                  disabled={resolving !== null}
                  onClick={() => void keep(conflict, "theirs")}
                >
                  {strings.gitSyncKeepTheirs}
                </button>
                {conflict.is_note ? (
                  <button
                    type="button"
                    className="btn"
                    onClick={() => {
                      onClose();
                      openNote(conflict.path);
                    }}
                  >
                    {strings.gitSyncOpenNote}
                  </button>
                ) : null}
                {conflict.is_note ? (
                  <button type="button" className="btn" onClick={() => void openTheirs(conflict)}>
                    {strings.gitSyncOpenTheirs}
                  </button>
                ) : null}
              </div>
            </li>
          );
        })}
      </ul>
      {failure ? (
        <p className="sync-conflict-failure" style={{ color: "var(--danger)" }}>
          {failure}
        </p>
      ) : null}
    </Modal>
  );
}
