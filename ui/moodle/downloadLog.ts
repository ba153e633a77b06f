// The log of PDFs taken from Moodle, kept while the application runs (also
// while no Moodle pane is open): the frame starts it once at mount.

import { subscribeBackend, type MoodleDownload } from "../app/api";
import { logPdf } from "./storage";

export function isLoggedPdf(d: MoodleDownload): boolean {
  if (d.state !== "completed" || typeof d.key !== "string" || d.key === "") return false;
  return String(d.mime ?? "").includes("pdf") || /\.pdf$/i.test(String(d.name ?? ""));
}

export function recordDownload(d: MoodleDownload, now = Date.now()): void {
  if (!isLoggedPdf(d)) return;
  logPdf({ key: d.key, name: String(d.name ?? ""), size: Number(d.size) || 0, at: now }, now);
}

/** Starts listening; the answer stops it. */
export function startMoodleDownloadLog(): () => void {
  return subscribeBackend("moodle-download", (d) => recordDownload(d));
}
