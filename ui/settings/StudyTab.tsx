// The Study tab: the Moodle switch, the study setup, the personal texts sent
// with study questions, and the saved Moodle sign-in data.

import { useEffect, useState } from "react";

import { api } from "../app/api";
import { strings } from "../app/strings";
import { Switch } from "./SettingsParts";
import type { TabProps } from "./PreferenceTabs";
import { STUDY_ABOUT_KEY, STUDY_LANGUAGES_KEY, studyLanguages } from "./settingsRules";

function stored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function store(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // A page without storage keeps the text for this opening only.
  }
}

/** Whether a status request says yes; a failed one (the command not there yet included) counts as no. */
function asked(request: () => Promise<boolean>): Promise<boolean> {
  return request().then(
    (saved) => saved === true,
    () => false,
  );
}

export interface StudyTabProps extends TabProps {
  onToast: (message: string) => void;
  onOpenStudySetup: () => void;
}

export function StudyTab({ settings, save, onToast, onOpenStudySetup }: StudyTabProps) {
  const [about, setAbout] = useState(() => stored(STUDY_ABOUT_KEY) ?? "");
  const [languages, setLanguages] = useState(() => studyLanguages(stored(STUDY_LANGUAGES_KEY)).join(", "));
  const [loginSaved, setLoginSaved] = useState(false);
  const [totpSaved, setTotpSaved] = useState(false);

  // Asked each time the tab is shown: the tab mounts on each selection.
  useEffect(() => {
    let live = true;
    void asked(api.moodleLoginSaved).then((saved) => live && setLoginSaved(saved));
    void asked(api.moodleTotpSaved).then((saved) => live && setTotpSaved(saved));
    return () => {
      live = false;
    };
  }, []);

  function forget(request: () => Promise<null>, done: string, clear: () => void) {
    request().then(
      () => {
        clear();
        onToast(done);
      },
      (error: unknown) => onToast(String(error)),
    );
  }

  return (
    <div className="settings-panel-body">
      <h3>{strings.settingsStudy}</h3>
      <Switch
        label={strings.studyMoodleSwitch}
        hint={strings.studyMoodleHint}
        on={settings.moodle_enabled === true}
        onChange={(on) => void save({ ...settings, moodle_enabled: on })}
      />
      <div className="settings-row">
        <button type="button" className="btn" onClick={onOpenStudySetup}>
          {strings.studyCreateButton}
        </button>
      </div>
      <label className="settings-field">
        <span>{strings.studyAboutLabel}</span>
        <textarea
          rows={2}
          value={about}
          placeholder={strings.studyAboutPlaceholder}
          onChange={(e) => setAbout(e.target.value)}
          onBlur={() => store(STUDY_ABOUT_KEY, about.trim())}
        />
      </label>
      <label className="settings-field">
        <span>{strings.studyLanguagesLabel}</span>
        <input
          type="text"
          value={languages}
          placeholder={strings.studyLanguagesPlaceholder}
          onChange={(e) => setLanguages(e.target.value)}
          onBlur={() => store(STUDY_LANGUAGES_KEY, languages)}
        />
      </label>
      <small className="muted">{strings.studyPersonalHint}</small>
      <div className="settings-stack">
        {loginSaved ? (
          <>
            <button
              type="button"
              className="btn"
              onClick={() => forget(api.moodleClearLogin, strings.moodleForgetDone, () => setLoginSaved(false))}
            >
              {strings.moodleForgetLogin}
            </button>
            <small className="muted">{strings.moodleForgetHint}</small>
          </>
        ) : (
          <small className="muted">{strings.moodleNoSavedLogin}</small>
        )}
      </div>
      <div className="settings-stack">
        {totpSaved ? (
          <>
            <button
              type="button"
              className="btn"
              onClick={() => forget(api.moodleClearTotp, strings.moodleTotpForgetDone, () => setTotpSaved(false))}
            >
              {strings.moodleTotpForget}
            </button>
            <small className="muted">{strings.moodleTotpForgetHint}</small>
          </>
        ) : (
          <small className="muted">{strings.moodleTotpNone}</small>
        )}
      </div>
    </div>
  );
}
