// The print job as job.json beside the page holds it, and its loading.

import type { MediaInfo } from "../app/api/records";
import type { JsonObject } from "../app/api/records";

export type Slot = [number, number, number, number];

export interface PrintPage {
  x: number;
  y: number;
  w: number;
  h: number;
  scale: number;
  ox: number;
  oy: number;
  clip: boolean;
  ids?: string[];
  pdfSlots?: Slot[];
  title?: string;
  titleBlock: number;
  number: number;
  total: number;
}

export interface PrintJob {
  payload: {
    path: string;
    title: string;
    displayTitle: string;
    emptyNamed: boolean;
    created: string;
    modified: string;
    doc: JsonObject;
    media: Record<string, MediaInfo>;
  };
  sheet: { w: number; h: number; margin: number };
  pages: PrintPage[];
}

export interface PrintJobFile {
  stampIds: string[];
  pageNumbers: boolean;
  exportDate: boolean;
  date: string;
  notes: PrintJob[];
}

export type Loaded = { job: PrintJobFile } | { error: string };

type Fetch = (url: string) => Promise<{ ok: boolean; status: number; text(): Promise<string> }>;

/** The job from beside the page (under the job's token), or the text of why it could not be had. */
export async function loadJob(fetchJob: Fetch): Promise<Loaded> {
  try {
    const response = await fetchJob("job.json");
    if (!response.ok) return { error: `job ${response.status}` };
    return { job: JSON.parse(await response.text()) as PrintJobFile };
  } catch (e) {
    return { error: e instanceof Error ? e.message : String(e) };
  }
}
