// The context menu of a PDF page: the layout buttons of its header and the
// items, for the frame's ContextMenu.

import type { ReactNode } from "react";
import type { MenuItem } from "../contextMenu";
import type { PdfObject } from "../model";
import { customNumbering } from "./pageOps";

export const LAYOUTS: readonly [string, string][] = [
  ["stack", "Top to bottom"],
  ["row", "Side by side"],
  ["pair-odd", "Two by two, odd pages on the left"],
  ["pair-even", "Two by two, even pages on the left"],
];

export interface PdfMenuActions {
  cut(): void;
  copy(): void;
  paste?: () => void;
  front(): void;
  back(): void;
  toggleLock(): void;
  join?: () => void;
  numbering(custom: boolean): void;
  drop(pages: number[]): void;
  separate(): void;
  remove(): void;
}

/**
 * Items for a right click on the page at display index `index`, whose
 * menu pages are `menuPages` (file page numbers).
 */
export function pdfMenuItems(
  o: PdfObject,
  index: number,
  menuPages: readonly number[],
  editable: boolean,
  a: PdfMenuActions,
): MenuItem[] {
  if (!editable) return [{ label: "Copy", hint: "Ctrl+C", onClick: a.copy }];
  const n = o.pages.length;
  const items: MenuItem[] = [
    { label: "Cut", hint: "Ctrl+X", onClick: a.cut },
    { label: "Copy", hint: "Ctrl+C", onClick: a.copy },
  ];
  if (a.paste) items.push({ label: "Paste", hint: "Ctrl+V", onClick: a.paste });
  items.push("sep", { label: "Bring to front", onClick: a.front }, { label: "Send to back", onClick: a.back }, "sep");
  items.push({ label: o.locked ? "Unlock" : "Lock position", onClick: a.toggleLock });
  if (a.join) items.push({ label: "Join pages", onClick: a.join });
  items.push("sep");
  items.push(
    customNumbering(o)
      ? {
          label: "Custom page numbering",
          title: "Numbered here (1 / n). Click for the PDF's own page numbers.",
          onClick: () => a.numbering(false),
        }
      : {
          label: "Original page numbering",
          title: "The PDF's own page numbers. Click to number the pages here (1 / n).",
          onClick: () => a.numbering(true),
        },
  );
  const chosen = o.pages.filter((p) => menuPages.includes(p));
  items.push(
    "sep",
    {
      label: chosen.length === 1 ? "Drop selected page" : "Drop selected pages",
      disabled: chosen.length === 0 || chosen.length === n,
      onClick: () => a.drop([...menuPages]),
    },
    { label: "Drop page and all below", disabled: index <= 0, onClick: () => a.drop(o.pages.slice(index)) },
    { label: "Drop page and all above", disabled: index >= n - 1, onClick: () => a.drop(o.pages.slice(0, index + 1)) },
    { label: "Separate all pages", disabled: n < 2, onClick: a.separate },
    "sep",
    { label: "Delete", hint: "Del", danger: true, onClick: a.remove },
  );
  return items;
}

/** The header row of layout buttons; a click sets the layout and closes the menu. */
export function layoutHeader(current: string, set: (layout: string) => void): ReactNode {
  return (
    <div className="pdf-layouts" role="group" aria-label="Page layout">
      {LAYOUTS.map(([key, title]) => (
        <button
          key={key}
          type="button"
          className={`pdf-layout ${key}${key === current ? " on" : ""}`}
          title={title}
          aria-label={title}
          onClick={() => set(key)}
        >
          <span className="pdf-layout-icon" aria-hidden="true" />
        </button>
      ))}
    </div>
  );
}
