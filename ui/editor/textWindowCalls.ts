// What the canvas editor does with its text windows' reports: commits turn
// the content back into blocks (an empty window left alone goes), heights
// feed object bounds, and fit-width windows grow while typed into.

import { useCallback, type Dispatch, type MutableRefObject, type SetStateAction } from "react";
import type { Heights } from "./geometry/bounds";
import type { CanvasObject } from "./model";
import { markupToBlocks } from "./richtext/read";
import { contentIsEmpty } from "./richtext/TextWindow";

interface Deps {
  objectsRef: MutableRefObject<CanvasObject[]>;
  selRef: MutableRefObject<string[]>;
  heights: Heights;
  update(list: CanvasObject[]): void;
  setSelection(ids: string[]): void;
  setTyping: Dispatch<SetStateAction<string | null>>;
}

export function useTextWindowCalls({ objectsRef, selRef, heights, update, setSelection, setTyping }: Deps) {
  const commitText = useCallback(
    (id: string, content: HTMLElement) => {
      const list = objectsRef.current;
      const obj = list.find((o) => o.id === id);
      if (!obj || obj.type !== "text") return;
      const focused = !!document.activeElement && content.contains(document.activeElement);
      if (contentIsEmpty(content) && !focused) {
        // An empty window goes when left; it never made an undo step of its own.
        update(list.filter((o) => o.id !== id));
        if (selRef.current.includes(id)) setSelection(selRef.current.filter((s) => s !== id));
        setTyping((t) => (t === id ? null : t));
        return;
      }
      const blocks = markupToBlocks(content);
      if (JSON.stringify(blocks) === JSON.stringify(obj.blocks)) return;
      update(list.map((o) => (o.id === id ? { ...o, blocks } : o)));
    },
    [objectsRef, selRef, setSelection, setTyping, update],
  );

  const textHeight = useCallback(
    (id: string, h: number) => {
      if (Number.isFinite(h) && h > 0) heights.set(id, h);
    },
    [heights],
  );

  const growText = useCallback(
    (id: string, width: number) => {
      const list = objectsRef.current;
      const obj = list.find((o) => o.id === id);
      if (!obj || obj.type !== "text" || !Number.isFinite(width) || width <= obj.width) return;
      update(list.map((o) => (o.id === id ? { ...o, width: Math.ceil(width) } : o)));
    },
    [objectsRef, update],
  );

  return { commitText, textHeight, growText };
}
