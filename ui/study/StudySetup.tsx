// The study setup dialog: offers the built-in study preset, creates its
// folders and notebooks where the user says, and records the choice in the
// settings.

import { useEffect, useRef, useState } from "react";

import { api, type PresetResult, type Settings } from "../app/api";
import { Modal } from "../app/dialogs/Modal";
import { strings } from "../app/strings";
import { pickFolderDialog } from "../settings/hostDialogs";
import { shownRelative } from "./studyPaths";
import "./study.css";

export const STUDY_PRESET_ID = "korvel-aerospace";

export interface StudySetupProps {
  settings: Settings;
  /** Shows a new settings record (the frame's change callback). */
  onChange: (settings: Settings) => void;
  onClose: () => void;
  /** Closes this dialog and the settings screen and shows Home. */
  onOpenHome: () => void;
}

export function StudySetup({ settings, onChange, onClose, onOpenHome }: StudySetupProps) {
  const [location, setLocation] = useState(settings.study_root ?? "");
  const [picture, setPicture] = useState<string | null>(null);
  const [createFolders, setCreateFolders] = useState(true);
  const [moodle, setMoodle] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [result, setResult] = useState<PresetResult | null>(null);
  const open = useRef(true);

  useEffect(() => {
    open.current = true;
    api.studyPresetInfo(STUDY_PRESET_ID).then(
      (info) => {
        if (!open.current) return;
        setPicture(info.thumbnail_data_url ?? null);
        setLocation((typed) => (typed.trim() === "" ? info.default_root : typed));
      },
      (failure: unknown) => open.current && setError(String(failure)),
    );
    return () => {
      open.current = false;
    };
  }, []);

  async function change() {
    try {
      const picked = await pickFolderDialog(strings.studyLocation, location.trim() || null);
      if (picked && open.current) setLocation(picked);
    } catch (failure) {
      if (open.current) setError(String(failure));
    }
  }

  async function no() {
    const next: Settings = { ...settings, study_prompted: true };
    onChange(next);
    try {
      await api.saveSettings(next);
    } catch (failure) {
      setError(String(failure));
      return;
    }
    onClose();
  }

  async function yes() {
    if (busy || !location.trim()) return;
    setBusy(true);
    setError("");
    try {
      const answer = await api.createStudyPreset(STUDY_PRESET_ID, location.trim(), createFolders);
      const next: Settings = {
        ...settings,
        study_prompted: true,
        moodle_enabled: moodle,
        study_preset: createFolders ? STUDY_PRESET_ID : (settings.study_preset ?? null),
        study_root: createFolders ? answer.root : (settings.study_root ?? null),
      };
      await api.saveSettings(next);
      onChange(next);
      if (open.current) setResult(answer);
    } catch (failure) {
      if (open.current) setError(String(failure));
    } finally {
      if (open.current) setBusy(false);
    }
  }

  if (result) {
    const notebooks = result.created_notebooks.map((path) => shownRelative(path, result.root));
    const folders = result.created_folders.map((path) => shownRelative(path, result.root));
    return (
      <Modal
        title={strings.studyCreatedIn(result.root)}
        className="study-setup"
        onClose={onOpenHome}
        actions={
          <button type="button" className="btn primary" onClick={onOpenHome}>
            {strings.studyOpenHome}
          </button>
        }
      >
        {notebooks.length === 0 && folders.length === 0 ? <p>{strings.studyNone}</p> : null}
        {notebooks.length > 0 ? (
          <>
            <h3>{strings.studyNotebooksHeading}</h3>
            <ul className="study-created">
              {notebooks.map((path) => (
                <li key={path}>{path}</li>
              ))}
            </ul>
          </>
        ) : null}
        {folders.length > 0 ? (
          <>
            <h3>{strings.studyFoldersHeading}</h3>
            <ul className="study-created">
              {folders.map((path) => (
                <li key={path}>{path}</li>
              ))}
            </ul>
          </>
        ) : null}
        <p className="muted">{strings.studyKept}</p>
      </Modal>
    );
  }

  return (
    <Modal
      title={strings.studyTitle}
      className="study-setup"
      onClose={() => {
        if (!busy) onClose();
      }}
      actions={
        <>
          <button type="button" className="btn" disabled={busy} onClick={onClose}>
            {strings.studyLater}
          </button>
          <button type="button" className="btn" disabled={busy} onClick={() => void no()}>
            {strings.studyNo}
          </button>
          <button type="button" className="btn primary" disabled={busy || !location.trim()} onClick={() => void yes()}>
            {busy ? strings.studyWorking : strings.studyYes}
          </button>
        </>
      }
    >
      {picture ? (
        <img className="study-picture" src={picture} alt="" />
      ) : (
        <div className="study-picture placeholder" aria-hidden="true" />
      )}
      <p>{strings.studyIntro}</p>
      <label className="study-location">
        <span>{strings.studyLocation}</span>
        <span className="study-location-row">
          <input
            type="text"
            spellCheck={false}
            value={location}
            disabled={busy}
            onChange={(e) => setLocation(e.target.value)}
          />
          <button type="button" className="btn" disabled={busy} onClick={() => void change()}>
            {strings.studyChange}
          </button>
        </span>
      </label>
      <label className="study-check">
        <input
          type="checkbox"
          checked={createFolders}
          disabled={busy}
          onChange={(e) => setCreateFolders(e.target.checked)}
        />
        <span>{strings.studyCreateFolders}</span>
      </label>
      <label className="study-check">
        <input type="checkbox" checked={moodle} disabled={busy} onChange={(e) => setMoodle(e.target.checked)} />
        <span>{strings.studyMoodle}</span>
      </label>
      {error ? (
        <p className="study-error" role="alert">
          {error}
        </p>
      ) : null}
    </Modal>
  );
}
