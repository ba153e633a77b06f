// Commands the application frame calls by name, outside `api`: start-up
// hand-overs, the close flow, the update flow and the pane cover. Each goes
// through the same single command call with the argument object shown here.

import { invoke } from "../bridge";
import type { Bounds, UpdateNote } from "./records";

/** A command that takes no arguments sends an empty object. */
export type NoArgs = Record<never, never>;

export interface DirectCommands {
  take_pending_open: { args: NoArgs; answer: string | null };
  moodle_warm: { args: NoArgs; answer: null };
  is_force_quit: { args: NoArgs; answer: boolean };
  show_exit_tray: { args: NoArgs; answer: null };
  exit_app: { args: NoArgs; answer: never };
  set_update_ready: { args: { ready: boolean }; answer: null };
  record_update_note: { args: { version: string; notes: string; date: string }; answer: null };
  take_update_announcement: { args: NoArgs; answer: UpdateNote | null };
  native_views_cover: { args: { on: boolean; rect: Bounds | null }; answer: null };
}

export type DirectCommand = keyof DirectCommands;

/** The argument keys of each direct command, in the order they are sent. */
export const directCommandKeys: { readonly [C in DirectCommand]: readonly (keyof DirectCommands[C]["args"])[] } = {
  take_pending_open: [],
  moodle_warm: [],
  is_force_quit: [],
  show_exit_tray: [],
  exit_app: [],
  set_update_ready: ["ready"],
  record_update_note: ["version", "notes", "date"],
  take_update_announcement: [],
  native_views_cover: ["on", "rect"],
};

/** Calls one of the frame's direct commands; the promise is the call's own. */
export function invokeDirect<C extends DirectCommand>(
  command: C,
  ...rest: keyof DirectCommands[C]["args"] extends never ? [] : [args: DirectCommands[C]["args"]]
): Promise<DirectCommands[C]["answer"]> {
  const args = (rest[0] ?? {}) as Record<string, unknown>;
  return invoke<DirectCommands[C]["answer"]>(command, args);
}
