// The General, Drawing and Controls tabs.

import { useState } from "react";

import type { Settings } from "../app/api";
import { ControlsEditor } from "../app/keys/ControlsEditor";
import { ShortcutsSheet } from "../app/keys/ShortcutsSheet";
import { strings } from "../app/strings";
import { Segmented, Switch, type Segment } from "./SettingsParts";

export interface TabProps {
  settings: Settings;
  save: (settings: Settings) => Promise<boolean>;
}

type Theme = "bright" | "mix" | "dark";

const THEMES: readonly Segment<Theme>[] = [
  {
    value: "bright",
    label: strings.settingsThemeBright,
    title: strings.settingsThemeBright,
    icon: <span className="theme-icon bright" aria-hidden="true" />,
  },
  {
    value: "mix",
    label: strings.settingsThemeMix,
    title: strings.settingsThemeMixHint,
    icon: <span className="theme-icon mix" aria-hidden="true" />,
  },
  {
    value: "dark",
    label: strings.settingsThemeDark,
    title: strings.settingsThemeDark,
    icon: <span className="theme-icon dark" aria-hidden="true" />,
  },
];

export function GeneralTab({ settings, save }: TabProps) {
  const set = (patch: Partial<Settings>) => void save({ ...settings, ...patch });
  return (
    <div className="settings-panel-body">
      <h3>{strings.settingsAppearance}</h3>
      <Segmented
        label={strings.settingsTheme}
        segments={THEMES}
        active={settings.theme}
        onPick={(theme) => {
          document.documentElement.dataset.theme = theme;
          set({ theme });
        }}
      />
      <h3>{strings.settingsApp}</h3>
      <Switch
        label={strings.calendarSwitch}
        hint={strings.calendarHint}
        on={settings.calendar_enabled !== false}
        onChange={(on) => set({ calendar_enabled: on })}
      />
      <Switch
        label={strings.autostart}
        hint={strings.autostartHint}
        on={settings.autostart === true}
        onChange={(on) => set({ autostart: on })}
      />
      <Switch
        label={strings.tray}
        hint={strings.trayHint}
        on={settings.tray === true}
        onChange={(on) => set({ tray: on })}
      />
      <Switch
        label={strings.updateOnExit}
        hint={strings.updateOnExitHint}
        on={settings.update_on_exit !== false}
        onChange={(on) => set({ update_on_exit: on })}
      />
    </div>
  );
}

export function DrawingTab({ settings, save }: TabProps) {
  const set = (patch: Partial<Settings>) => void save({ ...settings, ...patch });
  return (
    <div className="settings-panel-body">
      <h3>{strings.settingsDrawing}</h3>
      <Switch
        label={strings.penEnabled}
        hint={strings.penEnabledHint}
        on={settings.pen_enabled !== false}
        onChange={(on) => set({ pen_enabled: on })}
      />
      <Switch
        label={strings.penAlwaysDraws}
        hint={strings.penAlwaysDrawsHint}
        on={settings.pen_always_draws !== false}
        onChange={(on) => set({ pen_always_draws: on })}
      />
      <Switch
        label={strings.penPressure}
        hint={strings.penPressureHint}
        on={settings.pen_pressure !== false}
        onChange={(on) => set({ pen_pressure: on })}
      />
      <Switch
        label={strings.palmRejection}
        hint={strings.palmRejectionHint}
        on={settings.palm_rejection !== false}
        onChange={(on) => set({ palm_rejection: on })}
      />
      <h3>{strings.settingsScrolling}</h3>
      <Switch
        label={strings.reverseHorizontalScroll}
        hint={strings.reverseHorizontalScrollHint}
        on={settings.invert_horizontal_scroll === true}
        onChange={(on) => set({ invert_horizontal_scroll: on })}
      />
    </div>
  );
}

const CONTROLS_VIEWS: readonly Segment<"overview" | "editor">[] = [
  { value: "overview", label: strings.controlsOverview },
  { value: "editor", label: strings.controlsCustomize },
];

export function ControlsTab({ onToast }: { onToast: (message: string) => void }) {
  const [view, setView] = useState<"overview" | "editor">("overview");
  return (
    <div className="settings-panel-body">
      <Segmented label={strings.settingsTabControls} segments={CONTROLS_VIEWS} active={view} onPick={setView} />
      <p className="muted">{view === "overview" ? strings.controlsOverviewHint : strings.controlsCustomizeHint}</p>
      {view === "overview" ? <ShortcutsSheet /> : <ControlsEditor onToast={onToast} />}
    </div>
  );
}
