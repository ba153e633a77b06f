// Phrases such as "Yesterday" or "Last month" for a date seen from today, in
// local calendar days. "now" is a parameter so the phrases can be tested and so
// screens can recompute them when the day clock below ticks over.

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
const MONTHS = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];

const DAY_MS = 86400000;

export type DateInput = Date | number | string | null | undefined;

function toDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === "") return null;
  const date = value instanceof Date ? new Date(value.getTime()) : new Date(value);
  return Number.isFinite(date.getTime()) ? date : null;
}

/**
 * A count of local calendar days. Built from the local date fields through
 * UTC so that days shortened or lengthened by a clock change still count one.
 */
export function localDayNumber(date: Date): number {
  return Math.round(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / DAY_MS);
}

/** Weeks start on Monday. */
function weekStart(date: Date): number {
  return localDayNumber(date) - ((date.getDay() + 6) % 7);
}

/**
 * The phrase for `value` against `now`: empty for an invalid date or one on a
 * later day than today.
 */
export function relativeDate(value: DateInput, now: Date = new Date()): string {
  const date = toDate(value);
  if (!date) return "";
  const days = localDayNumber(now) - localDayNumber(date);
  if (days < 0) return "";
  if (days === 0) return "Today";
  if (days === 1) return "Yesterday";

  const weeks = Math.round((weekStart(now) - weekStart(date)) / 7);
  if (weeks === 0) return WEEKDAYS[date.getDay()];
  if (weeks === 1) return "Last week";

  const months = (now.getFullYear() - date.getFullYear()) * 12 + (now.getMonth() - date.getMonth());
  if (weeks <= 4 || months === 0) return `${weeks} weeks ago`;
  if (months === 1) return "Last month";
  if (months < 12) return MONTHS[date.getMonth()];

  const years = now.getFullYear() - date.getFullYear();
  return years <= 1 ? "Last year" : `${years} years ago`;
}

/**
 * The day clock: a value that stays the same all local day and changes just
 * after midnight. Screens keep it in state so their phrases are recomputed
 * when the day turns.
 */
export function dayClock(now: Date = new Date()): number {
  return localDayNumber(now);
}

/** A second past the next local midnight, so the new day has surely begun. */
export const AFTER_MIDNIGHT_MS = 1000;

/** Milliseconds from `now` until just after the next local midnight. */
export function msUntilNextDay(now: Date = new Date()): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 0, 0, 0, 0);
  return Math.max(0, next.getTime() - now.getTime()) + AFTER_MIDNIGHT_MS;
}
