// The ribbon's state that the shell owns and the editor reads: open tabs,
// the tool, the drawing preferences (kept in webview storage), the last
// drawn item, and the props the canvas editor draws with.

import { useCallback, useMemo, useRef, useState } from "react";
import { loadDrawPrefs, saveDrawPrefs, type DrawPrefs } from "../../editor/tools/drawPrefs";
import { editorDrawProps, stepToolWidth, type EditorDrawProps } from "./drawing";
import { clickTab, tabsForTool, type TabName, type Tool } from "./tabs";

export interface RibbonState {
  tabs: ReadonlySet<TabName>;
  clickTab(tab: TabName, additive: boolean): void;
  tool: Tool;
  chooseTool(tool: Tool): void;
  prefs: DrawPrefs;
  setPrefs(next: DrawPrefs): void;
  /** The drawing the editor reported last (kept across new strokes starting). */
  lastDrawn: string | null;
  /** The drawing just finished, until the next one starts: a colour change then restyles it. */
  justDrawn: string | null;
  stepWidth(dir: 1 | -1): void;
  /** Spread into the canvas editor's props. */
  editorProps: EditorDrawProps & { onLiveDraw(id: string | null): void };
}

export function useRibbonState(theme: string): RibbonState {
  const [tabs, setTabs] = useState<ReadonlySet<TabName>>(() => new Set<TabName>(["Edit"]));
  const [tool, setTool] = useState<Tool>("select");
  const [prefs, setPrefsState] = useState<DrawPrefs>(() => loadDrawPrefs());
  const [lastDrawn, setLastDrawn] = useState<string | null>(null);
  const [justDrawn, setJustDrawn] = useState<string | null>(null);
  const toolRef = useRef(tool);
  toolRef.current = tool;

  const setPrefs = useCallback((next: DrawPrefs) => {
    setPrefsState(next);
    saveDrawPrefs(next);
  }, []);

  const chooseTool = useCallback((t: Tool) => {
    setTool(t);
    setTabs((open) => tabsForTool(open, t));
  }, []);

  const onLiveDraw = useCallback((id: string | null) => {
    setJustDrawn(id);
    if (id) setLastDrawn(id);
  }, []);

  const stepWidth = useCallback((dir: 1 | -1) => {
    setPrefsState((p) => {
      const next = stepToolWidth(toolRef.current, p, dir);
      saveDrawPrefs(next);
      return next;
    });
  }, []);

  const editorProps = useMemo(
    () => ({ ...editorDrawProps(tool, tabs.has("Draw"), prefs, theme), onLiveDraw }),
    [tool, tabs, prefs, theme, onLiveDraw],
  );

  return {
    tabs,
    clickTab: (tab, additive) => setTabs((open) => clickTab(open, tab, additive)),
    tool,
    chooseTool,
    prefs,
    setPrefs,
    lastDrawn,
    justDrawn,
    stepWidth,
    editorProps,
  };
}
