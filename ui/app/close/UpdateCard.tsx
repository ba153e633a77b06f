// Announces, once, the release notes of a version that was just installed.

import type { UpdateNote } from "../api";
import { strings } from "../strings";

/** Shown only for real releases (major 1 and up) with something to say. */
export function shouldAnnounce(note: UpdateNote | null): note is UpdateNote {
  if (!note || note.notes.trim() === "") return false;
  const major = Number.parseInt(note.version.split(".")[0], 10);
  return Number.isFinite(major) && major >= 1;
}

export function UpdateCard({ note, onClose }: { note: UpdateNote; onClose: () => void }) {
  return (
    <div className="update-card" role="status">
      <button type="button" className="update-card-close" title="Close" aria-label="Close" onClick={onClose}>
        ×
      </button>
      <h3>{strings.updateInstalledTitle}</h3>
      <p>{strings.updateInstalledVersion(note.version)}</p>
      <div className="update-card-notes">{note.notes.trim()}</div>
    </div>
  );
}
