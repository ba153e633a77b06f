// The ribbon's tabs and the drawing tool. A click opens one tab alone;
// Ctrl+click adds or removes one and never leaves none open.

export const TABS = ["File", "Edit", "Draw", "View"] as const;
export type TabName = (typeof TABS)[number];

export const TOOLS = [
  "select",
  "lasso",
  "pen",
  "highlighter",
  "smart",
  "eraser",
  "rect",
  "ellipse",
  "line",
  "arrow",
] as const;
export type Tool = (typeof TOOLS)[number];

export function isTool(v: unknown): v is Tool {
  return (TOOLS as readonly unknown[]).includes(v);
}

export function clickTab(open: ReadonlySet<TabName>, tab: TabName, additive: boolean): Set<TabName> {
  if (!additive) return new Set([tab]);
  const next = new Set(open);
  if (next.has(tab)) {
    if (next.size > 1) next.delete(tab);
  } else next.add(tab);
  return next;
}

/** Choosing a drawing tool other than select opens the Draw tab. */
export function tabsForTool(open: ReadonlySet<TabName>, tool: Tool): ReadonlySet<TabName> {
  if (tool === "select" || open.has("Draw")) return open;
  return new Set([...open, "Draw"]);
}

/** Open tabs in ribbon order. */
export function orderedTabs(open: ReadonlySet<TabName>): TabName[] {
  return TABS.filter((t) => open.has(t));
}

export function tabTitle(tab: TabName): string {
  return `${tab} tools (Ctrl+click to pin multiple)`;
}
