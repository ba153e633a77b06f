// The toast list: short messages that leave on their own. The frame owns one
// list and hands its `showToast` to every screen as `onToast`.

import { useCallback, useEffect, useRef, useState } from "react";

export interface Toast {
  id: number;
  message: string;
}

export const TOAST_LIFETIME_MS = 3200;

export interface ToastList {
  showToast(message: string): void;
  current(): readonly Toast[];
  /** Stops every pending removal; used when the owner goes. */
  dispose(): void;
}

export function createToastList(onChange: (toasts: readonly Toast[]) => void): ToastList {
  let nextId = 1;
  let toasts: readonly Toast[] = [];
  const timers = new Set<ReturnType<typeof setTimeout>>();

  function showToast(message: string): void {
    const toast = { id: nextId++, message };
    toasts = [...toasts, toast];
    onChange(toasts);
    // Each toast leaves after its own lifetime, so a burst leaves one by one.
    const timer = setTimeout(() => {
      timers.delete(timer);
      toasts = toasts.filter((t) => t.id !== toast.id);
      onChange(toasts);
    }, TOAST_LIFETIME_MS);
    timers.add(timer);
  }

  return {
    showToast,
    current: () => toasts,
    dispose() {
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
    },
  };
}

/** The frame's toast list as React state; `showToast` keeps its identity. */
export function useToasts(): [readonly Toast[], (message: string) => void] {
  const [toasts, setToasts] = useState<readonly Toast[]>([]);
  const list = useRef<ToastList | null>(null);
  if (!list.current) list.current = createToastList(setToasts);
  useEffect(() => () => list.current?.dispose(), []);
  const showToast = useCallback((message: string) => list.current?.showToast(message), []);
  return [toasts, showToast];
}
