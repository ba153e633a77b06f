// The Files tab: the .note file type, the checklist file and the sync section.

import { useState } from "react";

import { api } from "../app/api";
import { strings } from "../app/strings";
import { ChecklistFileControl } from "../checklist/ChecklistFileControl";
import { SyncSettingsSection } from "../sync/SyncSettingsSection";
import { pickFolderDialog, saveFileDialog } from "./hostDialogs";
import type { TabProps } from "./PreferenceTabs";

export function FilesTab({ settings, save, onToast }: TabProps & { onToast: (message: string) => void }) {
  const [registering, setRegistering] = useState(false);

  function register() {
    setRegistering(true);
    api
      .registerFileAssociation()
      .then(
        () => onToast(strings.noteAssocDone),
        (error: unknown) => onToast(String(error)),
      )
      .finally(() => setRegistering(false));
  }

  return (
    <div className="settings-panel-body">
      <h3>{strings.settingsFiles}</h3>
      <div className="settings-stack">
        <button type="button" className="btn" disabled={registering} onClick={register}>
          {strings.noteAssoc}
        </button>
        <small className="muted">{strings.noteAssocHint}</small>
      </div>
      <h3>{strings.settingsChecklist}</h3>
      <small className="muted">{strings.checklistFileHint}</small>
      <ChecklistFileControl settings={settings} onSave={save} saveFile={saveFileDialog} />
      <SyncSettingsSection
        settings={settings}
        onSave={async (next) => void (await save(next))}
        pickFolder={pickFolderDialog}
      />
    </div>
  );
}
