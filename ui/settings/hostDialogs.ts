// The system dialogs and the restart the settings screens ask the host for,
// under the framework's "plugin:" keys.

import { invokeHost, type OpenDialogArgs } from "../app/api";

/** The system's save dialog with one filter; the chosen path, or null. */
export async function saveFileDialog(options: {
  title: string;
  defaultPath: string;
  filterName: string;
  extension: string;
}): Promise<string | null> {
  const picked = await invokeHost("plugin:dialog|save", {
    title: options.title,
    defaultPath: options.defaultPath,
    filters: [{ name: options.filterName, extensions: [options.extension] }],
  });
  return typeof picked === "string" && picked !== "" ? picked : null;
}

/** The system's folder picker; the chosen folder, or null. */
export async function pickFolderDialog(title: string, start: string | null): Promise<string | null> {
  const args: OpenDialogArgs = { title, directory: true, multiple: false };
  if (start) args.defaultPath = start;
  const picked = await invokeHost("plugin:dialog|open", args);
  if (Array.isArray(picked)) return picked[0] ?? null;
  return typeof picked === "string" && picked !== "" ? picked : null;
}

/** A yes-or-no question in a system message box; true for yes. */
export async function askYesNo(message: string): Promise<boolean> {
  return (await invokeHost("plugin:dialog|message", { message, buttons: "yesNo" })) === true;
}

export async function restartApp(): Promise<void> {
  await invokeHost("plugin:process|restart");
}

/** Lets the host drop an update it offered but could not install. */
export async function releaseUpdate(rid: number): Promise<void> {
  await invokeHost("plugin:resources|close", { rid });
}
