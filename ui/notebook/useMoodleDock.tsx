// The notebook view's side of the Moodle browser: the header's "Moodle"
// button (shown by the setting, a suggestion, or the guided tour's step) and
// the docked pane it toggles. While a floating pane exists the button moves
// that pane here instead, and a pane put back from floating docks with its
// page kept.

import { useEffect, useRef, useState, type ReactNode } from "react";
import type { MoodleDocking } from "../app/screens";
import { useWindowEvent } from "../app/windowEvents";
import { DockedMoodle } from "../moodle";
import { useMoodleSuggested } from "./useMoodleSuggested";

export interface MoodleDockOptions {
  notebookMode: boolean;
  path: string;
  name: string;
  setting: boolean | undefined;
  /** A floating pane exists. */
  floatOpen: boolean;
  docking: MoodleDocking | null;
  onFloat: (name: string, keepPage: boolean) => void;
}

// Follows the tour's moves through its announcements, one subscription for the
// view's life: the tour's last move comes as it unmounts, in the same commit
// that may re-render this view.
function useTourStep(step: string): boolean {
  const [at, setAt] = useState(() => document.documentElement.dataset.tourAt === step);
  useWindowEvent("tessarine-tour", (detail) => setAt(detail.at === step));
  return at;
}

export function useMoodleDock(o: MoodleDockOptions): {
  shown: boolean;
  tourOnly: boolean;
  toggle: () => void;
  pane: ReactNode;
} {
  const suggested = useMoodleSuggested(o.notebookMode, o.path, o.setting);
  const touring = useTourStep("nb-moodle");
  const shown = o.notebookMode && (suggested || touring);
  const [dock, setDock] = useState<{ preservePage: boolean } | null>(null);

  useEffect(() => {
    if (!shown) setDock(null);
  }, [shown]);

  // A pane put back from floating: once per docking.
  const docked = useRef<number | null>(null);
  useEffect(() => {
    const d = o.docking;
    if (!d || d.path !== o.path || docked.current === d.time) return;
    docked.current = d.time;
    setDock({ preservePage: true });
  }, [o.docking, o.path]);

  const toggle = () => {
    if (o.floatOpen) {
      o.onFloat(o.name, false);
      return;
    }
    setDock((d) => (d ? null : { preservePage: false }));
  };

  const pane =
    dock && shown && !o.floatOpen ? (
      <DockedMoodle
        key={o.path}
        notebookPath={o.path}
        notebookName={o.name}
        preservePage={dock.preservePage}
        onClose={() => setDock(null)}
        onFloat={() => {
          setDock(null);
          o.onFloat(o.name, true);
        }}
      />
    ) : null;
  // Shown for the tour's step alone: it goes when the tour moves on.
  return { shown, tourOnly: shown && !suggested, toggle, pane };
}
