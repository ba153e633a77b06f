// The items of the editor's context menu for a set of target ids. The menu
// itself is the application frame's; the editor hands it these items.

import type { ReactNode } from "react";
import type { MenuEntry } from "../app/dialogs/ContextMenu";
import type { CanvasObject, ImageObject } from "./model";

/** An entry of the frame's `ContextMenu`. */
export type MenuItem = MenuEntry;

/**
 * Shows a menu at a client point; the frame's ContextMenu behind it. The
 * optional header (a PDF page's layout buttons) gets the menu's close.
 */
export type ShowMenu = (
  client: { x: number; y: number },
  items: MenuItem[],
  header?: (close: () => void) => ReactNode,
) => void;

export interface MenuActions {
  cut(): void;
  copy(): void;
  paste(): void;
  front(): void;
  back(): void;
  lock(on: boolean): void;
  joinImages(): void;
  separateImages(): void;
  remove(): void;
  unlockAll(): void;
  /** A single file chip's "Open" and "Save as…"; absent without media calls. */
  openFile?: () => void;
  saveFileAs?: () => void;
}

export function menuItems(
  objects: readonly CanvasObject[],
  ids: readonly string[],
  clipboardFull: boolean,
  a: MenuActions,
  study: MenuItem[] = [],
): MenuItem[] {
  const items: MenuItem[] = [];
  const targets = objects.filter((o) => ids.includes(o.id));
  if (targets.length === 1 && targets[0].type === "file" && (a.openFile || a.saveFileAs)) {
    if (a.openFile) items.push({ label: "Open", onClick: a.openFile });
    if (a.saveFileAs) items.push({ label: "Save as…", onClick: a.saveFileAs });
    items.push("sep");
  }
  if (targets.length > 0) {
    items.push({ label: "Cut", hint: "Ctrl+X", onClick: a.cut }, { label: "Copy", hint: "Ctrl+C", onClick: a.copy });
  }
  if (clipboardFull) items.push({ label: "Paste", hint: "Ctrl+V", onClick: a.paste });
  if (targets.length > 0) {
    const imgs = targets.filter((o): o is ImageObject => o.type === "image");
    const allLocked = targets.every((o) => o.locked);
    items.push("sep", { label: "Bring to front", onClick: a.front }, { label: "Send to back", onClick: a.back }, "sep");
    items.push(
      allLocked
        ? { label: "Unlock", onClick: () => a.lock(false) }
        : { label: "Lock position", onClick: () => a.lock(true) },
    );
    const joins = new Set(imgs.map((i) => i.join ?? `_${i.id}`));
    if (imgs.length >= 2 && joins.size > 1) items.push({ label: "Join images", onClick: a.joinImages });
    if (imgs.some((i) => i.join)) items.push({ label: "Separate images", onClick: a.separateImages });
    items.push("sep", { label: "Delete", hint: "Del", danger: true, onClick: a.remove });
  } else if (objects.some((o) => o.locked)) {
    if (items.length > 0) items.push("sep");
    items.push({ label: "Unlock all", onClick: a.unlockAll });
  }
  if (study.length > 0) items.push("sep", ...study);
  return items;
}
