// Without a Moodle setting, the header's Moodle button shows when the
// notebook's folder looks like a course (or it was used before on this
// computer).

import { useEffect, useState } from "react";
import { api } from "../app/api";

export function useMoodleSuggested(notebookMode: boolean, path: string, setting: boolean | undefined): boolean {
  const [suggested, setSuggested] = useState(false);
  useEffect(() => {
    if (!notebookMode || typeof setting === "boolean") return;
    let stored: string | null = null;
    try {
      stored = window.localStorage.getItem("tessarine-moodle");
    } catch {
      stored = null;
    }
    if (stored === "1") {
      setSuggested(true);
      return;
    }
    let alive = true;
    api.moodleSuggest(path).then(
      (yes) => alive && setSuggested(yes === true),
      () => undefined,
    );
    return () => {
      alive = false;
    };
  }, [notebookMode, path, setting]);
  return notebookMode && (setting === true || (typeof setting !== "boolean" && suggested));
}
