// The Audio Overview side of the panel: reading the options (and putting back
// the remembered choices), Make and picking an overview made before. Both
// end in a podcast job that the queue works off.

import { activityList } from "../app/activity/activityList";
import { api, type Json } from "../app/api";
import { ACTIVITY, NO_NOTE, courseOf, type CurrentNote } from "./panelLogic";
import { requireNote, startTask, type PanelContext } from "./panelTasks";
import {
  focusText,
  newJobId,
  notebookUrl,
  queueJob,
  readChoices,
  removeJob,
  saveJob,
  type PodcastJob,
} from "./podcasts";

export interface OptionItem {
  k: number;
  label: string;
  checked: boolean;
}

export interface OptionGroup {
  kind: "radio" | "toggle" | "dropdown";
  index: number;
  label: string;
  items: OptionItem[];
  value?: string;
}

function readGroup(v: Json): OptionGroup | null {
  if (!v || typeof v !== "object" || Array.isArray(v)) return null;
  const g = v as Record<string, Json>;
  if (g.kind !== "radio" && g.kind !== "toggle" && g.kind !== "dropdown") return null;
  if (typeof g.index !== "number" || typeof g.label !== "string") return null;
  const items = (Array.isArray(g.items) ? g.items : []).flatMap((i) => {
    if (!i || typeof i !== "object" || Array.isArray(i)) return [];
    const it = i as Record<string, Json>;
    return typeof it.k === "number" && typeof it.label === "string"
      ? [{ k: it.k, label: it.label, checked: it.checked === true }]
      : [];
  });
  return {
    kind: g.kind,
    index: g.index,
    label: g.label,
    items,
    ...(typeof g.value === "string" ? { value: g.value } : {}),
  };
}

export interface AudioSheetData {
  ready: string[];
  /** Null when the page did not list its options: Make then uses the page's settings. */
  groups: OptionGroup[] | null;
}

/** Reads the ready overviews and the options, and selects the remembered choices again. */
export async function openOptions(): Promise<AudioSheetData> {
  const ready = await api.gnbAudioReady().catch(() => [] as string[]);
  let groups: OptionGroup[];
  try {
    const answer = await api.gnbAudioOptions();
    groups = (Array.isArray(answer.groups) ? answer.groups : []).flatMap((g) => readGroup(g) ?? []);
  } catch {
    return { ready, groups: null };
  }
  const choices = readChoices();
  for (const g of groups) {
    if (g.kind === "dropdown") continue;
    const want = choices[g.label];
    const item = g.items.find((i) => i.label === want);
    if (!item || item.checked) continue;
    try {
      await api.gnbAudioSet(g.kind, g.index, item.k);
      g.items = g.items.map((i) => ({ ...i, checked: i.k === item.k }));
    } catch {
      // The page keeps its own choice; the sheet shows it.
    }
  }
  return { ready, groups };
}

export interface MakeOptions {
  words: string;
  looked: () => Promise<string>;
  language: string | null;
  optionsRead: boolean;
}

export async function make(ctx: PanelContext, o: MakeOptions): Promise<void> {
  startTask("Gemini Notebook · podcast", false);
  const note: CurrentNote | null = ctx.note();
  const looked = await o.looked();
  const course = note ? courseOf(note.path) : null;
  const focus = focusText({ language: o.language, words: o.words, looked, course });
  if (!note) throw new Error(NO_NOTE);
  const known = await api.gnbAudioTitles();
  const state = await api.gnbState();
  const url = state.open ? notebookUrl(state.url) : undefined;
  const job: PodcastJob = { id: newJobId(), notePath: note.path, course: course ?? "", known, started: Date.now() };
  if (url) job.url = url;
  saveJob(job);
  try {
    if (o.optionsRead) await api.gnbAudioGenerate(focus);
    else await api.gnbListen(focus);
  } catch (error) {
    removeJob(job.id);
    throw error;
  }
  void queueJob(job);
  activityList.finishActivity(ACTIVITY, { detail: "Generating" });
  ctx.say("Audio Overview is generating. It is added to the note when it is done.");
}

export async function alreadyMade(ctx: PanelContext, title: string): Promise<void> {
  const note = requireNote(ctx);
  const state = await api.gnbState().catch(() => ({ open: false as const }));
  const url = state.open ? notebookUrl(state.url) : undefined;
  const job: PodcastJob = {
    id: newJobId(),
    notePath: note.path,
    course: courseOf(note.path) ?? "",
    known: [],
    title,
    started: Date.now(),
  };
  if (url) job.url = url;
  saveJob(job);
  void queueJob(job);
  ctx.say(`Adding “${title}” to the note.`);
}
