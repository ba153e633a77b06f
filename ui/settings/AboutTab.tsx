// The About tab: the version, the update check, past update notes and the
// uninstall box.

import { useEffect, useState } from "react";

import { api, invokeDirect, type UpdateNote } from "../app/api";
import { UPDATE_CHECK_TIMEOUT_MS, updater } from "../app/framework";
import { strings } from "../app/strings";
import { Switch } from "./SettingsParts";
import { askYesNo, releaseUpdate, restartApp } from "./hostDialogs";
import { visibleUpdateNotes } from "./settingsRules";

export interface AboutTabProps {
  /** The program's version, once known. */
  version: string | null;
  checking: boolean;
  onCheck: () => void;
  onToast: (message: string) => void;
}

/**
 * The update check of the About tab: finds, records, downloads and installs
 * an update, asking for a restart after installing. Every failure ends as a
 * toast with its text.
 */
export async function checkForUpdates(onToast: (message: string) => void): Promise<void> {
  try {
    const offer = await updater.check(UPDATE_CHECK_TIMEOUT_MS);
    if (!offer) {
      onToast(strings.updateLatest);
      return;
    }
    onToast(strings.updateInstalling(offer.version));
    await invokeDirect("record_update_note", {
      version: offer.version,
      notes: offer.body ?? "",
      date: offer.date ?? new Date().toISOString(),
    }).catch(() => undefined);
    try {
      await updater.download(offer);
      await updater.install(offer);
    } catch (error) {
      await releaseUpdate(offer.rid).catch(() => undefined);
      throw error;
    }
    if (await askYesNo(strings.updateRestartAsk)) await restartApp();
  } catch (error) {
    onToast(String(error));
  }
}

export function AboutTab({ version, checking, onCheck, onToast }: AboutTabProps) {
  const [notes, setNotes] = useState<UpdateNote[]>([]);
  const [boxOpen, setBoxOpen] = useState(false);
  const [wipe, setWipe] = useState(false);

  // Asked each time the tab is shown: the tab mounts on each selection.
  useEffect(() => {
    let live = true;
    api.updateNoteHistory().then(
      (history) => live && setNotes(visibleUpdateNotes(Array.isArray(history) ? history : [])),
      () => live && setNotes([]),
    );
    return () => {
      live = false;
    };
  }, []);

  function uninstall() {
    api.uninstallApp(wipe).then(
      (answer) => {
        if (answer === "portable") window.alert(strings.personalUninstallNote);
      },
      (error: unknown) => onToast(String(error)),
    );
  }

  return (
    <div className="settings-panel-body">
      <h3>{strings.settingsAboutApp}</h3>
      <p className="settings-version">{version ? strings.settingsVersion(version) : strings.settingsVersionLoading}</p>
      <div className="settings-row">
        <button type="button" className="btn" disabled={checking} onClick={onCheck}>
          {checking ? strings.updateChecking : strings.updateCheck}
        </button>
      </div>
      {notes.length > 0 ? (
        <>
          <h3>{strings.updateHistoryTitle}</h3>
          <div className="update-notes">
            {notes.map((note) => (
              <div key={note.version} className="update-note">
                <h4>{strings.updateHistoryVersion(note.version)}</h4>
                <p>{note.notes.trim()}</p>
              </div>
            ))}
          </div>
        </>
      ) : null}
      <section className="settings-danger">
        <h3>{strings.settingsDanger}</h3>
        <div className="settings-row">
          <button type="button" className="btn danger" onClick={() => setBoxOpen(true)}>
            {strings.uninstall}
          </button>
        </div>
        {boxOpen ? (
          <div className="uninstall-box" role="group" aria-label={strings.uninstallTitle}>
            <h4>{strings.uninstallTitle}</h4>
            <Switch label={strings.uninstallWipe} on={wipe} onChange={setWipe} />
            {wipe ? <p className="uninstall-warning">{strings.uninstallWarn}</p> : null}
            <div className="settings-row">
              <button type="button" className="btn" onClick={() => setBoxOpen(false)}>
                {strings.uninstallCancel}
              </button>
              <button type="button" className="btn danger" onClick={uninstall}>
                {strings.uninstallGo}
              </button>
            </div>
          </div>
        ) : null}
      </section>
    </div>
  );
}
