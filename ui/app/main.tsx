import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./AppRoot";
// Screens of other areas register themselves with the frame when loaded.
import "../settings";
import "../feedback";
import "../notebook";
import "../calculator";
import "../sync";
import { QuickAskField } from "../ask";
import "../moodle";
import "../study";
import "../ai-notebook";
import { setHomeToolPlace } from "../home";
import { setNotebookToolPlace } from "../notebook";
import { ChecklistToggle } from "../checklist";
// The interface font (standing in for Selawik) and the note text font.
import "@fontsource/open-sans/400.css";
import "@fontsource/open-sans/600.css";
import "@fontsource/newsreader/400.css";
// The signs those fonts lack (arrows, shapes, dingbats), shipped too.
import "./fonts/symbols.css";
import "./themes.css";
import "./app.css";
import iconUrl from "../../icons/32x32.png";

// The quick-ask field, with the checklist among its tools, stands in the tool
// place of Home's top bar and of the notebook header.
setHomeToolPlace((actions) => (
  <QuickAskField onCalc={actions.onCalc} onAnalyze={actions.onAnalyze} tools={<ChecklistToggle />} />
));
setNotebookToolPlace((actions) => <QuickAskField onAnalyze={actions.onAnalyze} tools={<ChecklistToggle />} />);

// The theme until the settings are read.
if (!document.documentElement.dataset.theme) document.documentElement.dataset.theme = "mix";

const icon = document.createElement("link");
icon.rel = "icon";
icon.href = iconUrl;
document.head.appendChild(icon);

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
