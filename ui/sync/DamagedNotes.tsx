// Notes damaged on this computer are left out of the sync; each can be put
// back to its synced version here. The damaged file stays beside the note
// as "<name> (damaged)" until the user removes it.

import { useEffect, useState } from "react";

import { api, type GitSyncStatus } from "../app/api";
import { errorText } from "../common/errors";
import { fileName } from "../common/paths";

export function DamagedNotes({ status }: { status: GitSyncStatus | null }) {
  const [damaged, setDamaged] = useState<string[]>([]);
  const [done, setDone] = useState<string | null>(null);
  const [round, setRound] = useState(0);

  // Asked again after every pass and every restore.
  useEffect(() => {
    let live = true;
    api.gitSyncDamaged().then(
      (paths) => {
        if (live) setDamaged(paths);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [status, round]);

  async function restore(path: string): Promise<void> {
    try {
      const copy = await api.gitSyncRestoreSynced(path);
      setDone(`${fileName(path)} is back to its synced version. The damaged file is kept as ${fileName(copy)}.`);
    } catch (error) {
      setDone(errorText(error));
    }
    setRound((n) => n + 1);
  }

  if (damaged.length === 0 && !done) return null;
  return (
    <div className="sync-damaged">
      {damaged.map((path) => (
        <div key={path} className="sync-status">
          <span className="sync-status-line" title={path}>
            {fileName(path)} is damaged on this computer.
          </span>
          <button type="button" onClick={() => void restore(path)}>
            Restore the synced version
          </button>
        </div>
      ))}
      {done ? <small className="muted">{done}</small> : null}
    </div>
  );
}
