// Rearrangements of Home as edits of the top-level item list. Each edit works
// on a copy and writes it back into the given list only when it changed
// something, so the answer "no change" also means the list is untouched and
// the screen saves nothing.
//
// Invariants every edit leaves behind: no empty top-level group, no pair
// naming a group that is gone, and gaps only in paired groups, lined up row
// by row with the partner.

import type { HomeItem } from "../app/api";
import { pairRows, pairsOf, placesOf, type DropTarget, type Pair, type Zone } from "./homeLayout";

export type GroupItem = Extract<HomeItem, { kind: "group" }>;
type LeafItem = Extract<HomeItem, { kind: "notebook" | "note" }>;
type Place = HomeItem | null;

export interface EditEnv {
  /** Milliseconds since 1970, for new group ids. */
  now: () => number;
  /** A number in [0, 1), for new group ids. */
  random: () => number;
  /** The name of the tile with this path on screen, when there is one. */
  nameOf: (path: string) => string | undefined;
}

export const defaultEnv = (nameOf: (path: string) => string | undefined = () => undefined): EditEnv => ({
  now: () => Date.now(),
  random: () => Math.random(),
  nameOf,
});

// ---------------------------------------------------------------------------
// Terms

export function groupKey(group: GroupItem): string {
  return group.id ? group.id : "group:" + group.name;
}

function isGroup(item: HomeItem | null | undefined): item is GroupItem {
  return !!item && item.kind === "group";
}

function isLeaf(item: HomeItem | null | undefined): item is LeafItem {
  return !!item && item.kind !== "group";
}

function topGroups(items: readonly HomeItem[]): GroupItem[] {
  return items.filter(isGroup);
}

function findGroup(items: readonly HomeItem[], key: string): GroupItem | null {
  return topGroups(items).find((g) => groupKey(g) === key) ?? null;
}

function holding(items: readonly HomeItem[], path: string): GroupItem | null {
  return topGroups(items).find((g) => g.items.some((i) => isLeaf(i) && i.path === path)) ?? null;
}

function pairsIn(items: readonly HomeItem[]): Pair<GroupItem>[] {
  return pairsOf(topGroups(items), groupKey);
}

function partnerOf(items: readonly HomeItem[], group: GroupItem): GroupItem | null {
  for (const { left, right } of pairsIn(items)) {
    if (left === group) return right;
    if (right === group) return left;
  }
  return null;
}

function isLeftOfPair(items: readonly HomeItem[], group: GroupItem): boolean {
  return pairsIn(items).some((p) => p.left === group);
}

/** The name of a path: its tile's name, else its last component without ".note", else "Note". */
export function nameOfPath(path: string, env: EditEnv): string {
  const shown = env.nameOf(path);
  if (shown !== undefined) return shown;
  const last = path.split("/").filter(Boolean).pop() ?? "";
  return last.replace(/\.note$/i, "") || "Note";
}

function nameOfItem(item: HomeItem, env: EditEnv): string {
  return isGroup(item) ? item.name : nameOfPath(item.path, env);
}

/** "g", the time in hexadecimal, then up to four hexadecimal digits of a random number. */
export function newGroupId(env: EditEnv): string {
  const fraction = env.random().toString(16).split(".")[1] ?? "";
  return "g" + Math.floor(env.now()).toString(16) + fraction.slice(0, 4);
}

export const GROUP_NAME_LIMIT = 36;

export function newGroupName(a: string, b: string): string {
  const name = (a.trim() || "Note") + " · " + (b.trim() || "Note");
  const chars = Array.from(name);
  return chars.length > GROUP_NAME_LIMIT ? chars.slice(0, 33).join("") + "…" : name;
}

// ---------------------------------------------------------------------------
// Building blocks

function setPlaces(group: GroupItem, places: readonly Place[], keepGaps: boolean): void {
  const list = [...places];
  while (list.length > 0 && list[list.length - 1] === null) list.pop();
  group.items = list.filter((p): p is HomeItem => p !== null);
  if (keepGaps) group.gaps = list.flatMap((p, i) => (p === null ? [i] : []));
  else delete group.gaps;
}

function pad(places: Place[], n: number): Place[] {
  while (places.length < n) places.push(null);
  return places;
}

function groupPlaces(group: GroupItem): Place[] {
  return placesOf(group.items, group.gaps);
}

function dropEmptyGroups(items: HomeItem[]): void {
  const gone = new Set(
    topGroups(items)
      .filter((g) => g.items.length === 0)
      .map(groupKey),
  );
  if (gone.size === 0) return;
  for (let i = items.length - 1; i >= 0; i--) {
    const item = items[i];
    if (isGroup(item) && gone.has(groupKey(item))) items.splice(i, 1);
  }
  for (const group of topGroups(items)) if (group.pair && gone.has(group.pair)) delete group.pair;
}

/**
 * Lines up the rows of every pair (by places when both have gaps lists, else
 * by companion names) and takes gaps away from every unpaired group. Rows
 * carry the items themselves, so nested groups and duplicate paths survive.
 */
function normalisePairs(items: HomeItem[], env: EditEnv): void {
  const paired = new Set<GroupItem>();
  for (const { left, right } of pairsIn(items)) {
    paired.add(left);
    paired.add(right);
    const rows = pairRows(left, right, (item) => nameOfItem(item, env));
    setPlaces(
      left,
      rows.map(([l]) => l),
      true,
    );
    setPlaces(
      right,
      rows.map(([, r]) => r),
      true,
    );
  }
  for (const group of topGroups(items)) if (!paired.has(group)) delete group.gaps;
}

function tail(items: HomeItem[], env: EditEnv): true {
  dropEmptyGroups(items);
  normalisePairs(items, env);
  return true;
}

/** Runs an edit on a copy; on a change the copy replaces the list's content. */
function onCopy(items: HomeItem[], edit: (work: HomeItem[]) => boolean): boolean {
  const work = structuredClone(items);
  if (!edit(work)) return false;
  items.splice(0, items.length, ...work);
  return true;
}

// ---------------------------------------------------------------------------
// Moving a tile

export function moveTile(items: HomeItem[], path: string, target: DropTarget, env: EditEnv): boolean {
  return onCopy(items, (work) => moveTileIn(work, path, target, env));
}

function moveTileIn(items: HomeItem[], path: string, target: DropTarget, env: EditEnv): boolean {
  normalisePairs(items, env);
  if (target.kind === "tile" && target.path === path) return false;

  const source = holding(items, path);
  const destination =
    target.kind === "group" || target.kind === "place"
      ? findGroup(items, target.group)
      : target.kind === "tile"
        ? holding(items, target.path)
        : null;

  if (target.kind === "loose" && !source) return false;
  if (target.kind === "group" && destination && (destination === source || partnerOf(items, destination) === source))
    return false;

  // Take the item out.
  let moved: HomeItem;
  let sourcePlaces: Place[] = [];
  let p = -1;
  if (source) {
    const sourcePaired = partnerOf(items, source) !== null;
    sourcePlaces = groupPlaces(source);
    p = sourcePlaces.findIndex((place) => isLeaf(place) && place.path === path);
    moved = sourcePlaces[p] as HomeItem;
    if (sourcePaired) sourcePlaces[p] = null;
    else sourcePlaces.splice(p, 1);
    if (destination !== source) setPlaces(source, sourcePlaces, sourcePaired);
  } else {
    const index = items.findIndex((i) => isLeaf(i) && i.path === path);
    if (index < 0) return false;
    moved = items.splice(index, 1)[0];
  }

  if (destination) {
    const places = destination === source ? sourcePlaces : groupPlaces(destination);
    let t: number | null = null;
    if (target.kind === "place") t = target.place;
    else if (target.kind === "tile") {
      const at = places.findIndex((place) => isLeaf(place) && place.path === target.path);
      t = at < 0 ? null : at;
    }
    const partner = partnerOf(items, destination);
    if (partner) {
      const partnerPlaces = groupPlaces(partner);
      if (destination === source) {
        if (t === null) return false;
        places[p] = moved;
        const length = Math.max(places.length, partnerPlaces.length, t + 1);
        pad(places, length);
        pad(partnerPlaces, length);
        [places[p], places[t]] = [places[t], places[p]];
        [partnerPlaces[p], partnerPlaces[t]] = [partnerPlaces[t], partnerPlaces[p]];
        setPlaces(partner, partnerPlaces, true);
        setPlaces(destination, places, true);
      } else if (partner === source) {
        // Dropped on the partner's column: the tile stays in its own group
        // and takes the row it was dropped on.
        if (t === null) return false;
        pad(sourcePlaces, t + 1);
        sourcePlaces[p] = sourcePlaces[t];
        sourcePlaces[t] = moved;
        setPlaces(source, sourcePlaces, true);
      } else {
        if (t !== null && (places[t] ?? null) === null) {
          pad(places, t + 1);
          places[t] = moved;
        } else if (t !== null) {
          places.splice(t, 0, moved);
          pad(partnerPlaces, t);
          partnerPlaces.splice(t, 0, null);
          setPlaces(partner, partnerPlaces, true);
        } else {
          pad(places, Math.max(places.length, partnerPlaces.length));
          places.push(moved);
        }
        setPlaces(destination, places, true);
      }
    } else {
      if (t !== null) places.splice(destination === source && p <= t ? t + 1 : t, 0, moved);
      else places.push(moved);
      setPlaces(destination, places, false);
    }
    return tail(items, env);
  }

  if (target.kind === "loose" && source) {
    items.splice(items.indexOf(source) + 1, 0, moved);
    return tail(items, env);
  }
  if (target.kind === "tile") {
    const index = items.findIndex((i) => isLeaf(i) && i.path === target.path);
    if (index < 0) return false;
    if (target.side === "into") {
      const targetItem = items[index] as LeafItem;
      const group: GroupItem = {
        kind: "group",
        id: newGroupId(env),
        name: newGroupName(nameOfPath(targetItem.path, env), nameOfPath(path, env)),
        items: [targetItem, moved],
        zone: "center",
      };
      items[index] = group;
    } else {
      items.splice(target.side === "before" ? index : index + 1, 0, moved);
    }
    return tail(items, env);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Moving a group

export function moveGroup(items: HomeItem[], key: string, zone: Zone, before: string | null, _env?: EditEnv): boolean {
  return onCopy(items, (work) => {
    const group = findGroup(work, key);
    if (!group) return false;
    let mover = group;
    const partner = partnerOf(work, group);
    if (partner) {
      const side = isLeftOfPair(work, group) ? "left" : "right";
      const next = zone === "center" ? side : zone;
      group.zone = next;
      partner.zone = next === "left" ? "right" : "left";
      mover = group.zone === "left" ? group : partner;
    } else {
      group.zone = zone;
    }
    if (before !== null) {
      const pairOfBefore = pairsIn(work).find((p) => groupKey(p.left) === before || groupKey(p.right) === before);
      if (pairOfBefore) before = groupKey(pairOfBefore.left);
    }
    if (before !== groupKey(mover)) {
      work.splice(work.indexOf(mover), 1);
      const target = before === null ? null : findGroup(work, before);
      if (target) work.splice(work.indexOf(target), 0, mover);
      else work.push(mover);
    }
    return true;
  });
}

// ---------------------------------------------------------------------------
// Edits with the fixed tail

function groupEdit(
  items: HomeItem[],
  key: string,
  env: EditEnv,
  change: (work: HomeItem[], group: GroupItem) => boolean | void,
): boolean {
  return onCopy(items, (work) => {
    const group = findGroup(work, key);
    if (!group) return false;
    if (change(work, group) === false) return false;
    return tail(work, env);
  });
}

export function toggleFold(items: HomeItem[], key: string, env: EditEnv): boolean {
  return groupEdit(items, key, env, (work, group) => {
    const partner = partnerOf(work, group);
    group.collapsed = !group.collapsed;
    if (partner) partner.collapsed = group.collapsed;
  });
}

export function pairGroups(items: HomeItem[], key: string, other: string, env: EditEnv): boolean {
  if (key === other) return false;
  return groupEdit(items, key, env, (work, group) => {
    const partner = findGroup(work, other);
    if (!partner) return false;
    const keys = [groupKey(group), groupKey(partner)];
    for (const g of topGroups(work)) {
      if (g === group || g === partner || (g.pair && keys.includes(g.pair))) delete g.pair;
    }
    group.pair = groupKey(partner);
    partner.pair = groupKey(group);
    delete group.gaps;
    delete partner.gaps;
    if (group.zone === "right") partner.zone = "left";
    else {
      group.zone = "left";
      partner.zone = "right";
    }
    group.collapsed = false;
    partner.collapsed = false;
  });
}

function rotate<T>(list: T[], direction: 1 | -1): void {
  if (list.length < 2) return;
  if (direction === 1) list.unshift(list.pop() as T);
  else list.push(list.shift() as T);
}

/** +1 is "Rotate right" (the last entry to the front), −1 "Rotate left". */
export function rotateGroup(items: HomeItem[], key: string, direction: 1 | -1, env: EditEnv): boolean {
  return groupEdit(items, key, env, (work, group) => {
    const partner = partnerOf(work, group);
    if (!partner) {
      rotate(group.items, direction);
      return;
    }
    const mine = groupPlaces(group);
    const theirs = groupPlaces(partner);
    const length = Math.max(mine.length, theirs.length);
    pad(mine, length);
    pad(theirs, length);
    rotate(mine, direction);
    rotate(theirs, direction);
    setPlaces(group, mine, true);
    setPlaces(partner, theirs, true);
  });
}

export function unpairGroup(items: HomeItem[], key: string, env: EditEnv): boolean {
  return groupEdit(items, key, env, (work, group) => {
    const partner = partnerOf(work, group);
    delete group.pair;
    if (partner) delete partner.pair;
  });
}

export function ungroup(items: HomeItem[], key: string, env: EditEnv): boolean {
  return groupEdit(items, key, env, (work, group) => {
    const partner = partnerOf(work, group);
    if (partner) delete partner.pair;
    work.splice(work.indexOf(group), 1, ...group.items);
  });
}

export function renameGroup(items: HomeItem[], key: string, text: string, env: EditEnv): boolean {
  const name = text.trim();
  if (!name) return false;
  return groupEdit(items, key, env, (_work, group) => {
    group.name = name;
  });
}

/** Replaces a path in every item at any depth (locating a missing tile). */
export function replacePath(items: HomeItem[], from: string, to: string): boolean {
  let changed = false;
  const walk = (list: HomeItem[]) => {
    for (const item of list) {
      if (isGroup(item)) walk(item.items);
      else if (item.path === from) {
        item.path = to;
        changed = true;
      }
    }
  };
  walk(items);
  return changed;
}
