// The items of the editor's context menu for a set of target ids. The menu
// itself is the application frame's; the editor hands it these items.

import type { CanvasObject, ImageObject } from "./model";

export type MenuItem =
  | "sep"
  | { label: string; hint?: string; title?: string; disabled?: boolean; danger?: boolean; action: () => void };

/** Shows a menu at a client point; the frame's ContextMenu behind it. */
export type ShowMenu = (client: { x: number; y: number }, items: MenuItem[]) => void;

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
}

export function menuItems(objects: readonly CanvasObject[], ids: readonly string[], clipboardFull: boolean, a: MenuActions, study: MenuItem[] = []): MenuItem[] {
  const items: MenuItem[] = [];
  const targets = objects.filter((o) => ids.includes(o.id));
  if (targets.length > 0) {
    items.push({ label: "Cut", hint: "Ctrl+X", action: a.cut }, { label: "Copy", hint: "Ctrl+C", action: a.copy });
  }
  if (clipboardFull) items.push({ label: "Paste", hint: "Ctrl+V", action: a.paste });
  if (targets.length > 0) {
    const imgs = targets.filter((o): o is ImageObject => o.type === "image");
    const allLocked = targets.every((o) => o.locked);
    items.push("sep", { label: "Bring to front", action: a.front }, { label: "Send to back", action: a.back }, "sep");
    items.push(allLocked ? { label: "Unlock", action: () => a.lock(false) } : { label: "Lock position", action: () => a.lock(true) });
    const joins = new Set(imgs.map((i) => i.join ?? `_${i.id}`));
    if (imgs.length >= 2 && joins.size > 1) items.push({ label: "Join images", action: a.joinImages });
    if (imgs.some((i) => i.join)) items.push({ label: "Separate images", action: a.separateImages });
    items.push("sep", { label: "Delete", hint: "Del", danger: true, action: a.remove });
  } else if (objects.some((o) => o.locked)) {
    if (items.length > 0) items.push("sep");
    items.push({ label: "Unlock all", action: a.unlockAll });
  }
  if (study.length > 0) items.push("sep", ...study);
  return items;
}
