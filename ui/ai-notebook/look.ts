// What the student is looking at: the selected text, else a selected canvas
// area turned into text by a chat assistant.

import { renderArea } from "../ask/capture/areaCapture";
import { currentSelection } from "../ask/capture/registry";
import { ask, chosenHost } from "../ask/runner";
import { trackedSelection } from "../ask/selectionTracker";
import { TRANSCRIBE, type LookSources } from "./questions";

async function transcribeArea(): Promise<string> {
  const area = currentSelection();
  if (!area) return "";
  const shot = await renderArea(area, 300);
  if (!shot || shot.filePaths.length === 0) return "";
  const answer = await ask({ host: chosenHost(), text: TRANSCRIBE, fresh: true, filePaths: shot.filePaths });
  return answer.text;
}

export const noteLook: LookSources = {
  selection: () => trackedSelection(),
  area: transcribeArea,
};
