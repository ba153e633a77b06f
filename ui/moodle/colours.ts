// The application's colour set as the look script takes it: the root
// element's style properties, each falling back to its default when empty.

import { DEFAULT_COLOURS, type Colours } from "./pageScripts/look";

const PROPERTIES: [keyof Colours, string][] = [
  ["bg", "--bg"],
  ["bg2", "--bg-2"],
  ["surface", "--surface"],
  ["ink", "--ink"],
  ["ink2", "--ink-2"],
  ["ink3", "--ink-3"],
  ["accent", "--accent"],
  ["accentInk", "--accent-ink"],
  ["soft", "--accent-soft"],
  ["border", "--border"],
];

export function readColours(): Colours {
  const style = getComputedStyle(document.documentElement);
  const out = { ...DEFAULT_COLOURS };
  for (const [key, property] of PROPERTIES) {
    const value = style.getPropertyValue(property).trim();
    if (value !== "") out[key] = value;
  }
  return out;
}
