// The outside page of a pane is a native view laid over an empty slot: it is
// shown at the slot's rectangle, moved with every change of the slot, and
// hidden when the pane goes. Its page loads arrive as "assistant" events.

import { useEffect, useRef, type RefObject } from "react";
import { api, type AssistantEvent } from "../app/api";
import { useBackendEvent } from "../app/useEvent";

export interface NativePageHooks {
  /** The first show of this host in this pane; `created` when the view was made now. */
  onShown?: (created: boolean) => void;
  onShowFailed?: (error: string) => void;
  onEvent?: (event: AssistantEvent) => void;
}

function slotRect(slot: HTMLElement | null) {
  const r = slot?.getBoundingClientRect();
  if (!r || r.width < 40 || r.height < 40) return null;
  return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) };
}

export function useNativePage(
  host: string,
  slot: RefObject<HTMLElement | null>,
  hooks: NativePageHooks,
  layoutKey = "",
) {
  const shown = useRef(new Set<string>());
  const current = useRef(hooks);
  current.current = hooks;
  const hostNow = useRef(host);
  hostNow.current = host;

  useEffect(() => {
    let alive = true;
    const place = () => {
      const rect = slotRect(slot.current);
      if (!rect || !alive) return;
      if (!shown.current.has(host)) {
        shown.current.add(host);
        api.assistantShow(host, rect.x, rect.y, rect.w, rect.h).then(
          (created) => alive && current.current.onShown?.(created),
          (e: unknown) => alive && current.current.onShowFailed?.(String(e)),
        );
      } else void api.assistantBounds(host, rect.x, rect.y, rect.w, rect.h).catch(() => undefined);
    };
    const first = setTimeout(place, 40);
    let frame = 0;
    const later = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(place);
    };
    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(later) : null;
    if (slot.current) observer?.observe(slot.current);
    window.addEventListener("resize", later);
    return () => {
      alive = false;
      clearTimeout(first);
      cancelAnimationFrame(frame);
      observer?.disconnect();
      window.removeEventListener("resize", later);
    };
  }, [host, slot, layoutKey]);

  useEffect(() => () => void api.assistantHide().catch(() => undefined), []);

  useBackendEvent("assistant", (event) => {
    if (event && event.host === hostNow.current) current.current.onEvent?.(event);
  });
}
