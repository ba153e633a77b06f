// The entries of the tile menu and the group menu, built from the tiles so
// that which entries appear can be checked without drawing anything.

import type { HomeTile } from "../app/api";
import type { MenuEntry } from "../app/dialogs/ContextMenu";
import { groupKeyOf, pairsOf, type Zone } from "./homeLayout";
import { homeText } from "./homeText";

export interface TileMenuActions {
  locate: () => void;
  openGemini: (url: string) => void;
  renameNotebook: () => void;
  changeCover: () => void;
  openMoodle: () => void;
  exportNotebook: () => void;
  changeDescription: () => void;
  renameNote: () => void;
  remove: () => void;
}

export function tileMenuEntries(tile: HomeTile, act: TileMenuActions): MenuEntry[] {
  const entries: MenuEntry[] = [];
  if (tile.kind === "group") return entries;
  if (tile.missing) entries.push({ label: homeText.locate, onClick: act.locate });
  if (tile.kind === "notebook" && !tile.missing) {
    if (tile.gemini_url) {
      const url = tile.gemini_url;
      entries.push({ label: homeText.openGemini, onClick: () => act.openGemini(url) });
    }
    entries.push(
      { label: homeText.rename, onClick: act.renameNotebook },
      { label: homeText.changeCover, onClick: act.changeCover },
      { label: homeText.openMoodle, onClick: act.openMoodle },
      { label: homeText.exportNotebook, onClick: act.exportNotebook },
      { label: homeText.changeDescription, onClick: act.changeDescription },
    );
  }
  if (tile.kind === "note" && !tile.missing) entries.push({ label: homeText.rename, onClick: act.renameNote });
  if (entries.length > 0) entries.push("sep");
  entries.push({ label: homeText.removeFromHome, danger: true, onClick: act.remove });
  return entries;
}

export interface GroupMenuActions {
  rename: () => void;
  toggleFold: () => void;
  pairWith: (otherKey: string) => void;
  moveTo: (zone: Zone) => void;
  rotate: (direction: 1 | -1) => void;
  unpair: () => void;
  ungroup: () => void;
}

/** The group menu of the group with `key` among the top-level tiles; empty when there is no such group. */
export function groupMenuEntries(tiles: readonly HomeTile[], key: string, act: GroupMenuActions): MenuEntry[] {
  const groups = tiles.filter((t) => t.kind === "group");
  const group = groups.find((g) => groupKeyOf(g) === key);
  if (!group) return [];
  const pair = pairsOf(groups, groupKeyOf).find((p) => p.left === group || p.right === group);
  const partner = pair ? (pair.left === group ? pair.right : pair.left) : null;
  const count = group.group_items?.length ?? 0;
  const entries: MenuEntry[] = [
    { label: homeText.renameGroup, onClick: act.rename },
    { label: group.collapsed ? homeText.openGroup : homeText.foldAway, onClick: act.toggleFold },
  ];
  for (const other of groups) {
    if (other === group || other === partner) continue;
    entries.push({
      label: homeText.pairWith(other.group_name ?? other.name),
      onClick: () => act.pairWith(groupKeyOf(other)),
    });
  }
  const zone: Zone = group.zone === "left" || group.zone === "right" ? group.zone : "center";
  const moves: [Zone, string][] = [
    ["left", homeText.moveLeft],
    ["center", homeText.moveMiddle],
    ["right", homeText.moveRight],
  ];
  for (const [target, label] of moves) {
    if (target === zone || (target === "center" && partner)) continue;
    entries.push({ label, onClick: () => act.moveTo(target) });
  }
  if (!group.collapsed && count > 1) {
    entries.push({ label: homeText.rotateLeft, onClick: () => act.rotate(-1) });
    entries.push({ label: homeText.rotateRight, onClick: () => act.rotate(1) });
  }
  if (group.pair) entries.push({ label: homeText.unpair, onClick: act.unpair });
  entries.push("sep", { label: homeText.ungroup, onClick: act.ungroup });
  return entries;
}
