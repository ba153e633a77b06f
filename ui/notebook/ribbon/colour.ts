// The wheel over a row of swatches steps through them.

/** The palette entry `dir` steps from the current colour (the first when it is not in the palette). */
export function cycleColour<T extends string | null>(palette: readonly T[], current: string | null, dir: 1 | -1): T {
  const i = palette.findIndex((c) => (c ?? "").toLowerCase() === (current ?? "").toLowerCase());
  if (i < 0) return palette[0];
  return palette[(i + dir + palette.length) % palette.length];
}
