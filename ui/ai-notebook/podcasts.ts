// Podcast jobs: an Audio Overview asked for (or chosen) becomes a job kept in
// local storage, worked off one at a time by a loop that waits for the
// overview, downloads it and places it on its note. Jobs outlive the page;
// the frame resumes them once at start.

import { activityList } from "../app/activity/activityList";
import { api, listenBackend, type GnbDownload, type GnbState, type NotePayload } from "../app/api";
import { sendWindowEvent, type PlaceFileAnswer } from "../app/windowEvents";
import { errorText } from "../common/errors";
import { highestZ, objectsOf, withObjects, type CanvasObject } from "../editor/model";
import { extensionOf } from "../notebook/media/files";
import { fileChip } from "../notebook/media/layout";
import { readStore, writeStore } from "../ask/runner";

export const JOBS_KEY = "tn.gnb.podcasts";
export const CHOICES_KEY = "tn.gnb.audio";
export const PODCAST = "podcast";
export const DAY_MS = 86_400_000;
export const CHECK_MS = 5000;
export const READY_MS = 20_000;
export const DOWNLOAD_MS = 120_000;
export const PLACE_ANSWER_MS = 2000;
export const NEVER_FINISHED = "The overview never finished. It stays in the Gemini notebook.";
export const NOTE_GONE = "That note is gone. Click to add the audio to the open note.";
export const STOPPED = "Stopped. The overview still finishes in the pane.";
export const GENERATING = "Generating, about 3 minutes";

export interface JobFile {
  key: string;
  name: string;
  mime: string;
  size: number;
}

export interface PodcastJob {
  id: string;
  notePath: string;
  course: string;
  known: string[];
  url?: string;
  title?: string;
  file?: JobFile;
  started: number;
}

function isJob(v: unknown): v is PodcastJob {
  if (!v || typeof v !== "object") return false;
  const j = v as Record<string, unknown>;
  return (
    typeof j.id === "string" &&
    typeof j.notePath === "string" &&
    typeof j.started === "number" &&
    Array.isArray(j.known)
  );
}

export function readJobs(): PodcastJob[] {
  try {
    const parsed: unknown = JSON.parse(readStore(JOBS_KEY) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter(isJob) : [];
  } catch {
    return [];
  }
}

const writeJobs = (jobs: PodcastJob[]) => writeStore(JOBS_KEY, JSON.stringify(jobs));

export function saveJob(job: PodcastJob): void {
  const jobs = readJobs();
  const at = jobs.findIndex((j) => j.id === job.id);
  if (at >= 0) jobs[at] = job;
  else jobs.push(job);
  writeJobs(jobs);
}

export function removeJob(id: string): void {
  writeJobs(readJobs().filter((j) => j.id !== id));
}

export const savedJob = (id: string): PodcastJob | undefined => readJobs().find((j) => j.id === id);

export function newJobId(now = Date.now()): string {
  return "p" + now.toString(36);
}

/** The AI notebook's canonical address from the pane's address, when it shows one. */
export function notebookUrl(address: string | undefined | null): string | undefined {
  if (!address) return undefined;
  try {
    const u = new URL(address);
    const m = /\/notebook\/([^/?#]+)/.exec(u.pathname);
    return m ? `https://${u.host}/notebook/${m[1]}` : undefined;
  } catch {
    return undefined;
  }
}

/** The notebook id an address names. */
export function notebookIdOf(address: string | undefined): string | null {
  const m = address ? /\/notebook\/([^/?#]+)/.exec(address) : null;
  return m ? m[1] : null;
}

/** Remembered choices: group label → the label of the item last chosen. */
export function readChoices(): Record<string, string> {
  try {
    const parsed: unknown = JSON.parse(readStore(CHOICES_KEY) ?? "{}");
    if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return {};
    return Object.fromEntries(Object.entries(parsed).filter(([, v]) => typeof v === "string")) as Record<
      string,
      string
    >;
  } catch {
    return {};
  }
}

export function rememberChoice(group: string, item: string): void {
  writeStore(CHOICES_KEY, JSON.stringify({ ...readChoices(), [group]: item }));
}

/** The stored name of a downloaded overview: its title with the download's extension. */
export function podcastFileName(title: string, downloaded: string): string {
  const ext = extensionOf(downloaded) ?? "m4a";
  const base = title.replace(/\.[0-9a-z]{1,10}$/i, "").trim() || "Audio overview";
  return `${base}.${ext}`;
}

/** The focus text Make sends: language, words, what is looked at, course. */
export function focusText(p: {
  language: string | null;
  words: string;
  looked: string;
  course: string | null;
}): string {
  return [
    p.language ? `In ${p.language}.` : "",
    p.words.trim(),
    p.looked ? "About: " + p.looked.slice(0, 280) : "",
    p.course ? "Course: " + p.course : "",
  ]
    .filter((s) => s !== "")
    .join(" ");
}

export type Placement = "saved" | "later" | "missing";

function askShell(file: JobFile, notePath: string): Promise<PlaceFileAnswer | "none"> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve("none"), PLACE_ANSWER_MS);
    sendWindowEvent("tn:place-file", {
      file,
      notePath,
      done: (answer) => {
        clearTimeout(timer);
        resolve(answer);
      },
    });
  });
}

/** The note with the audio on it, below everything else; unchanged when it holds the file already. */
export function withAudio(note: NotePayload, file: JobFile): NotePayload | null {
  const objects = objectsOf(note);
  if (objects.some((o) => (o as { media?: unknown }).media === file.key)) return null;
  let top = 80;
  for (const o of objects) {
    const h = (o as { height?: unknown }).height;
    top = Math.max(top, o.y + (typeof h === "number" && Number.isFinite(h) ? h : 220) + 24);
  }
  const z = Math.max(1, highestZ(objects) + 1);
  const chip = fileChip(file, 200, top, z, null);
  const placed = withObjects(note, [...objects, chip as CanvasObject]);
  return { ...placed, media: { ...(note.media ?? {}), [file.key]: { mime: file.mime, size: file.size } } };
}

/**
 * Puts the file on its note. The open note is only ever changed through the
 * notebook shell: a direct edit of it would be undone by the editor's next
 * save, so any answer but "saved" means trying again later.
 */
export async function placeFile(file: JobFile, notePath: string, openNote: () => string | null): Promise<Placement> {
  const answer = await askShell(file, notePath);
  if (answer === "saved") return "saved";
  if (openNote() === notePath || answer === "booting") return "later";
  try {
    const note = await api.loadNote(notePath);
    if (note.read_only) return "later";
    const next = withAudio(note, file);
    if (next) await api.saveNote(next);
    return "saved";
  } catch {
    return "missing";
  }
}

/** Calls Download and takes the first "gnb-download" that follows; none within 120 s is a failure. */
export async function downloadOverview(title: string): Promise<GnbDownload> {
  let settle!: (d: GnbDownload) => void;
  const first = new Promise<GnbDownload>((resolve) => (settle = resolve));
  const stop = await listenBackend("gnb-download", (payload) => settle(payload));
  const timer = setTimeout(
    () => settle({ key: "", name: title, mime: "", size: 0, error: "The download did not start." }),
    DOWNLOAD_MS,
  );
  try {
    await api.gnbPodcastDownload(title);
    return await first;
  } finally {
    clearTimeout(timer);
    stop();
  }
}

export interface JobDeps {
  /** The path of the note open in the shell, or null. */
  openNote(): string | null;
}

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

async function paneState(): Promise<GnbState> {
  try {
    return await api.gnbState();
  } catch {
    return { open: false };
  }
}

/** Works off one job until it is placed, given up, cancelled or fails. */
export async function runJob(start: PodcastJob, resumed: boolean, deps: JobDeps): Promise<void> {
  let cancelled = false;
  let opened = false;
  activityList.startActivity(PODCAST, {
    kind: "ai",
    title: "Podcast" + (start.course ? " · " + start.course : ""),
    detail: GENERATING,
    cancel: () => {
      cancelled = true;
      removeJob(start.id);
      activityList.failActivity(PODCAST, STOPPED);
    },
  });
  const detail = (text: string, open?: () => void) => activityList.updateActivity(PODCAST, { detail: text, open });
  const openPanel = () => sendWindowEvent("tn:notebook-open", null);
  try {
    for (;;) {
      const job = savedJob(start.id);
      if (cancelled || !job) return;
      if (Date.now() - job.started > DAY_MS) {
        removeJob(job.id);
        activityList.failActivity(PODCAST, NEVER_FINISHED);
        return;
      }
      if (job.file) {
        const placed = await placeFile(job.file, job.notePath, deps.openNote);
        if (cancelled) return;
        if (placed === "saved") {
          removeJob(job.id);
          activityList.finishActivity(PODCAST, { detail: "Added to the note", open: undefined });
          return;
        }
        if (placed === "missing") {
          detail(NOTE_GONE, () => {
            const open = deps.openNote();
            const now = savedJob(job.id);
            if (open && now) saveJob({ ...now, notePath: open });
          });
        } else detail("Saving into the note");
        await sleep(CHECK_MS);
        continue;
      }
      const state = await paneState();
      if (cancelled) return;
      if (!state.open || state.signedOut) {
        if (state.open) detail("Sign in to Google in the pane. The audio is added after that.", openPanel);
        else {
          detail("Open Gemini Notebook to finish adding it.", openPanel);
          if (resumed && !opened) {
            opened = true;
            openPanel();
          }
        }
        await sleep(CHECK_MS);
        continue;
      }
      const wanted = notebookIdOf(job.url);
      if (wanted && wanted !== state.id) {
        detail("Opening the notebook");
        await api.gnbGo(job.url as string).catch(() => undefined);
        await sleep(CHECK_MS);
        continue;
      }
      if (!state.id) {
        detail("Open the notebook in the pane.");
        await sleep(CHECK_MS);
        continue;
      }
      let title = job.title;
      if (!title) {
        let ready: string | null;
        try {
          ready = await api.gnbPodcastReady(job.known);
        } catch (error) {
          detail(errorText(error));
          await sleep(READY_MS);
          continue;
        }
        if (!ready) {
          detail(GENERATING);
          await sleep(READY_MS);
          continue;
        }
        title = ready;
        saveJob({ ...job, title });
      }
      detail("Downloading");
      let got: GnbDownload;
      try {
        got = await downloadOverview(title);
      } catch (error) {
        got = { key: "", name: title, mime: "", size: 0, error: errorText(error) };
      }
      if (cancelled) return;
      if (!got.key) {
        detail(got.error || "The download failed. Trying again.");
        await sleep(READY_MS);
        continue;
      }
      const now = savedJob(job.id);
      if (!now) return;
      saveJob({
        ...now,
        title,
        file: { key: got.key, name: podcastFileName(title, got.name), mime: got.mime, size: got.size },
      });
    }
  } catch (error) {
    if (!cancelled) activityList.failActivity(PODCAST, errorText(error));
  }
}

let queue: Promise<void> = Promise.resolve();
let deps: JobDeps = { openNote: () => null };

export function setJobDeps(next: JobDeps): void {
  deps = next;
}

/** Jobs run strictly one after another; one's failure never stops the next. */
export function queueJob(job: PodcastJob, resumed = false): Promise<void> {
  queue = queue.then(() => runJob(job, resumed, deps)).catch(() => undefined);
  return queue;
}

let resumedOnce = false;

/** Takes up every saved job, once per page. */
export function resumePodcasts(): void {
  if (resumedOnce) return;
  resumedOnce = true;
  for (const job of readJobs()) void queueJob(job, true);
}
