// The Edit row's " Media" button and its menu.

import { useEffect, useRef, useState } from "react";
import { strings } from "../../app/strings";

export interface MediaMenuActions {
  insertPdfs(): void;
  insertPictures(): void;
  openGifPicker(): void;
  addFiles(): void;
}

const ITEMS: { label: string; title: string; run: keyof MediaMenuActions }[] = [
  { label: "Pdf", title: "Insert a PDF as one joined set of pages", run: "insertPdfs" },
  { label: "Image", title: "Insert an image", run: "insertPictures" },
  { label: "Gif", title: "Browse and add a GIF", run: "openGifPicker" },
  { label: "File", title: strings.fileInsertHint, run: "addFiles" },
];

export function MediaMenu({ actions, disabled }: { actions: MediaMenuActions; disabled?: boolean }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (!open) return;
    const down = (e: PointerEvent) => {
      if (box.current && e.target instanceof Node && box.current.contains(e.target)) return;
      setOpen(false);
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === "Escape") setOpen(false);
    };
    window.addEventListener("pointerdown", down, true);
    window.addEventListener("keydown", key, true);
    return () => {
      window.removeEventListener("pointerdown", down, true);
      window.removeEventListener("keydown", key, true);
    };
  }, [open]);
  return (
    <span className="media-menu" ref={box}>
      <button
        type="button"
        className="rb-btn"
        data-command="media"
        title="Pdf, image, GIF or file"
        disabled={disabled}
        aria-expanded={open}
        onMouseDown={(e) => e.preventDefault()}
        onClick={() => setOpen((o) => !o)}
      >
        ▣ Media
      </button>
      {open && (
        <div className="media-items" role="menu">
          {ITEMS.map((it) => (
            <button
              key={it.label}
              type="button"
              role="menuitem"
              title={it.title}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => {
                setOpen(false);
                actions[it.run]();
              }}
            >
              {it.label}
            </button>
          ))}
        </div>
      )}
    </span>
  );
}

export function DropOverlay({ visible }: { visible: boolean }) {
  if (!visible) return null;
  return (
    <div className="file-drop-overlay" aria-live="polite">
      <span>{strings.fileDropHint}</span>
    </div>
  );
}
