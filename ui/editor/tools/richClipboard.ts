// The rich-text clipboard of text windows, installed once for the document
// after the canvas editor's own handlers: copy and cut of a text selection
// keep its formatting (the selection wrapped in a marked element), and HTML
// pasted into a text window is cleaned before it is inserted.

import { cleanPastedHtml } from "./cleanHtml";

const CONTENT = ".text-window .content";

function contentOf(node: Node | null): HTMLElement | null {
  const el = node instanceof Element ? node : (node?.parentElement ?? null);
  return (el?.closest(CONTENT) as HTMLElement | null) ?? null;
}

function isBlankHtml(html: string, doc: Document): boolean {
  const box = doc.createElement("div");
  box.innerHTML = html;
  return !box.textContent?.trim() && !box.querySelector("img, table");
}

export function installRichClipboard(doc: Document = document): () => void {
  const onCopy = (e: ClipboardEvent) => {
    if (e.defaultPrevented || !e.clipboardData) return;
    const sel = doc.getSelection();
    if (!sel || sel.rangeCount === 0 || sel.isCollapsed) return;
    const range = sel.getRangeAt(0);
    const content = contentOf(range.commonAncestorContainer);
    const text = sel.toString();
    if (!content || !text) return;
    const clip = doc.createElement("div");
    clip.setAttribute("data-tn-clip", "1");
    clip.appendChild(range.cloneContents());
    e.preventDefault();
    e.clipboardData.setData("text/html", clip.outerHTML);
    e.clipboardData.setData("text/plain", text);
    if (e.type === "cut" && content.isContentEditable) doc.execCommand("delete");
  };
  const onPaste = (e: ClipboardEvent) => {
    if (e.defaultPrevented || !e.clipboardData) return;
    const content = contentOf(doc.activeElement);
    if (!content || !content.isContentEditable) return;
    const html = e.clipboardData.getData("text/html");
    if (!html || isBlankHtml(html, doc)) return;
    const clean = cleanPastedHtml(html);
    e.preventDefault();
    if (!isBlankHtml(clean, doc)) doc.execCommand("insertHTML", false, clean);
  };
  doc.addEventListener("copy", onCopy);
  doc.addEventListener("cut", onCopy);
  doc.addEventListener("paste", onPaste);
  return () => {
    doc.removeEventListener("copy", onCopy);
    doc.removeEventListener("cut", onCopy);
    doc.removeEventListener("paste", onPaste);
  };
}

let installed = false;

/** Installs the clipboard for the page once, whichever editor mounts first. */
export function ensureRichClipboard(): void {
  if (installed || typeof document === "undefined") return;
  installed = true;
  installRichClipboard(document);
}
