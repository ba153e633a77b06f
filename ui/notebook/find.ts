// Finding text in the note's text windows: windows in reading order, text
// nodes joined per window with a NUL between blocks (so no match runs from one
// paragraph, cell or heading into the next), math left out, and ranges for
// the highlights and for revealing the current match.

const BLOCK_SELECTOR = "p, li, td, th, h1, h2, h3";
const LINE_TOLERANCE = 4;

/** Text windows sorted by top edge (tops within 4 px are one line), then by left edge. */
export function readingOrder<T>(items: readonly T[], rect: (item: T) => { top: number; left: number }): T[] {
  const placed = items.map((item) => ({ item, r: rect(item) })).sort((a, b) => a.r.top - b.r.top);
  // Lines are gathered from the top down, so the order stays consistent
  // where a pairwise "close enough" test would not be transitive.
  const lines: (typeof placed)[] = [];
  for (const p of placed) {
    const line = lines[lines.length - 1];
    if (line && p.r.top - line[0].r.top < LINE_TOLERANCE) line.push(p);
    else lines.push([p]);
  }
  return lines.flatMap((line) => line.sort((a, b) => a.r.left - b.r.left).map((p) => p.item));
}

function blockOf(node: Node, content: Element): Element {
  const el = node.parentElement?.closest(BLOCK_SELECTOR);
  return el && content.contains(el) ? el : content;
}

/** Every match of the query (already trimmed and lower-cased) inside one text window's content. */
export function findInContent(content: Element, query: string): Range[] {
  if (!query) return [];
  const doc = content.ownerDocument;
  const walker = doc.createTreeWalker(content, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) =>
      node.parentElement?.closest(".tn-math") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT,
  });
  const nodes: { node: Text; start: number }[] = [];
  let joined = "";
  let lastBlock: Element | null = null;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const block = blockOf(node, content);
    if (lastBlock && block !== lastBlock) joined += "\0";
    lastBlock = block;
    nodes.push({ node: node as Text, start: joined.length });
    joined += node.nodeValue ?? "";
  }
  const lower = joined.toLowerCase();
  const ranges: Range[] = [];
  // The last node starting at or before (or, for ends, before) a position.
  const nodeAt = (pos: number, strict: boolean) => {
    let found = nodes[0];
    for (const entry of nodes) {
      if (strict ? entry.start < pos : entry.start <= pos) found = entry;
      else break;
    }
    return found;
  };
  let from = 0;
  for (;;) {
    const at = lower.indexOf(query, from);
    if (at < 0) break;
    const end = at + query.length;
    const a = nodeAt(at, false);
    const b = nodeAt(end, true);
    const range = doc.createRange();
    range.setStart(a.node, at - a.start);
    range.setEnd(b.node, end - b.start);
    ranges.push(range);
    from = end;
  }
  return ranges;
}

/** Matches over all text windows under `root`, in reading order. */
export function findInNote(root: Element, rawQuery: string): Range[] {
  const query = rawQuery.trim().toLowerCase();
  if (!query) return [];
  const windows = [...root.querySelectorAll<HTMLElement>(".text-window")];
  const ordered = readingOrder(windows, (w) => w.getBoundingClientRect());
  return ordered.flatMap((w) => {
    const content = w.querySelector(".content") ?? w;
    return findInContent(content, query);
  });
}

/** The index after a step of +1 or −1, wrapping around. */
export function stepMatch(index: number, count: number, step: number): number {
  if (count <= 0) return 0;
  return (Math.min(index, count - 1) + step + count) % count;
}

export function clampMatch(index: number, count: number): number {
  return count <= 0 ? 0 : Math.max(0, Math.min(index, count - 1));
}

/** The count text: "2 / 5", "0 / 0" without matches, nothing for an empty query. */
export function countText(index: number, count: number, query: string): string {
  if (!query.trim()) return "";
  if (count === 0) return "0 / 0";
  return `${clampMatch(index, count) + 1} / ${count}`;
}

interface HighlightRegistry {
  set(name: string, value: unknown): void;
  delete(name: string): void;
}

/** Paints the matches with the page's named highlights, where the page has them. */
export function paintMatches(ranges: readonly Range[], current: number): void {
  const css = (globalThis as { CSS?: { highlights?: HighlightRegistry } }).CSS;
  const Ctor = (globalThis as { Highlight?: new (...r: Range[]) => unknown }).Highlight;
  if (!css?.highlights || !Ctor) return;
  if (ranges.length === 0) {
    css.highlights.delete("tn-find");
    css.highlights.delete("tn-find-current");
    return;
  }
  css.highlights.set("tn-find", new Ctor(...ranges));
  css.highlights.set("tn-find-current", new Ctor(ranges[clampMatch(current, ranges.length)]));
}
