// A fake desktop host for the notebook screen's tests: a notebook "Course"
// with the notes A and B, whose UI state names B as the last note. Every
// command sent is recorded in `calls`.

import { vi } from "vitest";
import type { NotePayload, NoteSummary, Settings } from "../../app/api";
import type { NotebookShellProps } from "../../app/screens";

export const NB = "/home/u/Course";

export function summary(title: string): NoteSummary {
  return {
    path: `${NB}/${title}.note`,
    title,
    display_title: title,
    created: "2026-01-01T00:00:00.000Z",
    modified: "2026-01-01T00:00:00.000Z",
    empty_named: false,
  };
}

export function payload(path: string): NotePayload {
  const title = path.slice(path.lastIndexOf("/") + 1, -5);
  return {
    ...summary(title),
    path,
    doc: { format: "tessarine-note", version: 1, meta: {}, canvas: { objects: [] } },
    media: {},
  };
}

export const settings: Settings = {
  version: 1,
  theme: "mix",
  autosave: true,
  export_defaults: { page_numbers: true, title_headers: true, export_date: false, geometry_block: false },
};

export type Handler = (args: Record<string, unknown>) => unknown;

/** Every command the page sent, in order. */
export const calls: { cmd: string; args: Record<string, unknown> }[] = [];

export function installHost(extra: Record<string, Handler> = {}): void {
  calls.length = 0;
  const handlers: Record<string, Handler> = {
    open_notebook: () => ({
      path: NB,
      name: "Course",
      description: null,
      cover_png_base64: null,
      notes: [summary("A"), summary("B")],
      separators: {},
    }),
    get_notebook_ui: () => ({ sort: "name", last_note: "B" }),
    load_note: (a) => payload(String(a.path)),
    get_settings: () => settings,
    ...extra,
  };
  (window as { webkit?: unknown }).webkit = {
    messageHandlers: {
      tessarine: {
        postMessage: async (m: { cmd: string; args?: Record<string, unknown> }) => {
          calls.push({ cmd: m.cmd, args: m.args ?? {} });
          const h = handlers[m.cmd];
          return JSON.stringify(h ? { ok: (await h(m.args ?? {})) ?? null } : { ok: null });
        },
      },
    },
  };
}

/** The arguments of every call of one command. */
export function sent(cmd: string): Record<string, unknown>[] {
  return calls.filter((c) => c.cmd === cmd).map((c) => c.args);
}

export function shellProps(extra: Partial<NotebookShellProps> = {}): NotebookShellProps {
  return {
    mode: "notebook",
    path: NB,
    settings,
    onSettings: vi.fn(),
    homeTiles: [],
    onToast: vi.fn(),
    moodleHeld: false,
    moodleDock: null,
    onHome: vi.fn(),
    onSwitch: vi.fn(),
    onNoteOpened: vi.fn(),
    onNoteUserOpen: vi.fn(),
    onFloatMoodle: vi.fn(),
    onRegisterSave: vi.fn(),
    onRegisterQuickPersist: vi.fn(),
    onQuickCardsLoaded: vi.fn(),
    onOpenSettings: vi.fn(),
    onQuickAsk: vi.fn(),
    onCalc: vi.fn(),
    onAnalyze: vi.fn(),
    ...extra,
  };
}
