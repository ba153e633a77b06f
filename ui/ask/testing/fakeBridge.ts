// A stand-in for the host bridge: commands answer through a table of
// handlers, and backend events are delivered by `emit`.

import { vi } from "vitest";

type Handler = (args: Record<string, unknown>) => unknown;

export const calls: { cmd: string; args: Record<string, unknown> }[] = [];
const handlers = new Map<string, Handler>();
const listeners = new Map<string, Set<(payload: unknown) => void>>();

export const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
  calls.push({ cmd, args });
  const handler = handlers.get(cmd);
  if (!handler) return null;
  return await handler(args);
});

export const listen = vi.fn(async (event: string, handler: (payload: unknown) => void) => {
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  set.add(handler);
  return () => void set.delete(handler);
});

export function answer(cmd: string, handler: Handler): void {
  handlers.set(cmd, handler);
}

export function emit(event: string, payload: unknown): void {
  for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
}

export function listenerCount(event: string): number {
  return listeners.get(event)?.size ?? 0;
}

export function resetBridge(): void {
  calls.length = 0;
  handlers.clear();
  listeners.clear();
  invoke.mockClear();
}

export const callsOf = (cmd: string) => calls.filter((c) => c.cmd === cmd).map((c) => c.args);
