// The texts the sync panel derives from a status: the status line, the
// error text of a code, the local time of a pass, and how a conflicted file
// is named in the conflict dialog.

import type { GitConflict, GitSyncStatus } from "../app/api";
import { gitSyncErrorText, strings } from "../app/strings";

/** The text of a git error code; a code the table lacks reads as "other". */
export function syncErrorText(code: string): string {
  return gitSyncErrorText(code);
}

/** Local date and time with numeric year and two-digit month, day, hour and minute; "" when not a time. */
export function formatSyncTime(text: string | null | undefined): string {
  if (!text) return "";
  const time = new Date(text);
  if (Number.isNaN(time.getTime())) return "";
  return time.toLocaleString(undefined, {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export function syncStatusLine(status: GitSyncStatus): string {
  if (status.state === "syncing") return strings.gitSyncing;
  if (status.state === "conflict") return strings.gitSyncConflictLine(status.conflicts.length);
  const at = formatSyncTime(status.at);
  return at ? strings.gitSyncLast(at) : strings.gitSyncNever;
}

/** The entry's text for an error status: the code's text and the detail, " — " between. */
export function syncErrorLine(status: GitSyncStatus): string {
  return [syncErrorText(status.code), status.detail].filter(Boolean).join(" — ");
}

/** The file's own name (a note without ".note") and its folders joined by " / ". */
export function conflictDisplayName(conflict: GitConflict): { name: string; folders: string } {
  const parts = conflict.name.split("/");
  let name = parts.pop() ?? "";
  if (conflict.is_note && name.toLowerCase().endsWith(".note")) name = name.slice(0, -".note".length);
  return { name, folders: parts.join(" / ") };
}

/** The times line of a conflict row. */
export function conflictTimes(conflict: GitConflict): string {
  return strings.gitSyncConflictTimes(formatSyncTime(conflict.mine), formatSyncTime(conflict.theirs));
}

/**
 * How many objects of one file's page the merge found changed on both sides,
 * from the status detail ("<name>: 2 object(s) changed on both sides (t4, t9)");
 * 0 when it names none. The ids themselves mean nothing to the user.
 */
export function conflictObjectCount(detail: string, name: string): number {
  const ids = conflictObjects(detail, name);
  return ids ? ids.split(",").filter((id) => id.trim()).length : 0;
}

function conflictObjects(detail: string, name: string): string {
  const start = detail.indexOf(`${name}: `);
  if (start < 0) return "";
  const open = detail.indexOf(" changed on both sides (", start);
  const close = open < 0 ? -1 : detail.indexOf(")", open);
  if (close < 0) return "";
  return detail.slice(open + " changed on both sides (".length, close);
}
