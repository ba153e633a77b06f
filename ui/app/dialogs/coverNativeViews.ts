// Child webviews (the chat assistants' panes) are native views drawn above
// the page, so a pop-up that overlaps one would be hidden behind it. While a
// pop-up is open it asks the backend to move those views out of the way.

import { useEffect } from "react";
import { invokeDirect, type Bounds } from "../api";

type CoverSender = (on: boolean, rect: Bounds | null) => Promise<unknown>;

let send: CoverSender = (on, rect) => invokeDirect("native_views_cover", { on, rect });
let chain: Promise<void> = Promise.resolve();

/** Test seam: replaces the command call and starts a fresh chain. */
export function setCoverSender(sender: CoverSender): void {
  send = sender;
  chain = Promise.resolve();
}

/**
 * Every cover call of every pop-up goes through one chain, each starting only
 * after the previous one finished, so a pop-up closing while another opens
 * reaches the backend in order. Failures are ignored and the chain goes on.
 */
export function queueCover(on: boolean, rect: Bounds | null): Promise<void> {
  chain = chain.then(() =>
    send(on, rect).then(
      () => undefined,
      () => undefined,
    ),
  );
  return chain;
}

function measure(selector: string | undefined): Bounds | null {
  if (!selector) return null;
  const element = document.querySelector(selector);
  if (!element) return null;
  const box = element.getBoundingClientRect();
  return box.width > 0 ? { x: box.x, y: box.y, w: box.width, h: box.height } : null;
}

/** Covers the child webviews while `open`, with the box of `selector` when given. */
export function useCoverNativeViews(open: boolean, selector?: string): void {
  useEffect(() => {
    if (!open) return;
    let ran = false;
    // Measured on the next frame, once the pop-up has its size.
    const frame = requestAnimationFrame(() => {
      ran = true;
      void queueCover(true, measure(selector));
    });
    return () => {
      cancelAnimationFrame(frame);
      if (ran) void queueCover(false, null);
    };
  }, [open, selector]);
}

export const coverNativeViews = useCoverNativeViews;
