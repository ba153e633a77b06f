// Font sizes offered by the ribbon and the steps of its grow and shrink
// buttons.

export const FONT_LIST = [
  "Segoe UI",
  "Calibri",
  "Times New Roman",
  "Georgia",
  "Cambria",
  "Garamond",
  "Arial",
  "Verdana",
  "Tahoma",
  "Trebuchet MS",
  "Consolas",
  "Courier New",
  "Comic Sans MS",
  "Impact",
] as const;
export const DEFAULT_FONT = "Segoe UI";
export const DEFAULT_SIZE = 11;
export const SIZE_LIST = [8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 72] as const;
export const SIZE_LADDER: readonly number[] = [5, 6, 7, ...SIZE_LIST, 96, 128, 160, 200];

/**
 * One step up or down the ladder. A size between two rungs counts as the
 * nearer one (a tie as the upper), so one step always moves visibly.
 */
export function ladderStep(size: number, step: 1 | -1): number {
  const L = SIZE_LADDER;
  let pos = L.indexOf(size);
  if (pos < 0) {
    pos = L.findIndex((s) => s >= size);
    if (pos < 0) pos = L.length - 1;
    if (pos > 0 && size - L[pos - 1] < L[pos] - size) pos -= 1;
  }
  return L[Math.max(0, Math.min(L.length - 1, pos + step))];
}
