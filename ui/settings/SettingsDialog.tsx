// The settings screen: a dialog of tabs in which every change is saved at
// once through the save step; there is no OK button.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { api } from "../app/api";
import { Modal } from "../app/dialogs/Modal";
import { appVersion, autostart } from "../app/framework";
import type { SettingsDialogProps, SettingsTab } from "../app/screens";
import { strings } from "../app/strings";
import { StudySetup } from "../study/StudySetup";
import { AboutTab, checkForUpdates } from "./AboutTab";
import { FilesTab } from "./FilesTab";
import { ControlsTab, DrawingTab, GeneralTab } from "./PreferenceTabs";
import { StudyTab } from "./StudyTab";
import { createSaveStep } from "./settingsRules";
import "./settings.css";
import { sendWindowEvent } from "../app/windowEvents";

const TABS: readonly { id: SettingsTab; label: string }[] = [
  { id: "general", label: strings.settingsTabGeneral },
  { id: "drawing", label: strings.settingsTabDrawing },
  { id: "controls", label: strings.settingsTabControls },
  { id: "study", label: strings.settingsStudy },
  { id: "files", label: strings.settingsTabFiles },
  { id: "about", label: strings.settingsTabAbout },
];

function knownTab(tab: SettingsTab | null | undefined): SettingsTab {
  return TABS.some((t) => t.id === tab) ? (tab as SettingsTab) : "general";
}

export function SettingsDialog({ settings, firstTab, onChange, onToast, onStudyHome, onClose }: SettingsDialogProps) {
  const [tab, setTab] = useState<SettingsTab>(() => knownTab(firstTab));
  const [version, setVersion] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  const [studyOpen, setStudyOpen] = useState(false);
  const checkingRef = useRef(false);

  // The callbacks may change on every render of the frame; the save step
  // keeps one queue for the whole opening.
  const live = useRef({ onChange, onToast });
  live.current = { onChange, onToast };
  const save = useMemo(
    () =>
      createSaveStep({
        show: (next) => live.current.onChange(next),
        save: (next) => api.saveSettings(next),
        announce: () => sendWindowEvent("tessarine-settings-changed"),
        enableAutostart: () => autostart.enable(),
        disableAutostart: () => autostart.disable(),
        toast: (message) => live.current.onToast(message),
      }),
    [],
  );

  useEffect(() => {
    let alive = true;
    appVersion().then(
      (v) => alive && typeof v === "string" && setVersion(v),
      () => undefined,
    );
    return () => {
      alive = false;
    };
  }, []);

  const check = useCallback(() => {
    if (checkingRef.current) return;
    checkingRef.current = true;
    setChecking(true);
    void checkForUpdates((message) => live.current.onToast(message)).finally(() => {
      checkingRef.current = false;
      setChecking(false);
    });
  }, []);

  const tabProps = { settings, save };
  let panel;
  switch (tab) {
    case "drawing":
      panel = <DrawingTab {...tabProps} />;
      break;
    case "controls":
      panel = <ControlsTab onToast={onToast} />;
      break;
    case "study":
      panel = <StudyTab {...tabProps} onToast={onToast} onOpenStudySetup={() => setStudyOpen(true)} />;
      break;
    case "files":
      panel = <FilesTab {...tabProps} onToast={onToast} />;
      break;
    case "about":
      panel = <AboutTab version={version} checking={checking} onCheck={check} onToast={onToast} />;
      break;
    default:
      panel = <GeneralTab {...tabProps} />;
  }

  return (
    <>
      <Modal
        title={strings.settingsTitle}
        wide
        className="settings-dialog"
        onClose={() => {
          // Escape reaches both dialogs; the study setup above takes it alone.
          if (!studyOpen) onClose();
        }}
      >
        <div className="settings-layout">
          <div className="settings-tabs" role="tablist">
            {TABS.map((t) => (
              <button
                key={t.id}
                type="button"
                role="tab"
                className={t.id === tab ? "settings-tab active" : "settings-tab"}
                aria-selected={t.id === tab}
                aria-pressed={t.id === tab}
                onClick={() => setTab(t.id)}
              >
                {t.label}
              </button>
            ))}
          </div>
          <div className="settings-panel" role="tabpanel" data-tab={tab}>
            {panel}
          </div>
        </div>
      </Modal>
      {studyOpen ? (
        <StudySetup
          settings={settings}
          onChange={onChange}
          onClose={() => setStudyOpen(false)}
          onOpenHome={() => {
            setStudyOpen(false);
            onStudyHome();
          }}
        />
      ) : null}
    </>
  );
}
