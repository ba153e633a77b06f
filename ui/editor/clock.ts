// Time for the editor's logic. Handlers take it from here so tests can run
// on fake timers; nothing in the logic calls setTimeout directly.

export interface Clock {
  now(): number;
  setTimeout(fn: () => void, ms: number): number;
  clearTimeout(id: number): void;
  requestFrame(fn: () => void): number;
  cancelFrame(id: number): void;
}

export const systemClock: Clock = {
  now: () => (typeof performance !== "undefined" ? performance.now() : Date.now()),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms) as unknown as number,
  clearTimeout: (id) => globalThis.clearTimeout(id),
  requestFrame: (fn) =>
    typeof requestAnimationFrame !== "undefined"
      ? requestAnimationFrame(() => fn())
      : (globalThis.setTimeout(fn, 16) as unknown as number),
  cancelFrame: (id) =>
    typeof cancelAnimationFrame !== "undefined" ? cancelAnimationFrame(id) : globalThis.clearTimeout(id),
};
