// The settings screen. Importing this module registers it as the frame's
// "settingsDialog" screen.

import { registerScreen } from "../app/screens";
import { SettingsDialog } from "./SettingsDialog";

registerScreen("settingsDialog", SettingsDialog);

export { SettingsDialog };
export { createSaveStep, visibleUpdateNotes } from "./settingsRules";
