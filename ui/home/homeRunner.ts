// Every rearrangement runs the same way: fresh items from `get_home`, one
// edit, and only when the edit changed something `save_home` and a fresh set
// of tiles. Two quick rearrangements each read Home anew, so the second sees
// the first only once that one has saved.

import type { HomeItem, HomeState } from "../app/api";

export interface RearrangeDeps {
  getHome: () => Promise<HomeState>;
  saveHome: (home: HomeState) => Promise<unknown>;
  reloadTiles: () => Promise<unknown> | void;
  onToast: (message: string) => void;
}

/** Runs one edit; answers whether it changed and saved anything. */
export async function rearrange(
  deps: RearrangeDeps,
  edit: (items: HomeItem[]) => boolean,
  failText: (error: string) => string,
): Promise<boolean> {
  try {
    const home = await deps.getHome();
    const items = home.items;
    if (!edit(items)) return false;
    await deps.saveHome({ version: 1, items });
    await deps.reloadTiles();
    return true;
  } catch (error) {
    deps.onToast(failText(String(error)));
    return false;
  }
}
