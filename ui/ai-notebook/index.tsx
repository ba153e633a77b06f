// The AI notebook panel: importing this module puts the panel under the
// notebook pane's header and has the frame take up saved podcast jobs once
// at start.

import { registerStartupTask } from "../app/screens";
import { setNotebookPanelBody } from "../ask";
import { AiNotebookPanel } from "./AiNotebookPanel";
import { startPodcastWatcher } from "./podcastWatcher";
import "./aiNotebook.css";

setNotebookPanelBody((say) => <AiNotebookPanel say={say} />);
registerStartupTask(startPodcastWatcher);

export { requestStudyAsk } from "./questions";
