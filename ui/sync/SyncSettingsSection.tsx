// The Sync section of the settings dialog: the switch, the repository folder
// with its remote, the status with Sync now and Undo, the damaged notes
// with their restore, and the PDF copies.

import { useEffect, useRef, useState } from "react";

import { api, type GitRemoteCheck, type GitSyncStatus, type Settings } from "../app/api";
import { strings } from "../app/strings";
import { syncErrorText, syncStatusLine } from "./syncText";
import { syncStatus } from "./syncStatus";
import { DamagedNotes } from "./DamagedNotes";

export interface SyncSettingsSectionProps {
  settings: Settings;
  onSave: (settings: Settings) => void | Promise<void>;
  /** One folder, or null when the user cancelled; the settings dialog supplies the system picker. */
  pickFolder: (title: string, start: string | null) => Promise<string | null>;
}

function useSyncStatus(): GitSyncStatus | null {
  const [status, setStatus] = useState(syncStatus.current());
  useEffect(() => syncStatus.subscribe(setStatus), []);
  return status;
}

/** The problem shown instead of the status line: the folder's first, else the store's error. */
export function syncProblem(check: GitRemoteCheck | null, status: GitSyncStatus | null) {
  if (check?.code) return { text: syncErrorText(check.code), tip: check.detail };
  if (status?.state === "error") return { text: syncErrorText(status.code), tip: status.detail };
  return null;
}

export function SyncSettingsSection({ settings, onSave, pickFolder }: SyncSettingsSectionProps) {
  const status = useSyncStatus();
  const folder = settings.git_sync_dir ?? "";
  const [check, setCheck] = useState<GitRemoteCheck | null>(null);
  const shownFolder = useRef(folder);

  useEffect(() => {
    shownFolder.current = folder;
    if (!folder) {
      setCheck(null);
      return;
    }
    let live = true;
    api.gitSyncCheck(folder).then(
      (answer) => {
        // An answer for a folder no longer shown is dropped.
        if (live && shownFolder.current === folder) setCheck(answer);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [folder]);

  async function choose(): Promise<string | null> {
    try {
      return await pickFolder(strings.gitSyncPickTitle, folder || settings.study_root || null);
    } catch {
      return null;
    }
  }

  async function store(next: Settings): Promise<void> {
    await onSave(next);
    api.gitSyncStatus().then(
      (answer) => syncStatus.set(answer),
      () => undefined,
    );
  }

  async function toggle(on: boolean): Promise<void> {
    let dir = folder;
    if (on && !dir) {
      const picked = await choose();
      if (!picked) return;
      dir = picked;
    }
    await store({ ...settings, git_sync: on, git_sync_dir: dir || null });
  }

  async function change(): Promise<void> {
    const picked = await choose();
    if (picked) await store({ ...settings, git_sync_dir: picked });
  }

  const problem = syncProblem(check, status);
  const line = problem ? problem.text : status ? syncStatusLine(status) : "";
  const tip = problem?.tip || (!problem && status?.detail) || undefined;
  const canSync = Boolean(folder) && !check?.code && status?.state !== "syncing";

  return (
    <section className="settings-section sync-section">
      <h3>{strings.settingsSync}</h3>
      <label className="switch-row">
        <input type="checkbox" checked={settings.git_sync === true} onChange={(e) => void toggle(e.target.checked)} />
        <span>{strings.gitSync}</span>
        <small className="muted">{strings.gitSyncHint}</small>
      </label>
      {settings.git_sync ? (
        <div className="sync-box">
          <div className="sync-folder">
            <span title={folder || undefined}>{folder || strings.gitSyncNoFolder}</span>
            <button type="button" className="btn" onClick={() => void change()}>
              {folder ? strings.gitSyncChange : strings.gitSyncPick}
            </button>
          </div>
          {check && !check.code && check.remote ? (
            <div className="sync-remote">{strings.gitSyncRemote(check.remote)}</div>
          ) : null}
          <div className="sync-status">
            <span className="sync-status-line" title={tip} style={problem ? { color: "var(--danger)" } : undefined}>
              {line}
            </span>
            {status?.state === "error" && status.code === "too-big" ? (
              <button type="button" className="btn" onClick={() => void api.gitSyncUndoBig().catch(() => undefined)}>
                Undo the unpushed commit
              </button>
            ) : null}
            <button
              type="button"
              className="btn"
              disabled={!canSync}
              onClick={() => void api.gitSyncRun().catch(() => undefined)}
            >
              {strings.gitSyncNow}
            </button>
          </div>
          <DamagedNotes status={status} />
          <small className="muted">{strings.gitSyncWhen}</small>
          <label className="switch-row">
            <input
              type="checkbox"
              checked={settings.pdf_copies === true}
              onChange={(e) => void onSave({ ...settings, pdf_copies: e.target.checked })}
            />
            <span>Keep PDFs of my notes in the folder</span>
            <small className="muted">Writes _PDF/… when a changed note closes, so GitHub or a phone can show it.</small>
          </label>
          {settings.pdf_copies ? (
            <label className="switch-row">
              <input
                type="checkbox"
                checked={settings.pdf_copies_slides === true}
                onChange={(e) => void onSave({ ...settings, pdf_copies_slides: e.target.checked })}
              />
              <span>Include lecture slides</span>
              <small className="muted">Off keeps each PDF small: only your writing and drawing.</small>
            </label>
          ) : null}
        </div>
      ) : null}
    </section>
  );
}
