// The desktop host's own commands, under their "plugin:" keys: the main
// window, the program, start at sign-in, the self-updater, the system
// dialogs and the restart. They travel over the same bridge as the
// application's commands but are answered by the host, not the command
// catalogue; this table is their one typed list.

import { invoke } from "../bridge";
import type { NoArgs } from "./direct";

export interface Position {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

/** An update the server offers; `rid` names it in the later download and install. */
export interface UpdateOffer {
  rid: number;
  version: string;
  body?: string | null;
  date?: string | null;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogArgs {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface SaveDialogArgs {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface MessageDialogArgs {
  message: string;
  title?: string;
  kind?: "info" | "warning" | "error";
  buttons?: "ok" | "okCancel" | "yesNo";
}

/** One command's argument object and answer, as types only: no value is ever read. */
interface Call<A, R> {
  readonly args: A;
  readonly answer: R;
}

function call<A, R>(): Call<A, R> {
  return {} as Call<A, R>;
}

const hostCommandTable = {
  "plugin:window|hide": call<NoArgs, null>(),
  "plugin:window|show": call<NoArgs, null>(),
  "plugin:window|close": call<NoArgs, null>(),
  "plugin:window|destroy": call<NoArgs, null>(),
  "plugin:window|maximize": call<NoArgs, null>(),
  "plugin:window|is_maximized": call<NoArgs, boolean>(),
  "plugin:window|set_fullscreen": call<{ value: boolean }, null>(),
  "plugin:window|is_fullscreen": call<NoArgs, boolean>(),
  "plugin:window|set_position": call<{ x: number; y: number }, null>(),
  "plugin:window|set_size": call<{ width: number; height: number }, null>(),
  "plugin:window|outer_position": call<NoArgs, Position>(),
  "plugin:window|outer_size": call<NoArgs, Size>(),
  "plugin:window|inner_size": call<NoArgs, Size>(),
  "plugin:window|is_visible": call<NoArgs, boolean>(),
  "plugin:window|scale_factor": call<NoArgs, number>(),
  "plugin:app|version": call<NoArgs, string>(),
  "plugin:autostart|enable": call<NoArgs, null>(),
  "plugin:autostart|disable": call<NoArgs, null>(),
  "plugin:autostart|is_enabled": call<NoArgs, boolean>(),
  "plugin:updater|check": call<{ timeout: number }, UpdateOffer | null>(),
  "plugin:updater|download": call<{ rid: number }, null>(),
  "plugin:updater|install": call<{ rid: number }, null>(),
  "plugin:resources|close": call<{ rid: number }, null>(),
  "plugin:process|restart": call<NoArgs, null>(),
  /** One path, a list when `multiple`, or null when the user cancelled. */
  "plugin:dialog|open": call<OpenDialogArgs, string | string[] | null>(),
  "plugin:dialog|save": call<SaveDialogArgs, string | null>(),
  /** True for OK or Yes. */
  "plugin:dialog|message": call<MessageDialogArgs, boolean>(),
};

export type HostCommand = keyof typeof hostCommandTable;
type ArgsOf<C extends HostCommand> = (typeof hostCommandTable)[C]["args"];
type AnswerOf<C extends HostCommand> = (typeof hostCommandTable)[C]["answer"];

/** Every host command, for the test against the host's sources. */
export const hostCommands = Object.keys(hostCommandTable) as HostCommand[];

/** Calls one of the host's commands; the promise is the call's own. */
export function invokeHost<C extends HostCommand>(
  command: C,
  ...rest: keyof ArgsOf<C> extends never ? [] : [args: ArgsOf<C>]
): Promise<AnswerOf<C>> {
  return invoke<AnswerOf<C>>(command, (rest[0] ?? {}) as Record<string, unknown>);
}
