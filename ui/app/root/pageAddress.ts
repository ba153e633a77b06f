// The shown place kept in the page's own address (its fragment), so that the
// page the host loads again after its web process died opens where the user
// was instead of on Home. Only where a screen stands is kept, never a one-off
// request such as a search or an export.

import { HOME, type History, type ViewLocation } from "./navigation";

export function addressFragment(location: ViewLocation): string {
  if (location.view === "home") return "";
  const kept =
    location.view === "notebook"
      ? { view: "notebook", path: location.path, ...(location.notePath ? { notePath: location.notePath } : {}) }
      : { view: "standalone", path: location.path };
  return "#" + encodeURIComponent(JSON.stringify(kept));
}

/** The place a fragment names; null for none, or for one that does not read as a place. */
export function locationFromFragment(fragment: string): ViewLocation | null {
  if (!fragment.startsWith("#") || fragment.length < 2) return null;
  let value: unknown;
  try {
    value = JSON.parse(decodeURIComponent(fragment.slice(1)));
  } catch {
    return null;
  }
  if (!value || typeof value !== "object") return null;
  const { view, path, notePath } = value as Record<string, unknown>;
  if (typeof path !== "string" || path === "") return null;
  if (view === "standalone") return { view, path };
  if (view !== "notebook") return null;
  return typeof notePath === "string" && notePath !== "" ? { view, path, notePath } : { view, path };
}

/** The history a page starts with: on the place its address names, else on Home. */
export function startHistory(fragment: string): History {
  return { current: locationFromFragment(fragment) ?? HOME, back: [], forward: [] };
}

/** Writes the place into the address without a navigation or a history entry. */
export function keepInAddress(location: ViewLocation): void {
  try {
    const address = window.location.href.replace(/#.*$/, "") + addressFragment(location);
    if (address !== window.location.href) window.history.replaceState(window.history.state, "", address);
  } catch {
    // A page that refuses the change starts on Home after a crash.
  }
}
