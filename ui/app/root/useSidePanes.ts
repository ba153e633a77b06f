// The side panes: the Ask pane and the calendar and notebook panels, with
// their widths and whether one is docked beside the page.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { AskOpenRequest, AskRequest } from "../screens";
import {
  ASK_WIDTH_KEY,
  CALENDAR_WIDTH_KEY,
  clampPaneWidth,
  initialPaneWidths,
  NOTEBOOK_WIDTH_KEY,
  reclampPaneWidths,
  type PaneWidths,
} from "./panes";
import { onWindowEvent } from "../windowEvents";
import { asHost, chosenHost, setChosenHost } from "../../ask/runner";

const FLOAT_KEYS = { calendar: "tn.calendar.float", notebook: "tn.notebook.float" } as const;
const WIDTH_KEYS = { ask: ASK_WIDTH_KEY, calendar: CALENDAR_WIDTH_KEY, notebook: NOTEBOOK_WIDTH_KEY } as const;

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage refused: the value holds for this run.
  }
}

interface PanelState {
  open: boolean;
  floating: boolean;
}

let nextAskId = 1;

export function useSidePanes() {
  const [widths, setWidths] = useState<PaneWidths>(() => initialPaneWidths(read, window.innerWidth));
  const [askRequest, setAskRequest] = useState<AskRequest | null>(null);
  const [highlightFor, setHighlightFor] = useState<number | null>(null);
  const [calendar, setCalendar] = useState<PanelState>(() => ({
    open: false,
    floating: read(FLOAT_KEYS.calendar) === "1",
  }));
  const [notebook, setNotebook] = useState<PanelState>(() => ({
    open: false,
    floating: read(FLOAT_KEYS.notebook) === "1",
  }));
  const panels = useRef({ calendar, notebook });
  panels.current = { calendar, notebook };
  const askOpen = useRef(false);
  askOpen.current = askRequest !== null;

  useEffect(() => {
    const onResize = () => setWidths((w) => reclampPaneWidths(w, window.innerWidth));
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  const openAsk = useCallback((request?: AskOpenRequest) => {
    setCalendar((c) => ({ ...c, open: false }));
    setNotebook((n) => ({ ...n, open: false }));
    setAskRequest({
      id: nextAskId++,
      host: request?.host ?? chosenHost(),
      notePaths: request?.notePaths ?? [],
      question: request?.question ?? "",
      send: request?.send ?? false,
      url: request?.url,
      area: request?.area,
    });
  }, []);
  const closeAsk = useCallback(() => setAskRequest(null), []);
  const toggleAsk = useCallback(() => {
    if (askOpen.current) setAskRequest(null);
    else openAsk();
  }, [openAsk]);
  // The one chosen assistant: the quick-ask field, the cards and the study menu follow it too.
  const setHost = useCallback((host: string) => setChosenHost(asHost(host)), []);
  const closeCalendar = useCallback(() => setCalendar((c) => (c.open ? { ...c, open: false } : c)), []);
  const closeNotebook = useCallback(() => setNotebook((n) => (n.open ? { ...n, open: false } : n)), []);

  useEffect(() => {
    const openPanel = (which: "calendar" | "notebook", toggle: boolean) => {
      const open = toggle ? !panels.current[which].open : true;
      if (open) {
        setAskRequest(null);
        (which === "calendar" ? setNotebook : setCalendar)((o) => ({ ...o, open: false }));
      }
      (which === "calendar" ? setCalendar : setNotebook)((p) => ({ ...p, open }));
    };
    const stops = [
      onWindowEvent("tn:calendar", () => openPanel("calendar", true)),
      onWindowEvent("tn:notebook", () => openPanel("notebook", true)),
      onWindowEvent("tn:notebook-open", () => openPanel("notebook", false)),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  const setWidth = useCallback((pane: keyof PaneWidths, width: number, persist: boolean) => {
    const clamped = clampPaneWidth(width, window.innerWidth);
    setWidths((w) => ({ ...w, [pane]: clamped }));
    if (persist) write(WIDTH_KEYS[pane], String(clamped));
  }, []);

  const setFloating = useCallback((pane: "calendar" | "notebook", floating: boolean) => {
    (pane === "calendar" ? setCalendar : setNotebook)((p) => ({ ...p, floating }));
    write(FLOAT_KEYS[pane], floating ? "1" : "0");
  }, []);

  // The area highlight belongs to one Ask request and goes when that one does.
  useEffect(() => {
    if (highlightFor !== null && askRequest?.id !== highlightFor) setHighlightFor(null);
  }, [askRequest, highlightFor]);
  const clearHighlight = useCallback(() => setHighlightFor(null), []);

  const docked = askRequest !== null || (calendar.open && !calendar.floating) || (notebook.open && !notebook.floating);
  const widthInUse = askRequest ? widths.ask : notebook.open ? widths.notebook : widths.calendar;
  useEffect(() => {
    document.documentElement.style.setProperty("--ask-w", docked ? widthInUse + "px" : "0px");
  }, [docked, widthInUse]);

  return useMemo(
    () => ({
      widths,
      askRequest,
      calendar,
      notebook,
      docked,
      openAsk,
      closeAsk,
      toggleAsk,
      setHost,
      setWidth,
      setFloating,
      closeCalendar,
      closeNotebook,
      clearHighlight,
      highlightFor,
      setHighlightFor,
    }),
    [
      widths,
      askRequest,
      calendar,
      notebook,
      docked,
      openAsk,
      closeAsk,
      toggleAsk,
      setHost,
      setWidth,
      setFloating,
      closeCalendar,
      closeNotebook,
      clearHighlight,
      highlightFor,
    ],
  );
}
