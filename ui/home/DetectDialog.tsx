// The Detect dialog: progress while a scan walks the disk, then the found
// notebooks and notes with a box each.

import type { DetectedItem } from "../app/api";
import type { DetectProgress } from "../app/api/events";
import { Modal } from "../app/dialogs/Modal";
import { TileIcon } from "./GridTile";
import { homeText } from "./homeText";

export interface DetectRow extends DetectedItem {
  checked: boolean;
}

export type DetectState = "scanning" | "scanning-full" | DetectRow[];

export interface DetectDialogProps {
  state: DetectState;
  progress: DetectProgress | null;
  onToggle: (path: string) => void;
  onFullScan: () => void;
  onApply: () => void;
  onClose: () => void;
}

export function DetectDialog({ state, progress, onToggle, onFullScan, onApply, onClose }: DetectDialogProps) {
  if (state === "scanning" || state === "scanning-full") {
    return (
      <Modal title={homeText.detectTitle} onClose={onClose} className="home-detect">
        <p>{state === "scanning-full" ? homeText.scanningFull : homeText.scanningQuick}</p>
        {progress ? (
          <>
            <p className="muted home-detect-count">
              {homeText.checked(progress.walked.toLocaleString())}
              {progress.found !== 0 ? homeText.found(progress.found) : ""}
            </p>
            <p className="muted home-detect-path" title={progress.path}>
              {progress.path}
            </p>
          </>
        ) : (
          <p className="muted">{homeText.starting}</p>
        )}
      </Modal>
    );
  }
  return (
    <Modal
      title={homeText.detectTitle}
      onClose={onClose}
      className="home-detect"
      wide
      actions={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {homeText.cancel}
          </button>
          <button type="button" className="btn primary" disabled={state.length === 0} onClick={onApply}>
            {homeText.addSelected}
          </button>
        </>
      }
    >
      {state.length > 0 ? (
        <>
          <p className="muted">{homeText.detectNote}</p>
          <div className="home-detect-list">
            {state.map((item) => (
              <label key={item.path} className="home-detect-row">
                <input type="checkbox" checked={item.checked} onChange={() => onToggle(item.path)} />
                <TileIcon kind={item.kind === "notebook" ? "notebook" : "note"} size={22} />
                <span className="home-detect-text">
                  <strong>{item.name}</strong>
                  <span className="muted">{item.path}</span>
                </span>
              </label>
            ))}
          </div>
        </>
      ) : (
        <p className="muted">{homeText.nothingFound}</p>
      )}
      <button type="button" className="btn home-full-scan" onClick={onFullScan}>
        {homeText.fullScan}
      </button>
    </Modal>
  );
}

/** Rows for a scan's answer: each item checked unless it was ignored before. */
export function detectRows(items: readonly DetectedItem[]): DetectRow[] {
  return items.map((item) => ({ ...item, checked: !item.ignored }));
}

/** The full scan's answer merged into the kept list: known paths keep their entry and tick. */
export function mergeDetect(kept: readonly DetectRow[], found: readonly DetectedItem[]): DetectRow[] {
  const known = new Set(kept.map((row) => row.path));
  const added: DetectRow[] = [];
  for (const item of found) {
    if (known.has(item.path)) continue;
    known.add(item.path);
    added.push({ ...item, checked: !item.ignored });
  }
  return [...kept, ...added];
}
