// Feeds the activity list from the backend's two progress events for the
// life of the frame.

import { useBackendEvent } from "../useEvent";
import { activityList } from "./activityList";
import { feedPdfIndex, feedRenderDownload } from "./feeds";

export function ActivityFeeds() {
  useBackendEvent("render-download", (event) => feedRenderDownload(activityList, event));
  useBackendEvent("pdf-index", (event) => feedPdfIndex(activityList, event));
  return null;
}
