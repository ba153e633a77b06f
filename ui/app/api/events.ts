// The events the backend sends, with their payloads. The front end only
// listens; it emits no application events of its own.

import { listen } from "../bridge";
import type { DetectedItem, GitSyncStatus, Json, JsonObject } from "./records";

export interface GitBigNote {
  name: string;
  mb: number;
}

export interface RenderDownload {
  state: "running" | "done" | "error";
  percent: number;
}

export interface PdfIndexProgress {
  state: "running" | "done";
  done: number;
  total: number;
}

export interface DetectProgress {
  walked: number;
  found: number;
  path: string;
}

/** What a Moodle page script sends; `type` says which message it is. */
export interface MoodleMessage extends JsonObject {
  type?: string;
}

export interface MoodleDownload {
  key: string;
  mime: string;
  size: number;
  name: string;
  state: string;
  message?: string | null;
  insert?: boolean | null;
  source?: string | null;
  token?: Json;
}

export interface QuickEvent {
  id: number;
  text: string;
  done: boolean;
  error: string | null;
  url: string | null;
  thinking: string | null;
}

export interface AssistantEvent {
  host: string;
  kind: "loading" | "failed" | "loaded";
  detail: string;
}

export interface GnbProgress {
  done: number;
  total: number;
  name: string;
}

export interface GnbDownload {
  key: string;
  mime: string;
  size: number;
  name: string;
  error?: string | null;
}

export interface BackendEvents {
  "open-file": string[];
  "git-big-note": GitBigNote;
  "render-download": RenderDownload;
  "pdf-index": PdfIndexProgress;
  "git-sync": GitSyncStatus;
  "git-sync-changed": string[];
  "detect-progress": DetectProgress;
  "moodle-msg": MoodleMessage;
  "moodle-download": MoodleDownload;
  quick: QuickEvent;
  assistant: AssistantEvent;
  "gnb-progress": GnbProgress;
  "gnb-download": GnbDownload;
}

export type BackendEvent = keyof BackendEvents;

/** Where each event goes: the main window only, or every webview. */
export const backendEventTargets: { readonly [E in BackendEvent]: "main" | "all" } = {
  "open-file": "main",
  "git-big-note": "all",
  "render-download": "all",
  "pdf-index": "all",
  "git-sync": "all",
  "git-sync-changed": "all",
  "detect-progress": "all",
  "moodle-msg": "all",
  "moodle-download": "all",
  quick: "main",
  assistant: "main",
  "gnb-progress": "all",
  "gnb-download": "all",
};

export const backendEvents = Object.keys(backendEventTargets) as BackendEvent[];

/** Subscribes to a backend event; resolves with the unsubscribe function. */
export function listenBackend<E extends BackendEvent>(
  event: E,
  handler: (payload: BackendEvents[E]) => void,
): Promise<() => void> {
  return listen<BackendEvents[E]>(event, handler);
}

/**
 * Subscribes for the life of a component. The returned function ends the
 * subscription at once; when the subscription has not completed yet, it is
 * dropped as soon as it completes, and no payload reaches the handler after
 * the component went away.
 */
export function subscribeBackend<E extends BackendEvent>(
  event: E,
  handler: (payload: BackendEvents[E]) => void,
): () => void {
  let active = true;
  let unlisten: (() => void) | undefined;
  listenBackend(event, (payload) => {
    if (active) handler(payload);
  }).then(
    (stop) => {
      if (active) unlisten = stop;
      else stop();
    },
    () => {},
  );
  return () => {
    if (!active) return;
    active = false;
    unlisten?.();
  };
}

/** Detected items come back whole from "detect-progress" walks' answers. */
export type { DetectedItem };
