// Connects the saver to the page: pointer activity for the auto-save
// hold-off, leaving the page, and the main window's close request.

import { useEffect, useRef } from "react";
import { appWindow } from "../app/framework";
import { useListen } from "../app/useEvent";
import { createCloseHandler, type NoteSaver } from "./saving";

export function useSaverWiring(saver: NoteSaver, autosave: boolean, hasNote: () => boolean): void {
  const noteOpen = useRef(hasNote);
  noteOpen.current = hasNote;
  const autosaveOn = useRef(autosave);
  autosaveOn.current = autosave;

  // Seen before any other handler, so a press the canvas keeps to itself still counts.
  useEffect(() => {
    const down = () => saver.pointerPressed();
    const up = (e: PointerEvent) => saver.pointerReleased(e.buttons);
    const hidden = () => {
      if (document.visibilityState === "hidden") saver.pageLeaving();
    };
    const leave = () => saver.pageLeaving();
    window.addEventListener("pointerdown", down, true);
    window.addEventListener("pointerup", up, true);
    window.addEventListener("pointercancel", up, true);
    document.addEventListener("visibilitychange", hidden);
    window.addEventListener("blur", leave);
    window.addEventListener("beforeunload", leave);
    return () => {
      window.removeEventListener("pointerdown", down, true);
      window.removeEventListener("pointerup", up, true);
      window.removeEventListener("pointercancel", up, true);
      document.removeEventListener("visibilitychange", hidden);
      window.removeEventListener("blur", leave);
      window.removeEventListener("beforeunload", leave);
    };
  }, [saver]);

  const closeHandler = useRef<ReturnType<typeof createCloseHandler> | null>(null);
  useEffect(() => {
    // Re-registered when the setting changes; taking it down clears the flag.
    const handler = createCloseHandler({
      saver,
      hasNote: () => noteOpen.current(),
      autosave: () => autosaveOn.current,
      show: () => appWindow.show(),
      close: () => appWindow.close(),
      flags: window,
    });
    closeHandler.current = handler;
    return () => {
      handler.dispose();
      if (closeHandler.current === handler) closeHandler.current = null;
    };
  }, [saver, autosave]);
  useListen(appWindow.onCloseRequested, () => closeHandler.current?.onCloseRequested());
}
