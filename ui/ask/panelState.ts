// Whether the calendar is available (the `calendar_enabled` setting), read
// at start and after every settings change.

import { api } from "../app/api";
import { onWindowEvent } from "../app/windowEvents";

let available = true;
const listeners = new Set<() => void>();

export const calendarAvailable = (): boolean => available;

export function subscribeCalendar(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function setCalendarEnabled(enabled: boolean): void {
  if (enabled === available) return;
  available = enabled;
  for (const listener of [...listeners]) listener();
}

/** Started once by the frame; the result stops listening. */
export function startCalendarWatch(): () => void {
  const read = () =>
    api.getSettings().then(
      (s) => setCalendarEnabled(s.calendar_enabled !== false),
      () => undefined,
    );
  void read();
  return onWindowEvent("tessarine-settings-changed", () => void read());
}
