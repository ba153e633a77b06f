// What the user reads when a note cannot be opened: never the archive
// reader's or a library's own words, and always that nothing was changed.

import { strings } from "../app/strings";
import { errorText } from "../common/errors";
import { fileName } from "../common/paths";

/** The toast for a note whose load failed: its file could not be read, or it does not read as a note. */
export function noteOpenFailedText(path: string, error: unknown): string {
  const title = fileName(path).replace(/\.note$/i, "") || path;
  return /^read /.test(errorText(error)) ? strings.noteUnreadable(title) : strings.noteDamaged(title);
}
