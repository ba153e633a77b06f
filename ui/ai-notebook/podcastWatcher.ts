// PodcastWatcher: the frame starts it once; it takes up the podcast jobs left
// in local storage and lets placement ask which note the shell shows.

import { shownNote } from "../ask/openNote";
import { resumePodcasts, setJobDeps } from "./podcasts";

export function startPodcastWatcher(): void {
  setJobDeps({ openNote: shownNote });
  resumePodcasts();
}
