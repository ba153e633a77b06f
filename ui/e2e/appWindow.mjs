// Finds the windows of one test's instance on the X server. GTK maps small
// helper windows of its own off-screen under the program's name, and another
// test's instance may still be closing: a test looks for its windows among
// the processes that run with its own folders, never by the title alone.

import { execFileSync, spawnSync } from "node:child_process";
import { foldersOf, processesUsing, waitUntil } from "./harness.mjs";

/** The visible top-level windows of the instance whose title matches `name`, with their place and size. */
export function instanceWindows(appData, name = ".") {
  const windows = [];
  for (const pid of processesUsing(appData)) {
    const found = spawnSync(
      "xdotool",
      ["search", "--onlyvisible", "--pid", String(pid), "--name", name, "getwindowgeometry", "--shell", "%@"],
      { encoding: "utf8" },
    );
    if (found.status !== 0) continue;
    for (const block of found.stdout.trim().split(/\n(?=WINDOW=)/)) {
      const g = Object.fromEntries(block.split("\n").map((l) => l.split("=")));
      windows.push({ id: g.WINDOW, x: Number(g.X), y: Number(g.Y), width: Number(g.WIDTH), height: Number(g.HEIGHT) });
    }
  }
  return windows;
}

/** The instance's main window (its largest visible window titled Tessarine), or null while none is shown. */
export function mainWindow(appData) {
  const area = (w) => w.width * w.height;
  return instanceWindows(appData, "^Tessarine$").reduce((best, w) => (!best || area(w) > area(best) ? w : best), null);
}

/** Waits (at most `ms`, grown by the machine's slowdown) for the instance's main window. */
export async function waitForMainWindow(appData, ms = 20000) {
  const found = await waitUntil(() => mainWindow(appData), ms);
  if (!found) throw new Error("the window did not appear");
  return found;
}

/** Asks the window manager to close the instance's main window, as its close button does. */
export function closeMainWindow(appData) {
  const found = mainWindow(appData);
  if (!found) throw new Error("no window of the instance to close");
  execFileSync("wmctrl", ["-i", "-c", found.id]);
}

/** The page's point (x, y) on the screen: the main window's client origin (from the X server) plus the point. */
export async function screenPoint(driver, x, y) {
  const [w, h] = await driver.executeScript("return [window.innerWidth, window.innerHeight]");
  const windows = instanceWindows(foldersOf(driver).appData);
  const main = windows.find((win) => win.width === w && win.height === h);
  if (!main) throw new Error(`no window of ${w}x${h} among ${JSON.stringify(windows)}`);
  return [Math.round(main.x + x), Math.round(main.y + y)];
}
