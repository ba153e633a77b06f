// The "Moodle downloads" sheet: the PDFs taken from Moodle in the last 14
// days, which of them the AI notebook has already, and sending the others.

import { useCallback, useEffect, useState } from "react";
import { api } from "../app/api";
import { LOG_KEY, readList, type LoggedPdf } from "../moodle/storage";
import { moodleSize } from "./panelLogic";
import { addMedia, type PanelContext } from "./panelTasks";

export const NOTHING_DOWNLOADED =
  "Nothing downloaded from Moodle in the last 14 days. Download a PDF in the Moodle pane and it shows up here.";

interface Props {
  ctx: PanelContext;
  busy: boolean;
  run: (task: () => Promise<void>) => Promise<void>;
  onClose: () => void;
}

export function MoodleSheet({ ctx, busy, run, onClose }: Props) {
  const [files, setFiles] = useState<LoggedPdf[]>([]);
  const [added, setAdded] = useState<Set<string>>(new Set());

  const reload = useCallback(async () => {
    const list = readList<LoggedPdf>(LOG_KEY);
    setFiles(list);
    if (list.length === 0) return;
    const keys = await api.gnbAdded(list.map((f) => f.key)).catch(() => [] as string[]);
    setAdded(new Set(keys));
  }, []);

  useEffect(() => void reload(), [reload]);

  const send = (items: LoggedPdf[]) =>
    void run(async () => {
      await addMedia(
        ctx,
        items.map((f) => ({ key: f.key, name: f.name })),
      );
      await reload();
    });
  const fresh = files.filter((f) => !added.has(f.key));

  return (
    <section className="gnb-sheet" aria-label="Moodle downloads">
      <h3>Moodle downloads</h3>
      {files.length === 0 ? (
        <p>{NOTHING_DOWNLOADED}</p>
      ) : (
        <ul>
          {files.map((f) => (
            <li key={f.key}>
              <span className="gnb-name">{f.name}</span> <span className="gnb-size">{moodleSize(f.size)}</span>{" "}
              {added.has(f.key) ? (
                <span title="Already in the notebook">Added ✓</span>
              ) : (
                <button type="button" className="btn" disabled={busy} onClick={() => send([f])}>
                  Add
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      <div className="gnb-sheet-actions">
        {fresh.length > 0 ? (
          <button type="button" className="btn" disabled={busy} onClick={() => send(fresh)}>
            Add all new
          </button>
        ) : null}
        <button type="button" className="btn" onClick={onClose}>
          Close
        </button>
      </div>
    </section>
  );
}
