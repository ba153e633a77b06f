// Widths of the side panes (Ask, calendar, notebook panel).

export const ASK_WIDTH_KEY = "tn.ask.width";
export const CALENDAR_WIDTH_KEY = "tn.calendar.width";
export const NOTEBOOK_WIDTH_KEY = "tn.notebook.width";
export const DEFAULT_ASK_WIDTH = 460;

/** A pane never goes under 340 pixels and leaves 480 for the page where it can. */
export function clampPaneWidth(width: number, innerWidth: number): number {
  return Math.round(Math.max(340, Math.min(width, innerWidth - 480)));
}

export interface PaneWidths {
  ask: number;
  calendar: number;
  notebook: number;
}

function storedWidth(text: string | null): number | null {
  if (text === null) return null;
  const value = Number(text);
  return text.trim() === "" || !Number.isFinite(value) || value === 0 ? null : value;
}

export function initialPaneWidths(read: (key: string) => string | null, innerWidth: number): PaneWidths {
  const askRaw = storedWidth(read(ASK_WIDTH_KEY)) ?? DEFAULT_ASK_WIDTH;
  const ask = clampPaneWidth(askRaw, innerWidth);
  return {
    ask,
    calendar: clampPaneWidth(storedWidth(read(CALENDAR_WIDTH_KEY)) ?? askRaw, innerWidth),
    notebook: clampPaneWidth(storedWidth(read(NOTEBOOK_WIDTH_KEY)) ?? askRaw, innerWidth),
  };
}

export function reclampPaneWidths(widths: PaneWidths, innerWidth: number): PaneWidths {
  return {
    ask: clampPaneWidth(widths.ask, innerWidth),
    calendar: clampPaneWidth(widths.calendar, innerWidth),
    notebook: clampPaneWidth(widths.notebook, innerWidth),
  };
}
