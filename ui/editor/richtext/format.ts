// Formatting commands on the page's text selection inside a text window.
// They drive the webview's own editing commands, so they are checked end to
// end; jsdom has none of them.

export interface SavedSelection {
  range: Range;
  content: HTMLElement;
}

/** The content element holding a node, if it is a text window's. */
export function contentOf(node: Node | null): HTMLElement | null {
  const el = node instanceof Element ? node : (node?.parentElement ?? null);
  return (el?.closest(".text-window .content") as HTMLElement | null) ?? null;
}

export function saveSelection(): SavedSelection | null {
  const sel = document.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const content = contentOf(sel.anchorNode);
  return content ? { range: sel.getRangeAt(0).cloneRange(), content } : null;
}

export function restoreSelection(saved: SavedSelection | null): boolean {
  if (!saved || !saved.content.isConnected) return false;
  const sel = document.getSelection();
  if (!sel) return false;
  if (!saved.content.contains(document.activeElement)) saved.content.focus({ preventScroll: true });
  sel.removeAllRanges();
  sel.addRange(saved.range);
  return true;
}

/**
 * Every `u` and `s` holding a coloured child is rebuilt so that its line
 * sits inside the colour and takes it.
 */
export function repairUnderlineColours(content: HTMLElement): void {
  for (const line of Array.from(content.querySelectorAll("u, s"))) {
    const coloured = Array.from(line.children).some((c) => (c as HTMLElement).style?.color || c.getAttribute("color"));
    if (!coloured) continue;
    const pieces: Node[] = [];
    for (const child of Array.from(line.childNodes)) {
      const tag = line.tagName.toLowerCase();
      if (
        child instanceof HTMLElement &&
        child.tagName === "SPAN" &&
        child.style.color &&
        !child.classList.contains("tn-math")
      ) {
        const inner = document.createElement(tag);
        while (child.firstChild) inner.appendChild(child.firstChild);
        child.appendChild(inner);
        pieces.push(child);
      } else if (child instanceof HTMLElement && child.classList.contains("tn-math") && child.style.color) {
        const wrap = document.createElement("span");
        wrap.style.color = child.style.color;
        const inner = document.createElement(tag);
        inner.appendChild(child);
        wrap.appendChild(inner);
        pieces.push(wrap);
      } else {
        const inner = document.createElement(tag);
        inner.appendChild(child);
        pieces.push(inner);
      }
    }
    line.replaceWith(...pieces);
  }
}

/**
 * Styles the selection of a text window: the webview marks it with size-7
 * font elements, each of which becomes a span that `style` dresses (given
 * the marker it replaces, still in place); a caret gets an empty styled span
 * to type into. `after` tidies the window once the spans are in. Answers
 * whether something was styled.
 */
export function styleSelection(
  style: (span: HTMLSpanElement, marker: HTMLElement | null) => void,
  after?: (content: HTMLElement) => void,
): boolean {
  const sel = document.getSelection();
  const content = contentOf(sel?.anchorNode ?? null);
  if (!sel || !content || sel.rangeCount === 0) return false;
  if (sel.isCollapsed) {
    const span = document.createElement("span");
    style(span, null);
    span.textContent = "\u200b";
    const r = sel.getRangeAt(0);
    r.insertNode(span);
    r.setStart(span.firstChild!, 1);
    r.collapse(true);
    sel.removeAllRanges();
    sel.addRange(r);
    return true;
  }
  const before = new Set(Array.from(content.querySelectorAll('font[size="7"]')));
  document.execCommand("styleWithCSS", false, "false");
  document.execCommand("fontSize", false, "7");
  const made = Array.from(content.querySelectorAll<HTMLElement>('font[size="7"]')).filter((f) => !before.has(f));
  const spans = made.map((f) => {
    const span = document.createElement("span");
    while (f.firstChild) span.appendChild(f.firstChild);
    style(span, f);
    f.replaceWith(span);
    return span;
  });
  after?.(content);
  if (spans.length === 0) return false;
  const r = document.createRange();
  r.setStartBefore(spans[0]);
  r.setEndAfter(spans[spans.length - 1]);
  sel.removeAllRanges();
  sel.addRange(r);
  return true;
}

/** Font size in points on the selection; sizes inside it (math aside) give way. */
export function applySize(points: number): boolean {
  return styleSelection((span, marker) => {
    span.style.fontSize = `${points}pt`;
    if (!marker) return;
    for (const d of Array.from(span.querySelectorAll<HTMLElement>("[style]")))
      if (!d.closest(".tn-math")) d.style.fontSize = "";
  }, repairUnderlineColours);
}
