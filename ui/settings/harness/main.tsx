// A page for end-to-end tests of the settings screen and the checklist inside
// the real application (served at /settings/harness/index.html): the real
// frame with a stand-in Home whose only parts are a settings button, which
// goes through the frame's own way of opening the settings, and the
// checklist toggle. The real Home screen is not loaded here, so these tests
// do not depend on it.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../../app/themes.css";
import "../../app/app.css";
import { AppRoot } from "../../app/AppRoot";
import { registerScreen, type HomeScreenProps } from "../../app/screens";
import { ChecklistToggle } from "../../checklist";
import "../../settings";
import "../../feedback";

function StandInHome({ onOpenSettings }: HomeScreenProps) {
  return (
    <div className="harness-home" style={{ display: "flex", gap: 8, padding: 12 }}>
      <button type="button" className="btn harness-settings" onClick={onOpenSettings}>
        Settings
      </button>
      <ChecklistToggle />
    </div>
  );
}

registerScreen("home", StandInHome);

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
