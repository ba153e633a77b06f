// Keys and the clipboard on the canvas: Shift and Space for the input
// machine, the editor's key actions (select all, delete, nudge, reset the
// camera, paste after a moment), and copy, cut and paste of objects, pictures
// and files.

import { useEffect, type Dispatch, type SetStateAction } from "react";
import type { EditorCore } from "./editorCore";
import { DEFAULT_CAMERA } from "./camera";
import { wrapCentre } from "./EditorParts";
import type { Effect, InputEvent } from "./input/types";
import { editorKey } from "./keys";
import { withObjects } from "./model";
import { pictureIsPicked } from "./pdf/PdfView";
import { movedIds, moveObjects, startPositions } from "./selection";
import { isMarker, MARKER } from "./tools/clipboard";
import { placePicture } from "./tools/pictures";

const noop = () => {};

export interface KeyDeps {
  dispatch(ev: InputEvent, native?: PointerEvent): Effect[];
  setShiftHeld: Dispatch<SetStateAction<boolean>>;
  copy(ids: string[]): void;
  remove(ids: string[], force: boolean): void;
  pasteClipboard(): void;
}

export function useEditorKeys(core: EditorCore, deps: KeyDeps): void {
  const { propsRef, objectsRef, selRef, wrapRef, input, timers, pressPoint, heights, locked, clock } = core;
  const { update, setSelection, worldOf, applyLive, commit } = core;
  const { dispatch, setShiftHeld, copy, remove, pasteClipboard } = deps;

  useEffect(() => {
    const editable = () => {
      const a = document.activeElement as HTMLElement | null;
      const inInput = !!a && (a.tagName === "INPUT" || a.tagName === "TEXTAREA");
      return { inInput, inEditable: inInput || !!a?.isContentEditable };
    };
    const keydown = (e: KeyboardEvent) => {
      if (e.key === "Shift") {
        dispatch({ type: "key", shift: true });
        setShiftHeld(true);
      }
      const f = editable();
      if (e.code === "Space" && !f.inEditable) dispatch({ type: "key", space: true });
      const act = editorKey(e, {
        ...f,
        selectedCount: selRef.current.length,
        wholeWindowMarked: !!propsRef.current.highlightedTextId,
        locked,
      });
      if (!act) return;
      const p = propsRef.current;
      switch (act.kind) {
        case "space":
          return;
        case "clear-selection":
          setSelection([]);
          return;
        case "reset-camera":
          e.preventDefault();
          commit({ ...DEFAULT_CAMERA });
          applyLive({ ...DEFAULT_CAMERA }, true);
          return;
        case "select-all":
          e.preventDefault();
          setSelection(objectsRef.current.map((o) => o.id));
          return;
        case "delayed-paste": {
          const mine = ++pasteCount;
          if (timers.current.paste) clock.clearTimeout(timers.current.paste);
          timers.current.paste = clock.setTimeout(() => {
            if (mine !== pasteCount || editable().inEditable) return;
            const media = p.media;
            (media ? media.clipboardImage().catch(() => null) : Promise.resolve(null)).then((stored) => {
              if (stored) return placeStored(stored);
              pasteClipboard();
            });
          }, 60);
          return;
        }
        case "delete":
          e.preventDefault();
          e.stopImmediatePropagation();
          (document.activeElement as HTMLElement | null)?.blur?.();
          remove(selRef.current, act.withLocked);
          return;
        case "nudge": {
          e.preventDefault();
          const ids = movedIds(objectsRef.current, selRef.current, e.shiftKey);
          if (ids.length === 0) return;
          p.snapshot("nudge", 700);
          update(moveObjects(objectsRef.current, startPositions(objectsRef.current, ids), act.dx, act.dy));
          return;
        }
      }
    };
    const keyup = (e: KeyboardEvent) => {
      if (e.key === "Shift") {
        dispatch({ type: "key", shift: false });
        setShiftHeld(false);
      }
      if (e.code === "Space") dispatch({ type: "key", space: false });
    };
    const blur = () => {
      dispatch({ type: "key", shift: false });
      setShiftHeld(false);
    };
    let pasteCount = 0;
    const placeStored = (stored: { key: string; mime: string; size: number }) => {
      const p = propsRef.current;
      const centre = worldOf(...wrapCentre(wrapRef.current));
      placePicture(stored, {
        mediaBase: p.mediaBase,
        objects: objectsRef.current,
        press: pressPoint.current,
        centre,
        heights,
      }).then(
        (plan) => {
          if (!plan) return;
          p.snapshot("paste-image");
          objectsRef.current = plan.objects;
          p.onUpdate((n) => ({
            ...withObjects(n, plan.objects),
            media: { ...(n.media ?? {}), [stored.key]: { mime: stored.mime, size: stored.size } },
          }));
          setSelection([plan.id]);
        },
        () => {},
      );
    };
    const onCopy = (e: ClipboardEvent) => {
      const f = editable();
      const text = document.getSelection()?.toString() ?? "";
      if (f.inEditable || text.trim() || selRef.current.length === 0 || pictureIsPicked()) return;
      e.preventDefault();
      copy(selRef.current);
      e.clipboardData?.setData("text/plain", MARKER);
      if (e.type === "cut") remove(selRef.current, input.current.shift);
    };
    const onPaste = (e: ClipboardEvent) => {
      if (editable().inEditable) return;
      pasteCount++;
      const text = e.clipboardData?.getData("text/plain") ?? "";
      const files = [...(e.clipboardData?.files ?? [])];
      if (!isMarker(text) && files.length > 0) {
        e.preventDefault();
        const other = files.some(
          (f) =>
            !/^image\//.test(f.type) ||
            !/(png|jpe?g|gif|webp|bmp)$/i.test(f.name.split(".").pop() || f.type.split("/")[1] || ""),
        );
        const p = propsRef.current;
        if (other && p.onPasteFiles) return p.onPasteFiles(files);
        const pic = files.find((f) => /^image\//.test(f.type));
        if (pic && p.media)
          pic
            .arrayBuffer()
            .then((b) => p.media!.put(new Uint8Array(b), pic.type.split("/")[1] || "png"))
            .then(placeStored, noop);
        return;
      }
      if (!isMarker(text) && !text.trim()) {
        propsRef.current.media?.clipboardImage().then((s) => s && placeStored(s), noop);
        return;
      }
      e.preventDefault();
      pasteClipboard();
    };
    window.addEventListener("keydown", keydown, true);
    window.addEventListener("keyup", keyup, true);
    window.addEventListener("blur", blur);
    window.addEventListener("copy", onCopy, true);
    window.addEventListener("cut", onCopy, true);
    window.addEventListener("paste", onPaste, true);
    return () => {
      window.removeEventListener("keydown", keydown, true);
      window.removeEventListener("keyup", keyup, true);
      window.removeEventListener("blur", blur);
      window.removeEventListener("copy", onCopy, true);
      window.removeEventListener("cut", onCopy, true);
      window.removeEventListener("paste", onPaste, true);
    };
  }, [
    applyLive,
    clock,
    commit,
    copy,
    dispatch,
    heights,
    input,
    locked,
    objectsRef,
    pasteClipboard,
    pressPoint,
    propsRef,
    remove,
    selRef,
    setSelection,
    setShiftHeld,
    timers,
    update,
    worldOf,
    wrapRef,
  ]);
}
