// Which screen is shown, and the way back and forward.

export type ViewLocation =
  | { view: "home" }
  | { view: "notebook"; path: string; notePath?: string; find?: string; exportAll?: boolean }
  | { view: "standalone"; path: string; find?: string };

export const HOME: ViewLocation = { view: "home" };

export function sameLocation(a: ViewLocation, b: ViewLocation): boolean {
  if (a.view === "home" || b.view === "home") return a.view === b.view;
  if (a.view === "standalone" && b.view === "standalone") return a.path === b.path && (a.find ?? "") === (b.find ?? "");
  if (a.view === "notebook" && b.view === "notebook")
    return a.path === b.path && (a.notePath ?? "") === (b.notePath ?? "") && (a.find ?? "") === (b.find ?? "");
  return false;
}

export interface History {
  current: ViewLocation;
  back: readonly ViewLocation[];
  forward: readonly ViewLocation[];
}

export const START_HISTORY: History = { current: HOME, back: [], forward: [] };

export type HistoryAction =
  | { type: "go"; to: ViewLocation }
  | { type: "back" }
  | { type: "forward" }
  /** Replaces the shown note of the notebook view; `record` keeps the old one in history. */
  | { type: "replaceNote"; notePath: string; record: boolean };

export function historyReducer(state: History, action: HistoryAction): History {
  switch (action.type) {
    case "go":
      if (sameLocation(state.current, action.to)) return state;
      return { current: action.to, back: [...state.back, state.current], forward: [] };
    case "back": {
      if (state.back.length === 0) return state;
      const to = state.back[state.back.length - 1];
      return { current: to, back: state.back.slice(0, -1), forward: [...state.forward, state.current] };
    }
    case "forward": {
      if (state.forward.length === 0) return state;
      const to = state.forward[state.forward.length - 1];
      return { current: to, back: [...state.back, state.current], forward: state.forward.slice(0, -1) };
    }
    case "replaceNote": {
      const cur = state.current;
      if (cur.view !== "notebook" || (cur.notePath ?? "") === action.notePath) return state;
      const next: ViewLocation = { ...cur, notePath: action.notePath };
      if (!action.record) return { ...state, current: next };
      return { current: next, back: [...state.back, cur], forward: [] };
    }
  }
}
