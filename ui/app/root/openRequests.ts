// Paths handed over at launch or by a second instance: which screen they open.
// The path kinds come from an injected `classifyPaths`, so the decisions are
// plain functions.

import { fileName, parentFolder } from "../../common/paths";
import type { PathKind } from "../api";
import type { ViewLocation } from "./navigation";

export type ClassifyPaths = (paths: string[]) => Promise<PathKind[]>;

/** Trims the text and strips one pair of surrounding double quotes. */
export function unquote(text: string): string {
  const t = text.trim();
  return t.length >= 2 && t.startsWith('"') && t.endsWith('"') ? t.slice(1, -1) : t;
}

function isNotebookData(path: string): boolean {
  return fileName(path).toLowerCase() === ".notebook_data";
}

function isNotePath(path: string): boolean {
  return path.toLowerCase().endsWith(".note");
}

async function kindOf(path: string, classify: ClassifyPaths): Promise<PathKind["kind"] | undefined> {
  const answer = await classify([path]);
  return answer[0]?.kind;
}

/** The location a single path opens, or null when it is not handled. */
export async function openPathRequest(text: string, classify: ClassifyPaths): Promise<ViewLocation | null> {
  const path = unquote(text);
  if (path === "" || path.startsWith("-")) return null;
  const parent = parentFolder(path);

  if (isNotebookData(path)) return parent === null ? null : { view: "notebook", path: parent };

  if (isNotePath(path)) {
    if (parent !== null) {
      const kind = await kindOf(parent, classify).catch(() => undefined);
      if (kind === "notebook") return { view: "notebook", path: parent, notePath: path };
    }
    return { view: "standalone", path };
  }

  try {
    const kind = await kindOf(path, classify);
    if (kind === "notebook") return { view: "notebook", path };
    if (kind !== "note") return null;
    if (parent !== null && (await kindOf(parent, classify)) === "notebook")
      return { view: "notebook", path: parent, notePath: path };
    return { view: "standalone", path };
  } catch {
    return null;
  }
}

/** A second instance's whole argument list; the first item is the program. */
export async function openArgumentList(list: readonly string[], classify: ClassifyPaths): Promise<ViewLocation | null> {
  const items = list
    .slice(1)
    .map(unquote)
    .filter((item) => item !== "" && !item.startsWith("-"));
  const direct = items.find((item) => isNotebookData(item) || isNotePath(item));
  if (direct !== undefined) return openPathRequest(direct, classify);
  for (const item of items) {
    const to = await openPathRequest(item, classify);
    if (to) return to;
  }
  return null;
}

/** The title the frame shows for a note path. */
export function noteTitleFromPath(path: string): string {
  const name = fileName(path).replace(/\.note$/i, "");
  if (name === "" || /^Untitled( \d+)?$/.test(name)) return "Untitled note";
  return name;
}
