// The chat assistants' front end. Importing this module registers the Ask
// pane, the quick-ask cards, the analyze overlays and the side panels with the
// frame, and starts the selection tracker and the calendar watch with it.

import { registerScreen, registerStartupTask } from "../app/screens";
import { AskPane } from "./AskPane";
import { AreaSelectOverlay, CaptureOverlay } from "./CaptureOverlay";
import { startCalendarWatch } from "./panelState";
import { QuickAskCards } from "./QuickAskCards";
import { startSelectionTracker } from "./selectionTracker";
import { StudyMenu } from "./StudyMenu";
import { CalendarPanel, NotebookPanel } from "./SidePanel";
import "./ask.css";
import "katex/dist/katex.min.css";

registerScreen("askPane", AskPane);
registerScreen("quickCards", QuickAskCards);
registerScreen("captureOverlay", CaptureOverlay);
registerScreen("areaSelectOverlay", AreaSelectOverlay);
registerScreen("calendarPanel", CalendarPanel);
registerScreen("notebookPanel", NotebookPanel);
registerScreen("studyMenu", StudyMenu);
registerStartupTask(startSelectionTracker);
registerStartupTask(startCalendarWatch);

export { QuickAskField } from "./QuickAskField";
export { setNotebookPanelBody } from "./SidePanel";
export { renderArea } from "./capture/areaCapture";
export { studyMenuEntries } from "./StudyMenu";
