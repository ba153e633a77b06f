// The notebook view's side of the Moodle browser: the header's "Moodle"
// button (shown by the setting, a suggestion, or the guided tour's step) and
// the docked pane it toggles. While a floating pane exists the button moves
// that pane here instead, and a pane put back from floating docks with its
// page kept.

import { useEffect, useRef, useState, type ReactNode } from "react";
import type { MoodleDocking } from "../app/screens";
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

function useTourStep(step: string): boolean {
  const read = () => document.documentElement.dataset.tourAt === step;
  const [at, setAt] = useState(read);
  useEffect(() => {
    const observer = new MutationObserver(() => setAt(read()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-tour-at"] });
    return () => observer.disconnect();
  });
  return at;
}

export function useMoodleDock(o: MoodleDockOptions): { shown: boolean; toggle: () => void; pane: ReactNode } {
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
  return { shown, toggle, pane };
}
