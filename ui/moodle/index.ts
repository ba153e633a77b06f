// The Moodle browser. Importing this module registers the floating Moodle
// window with the frame and starts the log of PDFs taken from Moodle once
// the frame mounts; the notebook view mounts the docked pane itself.

import { registerScreen, registerStartupTask } from "../app/screens";
import { startMoodleDownloadLog } from "./downloadLog";
import { MoodleFloat } from "./MoodleFloat";
import "./moodle.css";

registerScreen("floatingMoodle", MoodleFloat);
registerStartupTask(startMoodleDownloadLog);

export { DockedMoodle } from "./DockedMoodle";
export { MoodleFloat };
