// Sending a file taken from Moodle to the open Gemini notebook as a source,
// followed in the frame's activity list.

import { api } from "../app/api";
import { activityList } from "../app/activity/activityList";
import { sendWindowEvent } from "../app/windowEvents";
import type { MoodleFile } from "./handoff";

const ID = "gnb-source";
export const POLL_MS = 700;
export const WAIT_MS = 30000;
export const NO_NOTEBOOK = "Open one of your Gemini notebooks in the Study pane, then press Add as source again.";

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export async function sendAsSource(file: MoodleFile, now: () => number = () => Date.now()): Promise<void> {
  activityList.startActivity(ID, {
    kind: "ai",
    title: "Gemini Notebook · " + file.name,
    detail: "Opening the notebook",
    cancel: () => void api.gnbCancel().catch(() => undefined),
  });
  sendWindowEvent("tn:notebook-open", null);
  try {
    const end = now() + WAIT_MS;
    for (;;) {
      const state = await api.gnbState();
      if (state.open && typeof state.id === "string" && state.id !== "") break;
      if (now() >= end) {
        activityList.failActivity(ID, NO_NOTEBOOK);
        return;
      }
      await sleep(POLL_MS);
    }
    activityList.updateActivity(ID, { detail: "Sending" });
    const result = await api.gnbAddMedia([{ key: file.key, name: file.name }]);
    const detail = result.cancelled ? "Stopped" : result.uploaded > 0 ? "Added as a source" : "Already in the notebook";
    activityList.finishActivity(ID, { detail });
  } catch (error) {
    activityList.failActivity(ID, errorText(error));
  }
}
