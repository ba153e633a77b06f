// The canvas editor: one note's objects in a transformed world layer. The
// component holds the committed camera, the selection and what overlays
// show, and renders; input goes through hooks of its own (`useInputMachine`
// for the input machine's effects, `usePointerInput` for presses, drags and
// the wheel, `useEditorKeys` for keys and the clipboard), which share the
// editor's refs through `EditorCore`. Everything they decide goes through the
// pure modules (camera, input machine, geometry, selection, tools). Camera
// motion writes straight into the page and re-renders objects only when the
// view leaves the band.

import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import "./editor.css";
import { DragGhost, Minimap } from "./EditorParts";
import { registerCanvasView, tickCanvasViews } from "../ask/canvasViews";
import {
  DEFAULT_CAMERA,
  fitCamera,
  leftBand,
  minimapMapping,
  minimapRect,
  paperBackground,
  renderBand,
  startCamera,
  tileKey,
  toWorld,
  viewRect,
  zoomLabel,
  type Camera,
} from "./camera";
import { systemClock } from "./clock";
import { DrawingView } from "./DrawingView";
import type { EditorCore, EditorTimers, PressPoint } from "./editorCore";
import type { EditorProps } from "./editorTypes";
import { objectBounds, type Heights } from "./geometry/bounds";
import { foldFrame, hiddenIds, indexById, isFold, markBox } from "./geometry/folds";
import { rectsIntersect, unionRects, type Pt, type Rect } from "./geometry/points";
import { initialInputState } from "./input/machine";
import { objectsOf, withObjects, type CanvasObject } from "./model";
import { ObjectView, plainText } from "./ObjectViews";
import { DEFAULT_EDITOR_SETTINGS, readEditorSettings } from "./settings";
import { clipboardContents, copyObjects, MARKER, pasteObjects, setClipboard } from "./tools/clipboard";
import { ensureRichClipboard } from "./tools/richClipboard";
import { deleteObjects, toggleFold } from "./tools/operations";
import { FoldView } from "./FoldView";
import { SelectionAids } from "./SelectionAids";
import { canvasViewEntry, editorHandle } from "./editorHandle";
import { PdfView } from "./pdf/PdfView";
import { usePdfCalls } from "./pdfCalls";
import { useCanvasMenu } from "./canvasMenu";
import { TextWindow } from "./richtext/TextWindow";
import { useTextWindowCalls } from "./textWindowCalls";
import { useInputMachine } from "./useInputMachine";
import { usePointerInput } from "./usePointerInput";
import { useEditorKeys } from "./useEditorKeys";
import { onWindowEvent } from "../app/windowEvents";

const noop = () => {};

export function CanvasEditor(props: EditorProps) {
  const clock = props.clock ?? systemClock;
  const objects = objectsOf(props.note);
  const locked = !!props.lockedView;
  const tool = props.tool ?? "select";
  const heightsRef = useRef<Heights>(props.heightsRef?.current ?? new Map());
  const heights = props.heightsRef?.current ?? heightsRef.current;

  const [cam, setCam] = useState<Camera>(
    () => props.lockedView ?? props.initialCam ?? startCamera(objects.map((o) => objectBounds(o, heights))),
  );
  const [size, setSize] = useState({ w: 0, h: 0 });
  const [selection, setSelectionState] = useState<string[]>([]);
  const [marquee, setMarquee] = useState<Rect | null>(null);
  const [lasso, setLasso] = useState<Pt[] | null>(null);
  const [preview, setPreview] = useState<CanvasObject | null>(null);
  const [ring, setRing] = useState(false);
  // The text window just made by a click, which takes the caret on mount.
  const [typing, setTyping] = useState<string | null>(null);
  const [shiftHeld, setShiftHeld] = useState(false);
  // The topmost locked object under the pointer, which shows the lock badge.
  const [lockHover, setLockHover] = useState<string | null>(null);

  const wrapRef = useRef<HTMLDivElement>(null);
  const worldRef = useRef<HTMLDivElement>(null);
  const chipRef = useRef<HTMLButtonElement>(null);
  const miniViewRef = useRef<HTMLDivElement>(null);
  const inkRef = useRef<HTMLCanvasElement>(null);
  const ringRef = useRef<HTMLDivElement>(null);
  const live = useRef<Camera>(cam);
  const committed = useRef<Camera>(cam);
  const sizeRef = useRef({ w: 0, h: 0 });
  const input = useRef(initialInputState());
  const objectsRef = useRef(objects);
  const selRef = useRef(selection);
  const settings = useRef(DEFAULT_EDITOR_SETTINGS);
  const timers = useRef<EditorTimers>({});
  const pressPoint = useRef<PressPoint | null>(null);
  const propsRef = useRef(props);
  propsRef.current = props;
  objectsRef.current = objects;

  const setSelection = useCallback((ids: string[]) => {
    selRef.current = ids;
    setSelectionState(ids);
    propsRef.current.onSelectionChange?.(ids);
  }, []);

  const update = useCallback((list: CanvasObject[]) => {
    objectsRef.current = list;
    propsRef.current.onUpdate((n) => withObjects(n, list));
  }, []);

  const pressRef = useRef<(e: PointerEvent, id: string, handle: string | null) => boolean>(() => false);
  const pdf = usePdfCalls({
    objectsRef,
    selRef,
    propsRef,
    heights,
    update,
    setSelection,
    press: (e, id, handle) => pressRef.current(e, id, handle),
  });

  // ---- camera --------------------------------------------------------------
  const commit = useCallback((c: Camera) => {
    live.current = c;
    committed.current = c;
    setCam(c);
  }, []);

  const applyLive = useCallback(
    (c: Camera, commitNow = false) => {
      live.current = c;
      const { w, h } = sizeRef.current;
      const world = worldRef.current,
        wrap = wrapRef.current;
      if (world) world.style.transform = `translate(${c.x}px, ${c.y}px) scale(${c.z})`;
      if (wrap) Object.assign(wrap.style, paperBackground(locked ? "blank" : (propsRef.current.paper ?? "dots"), c));
      if (chipRef.current) chipRef.current.textContent = zoomLabel(c.z);
      const p = propsRef.current;
      if (!locked && p.liveCamRef) p.liveCamRef.current = { ...c, w, h };
      if (!locked) p.onLiveCam?.({ ...c, w, h });
      tickCanvasViews();
      if (commitNow) return commit(c);
      world?.classList.add("moving");
      if (timers.current.moving) clock.clearTimeout(timers.current.moving);
      timers.current.moving = clock.setTimeout(() => {
        world?.classList.remove("moving");
        if (tileKey(live.current, w, h) !== tileKey(committed.current, w, h)) commit(live.current);
      }, 140);
      const band = renderBand(committed.current, w, h);
      if (tileKey(c, w, h) !== tileKey(committed.current, w, h) && leftBand(band, c, w, h)) commit(c);
    },
    [clock, commit, locked],
  );

  useEffect(() => {
    if (props.lockedView) commit(props.lockedView);
  }, [props.lockedView, commit]);

  useEffect(ensureRichClipboard, []);

  // ---- wrap size -------------------------------------------------------------
  useEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    const measure = () => {
      sizeRef.current = { w: wrap.clientWidth, h: wrap.clientHeight };
      setSize(sizeRef.current);
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(measure);
    ro.observe(wrap);
    return () => ro.disconnect();
  }, []);

  // ---- settings ------------------------------------------------------------
  useEffect(() => {
    const read = () =>
      (propsRef.current.readSettings ?? readEditorSettings)().then((s) => (settings.current = s), noop);
    read();
    return onWindowEvent("tessarine-settings-changed", read);
  }, []);

  const worldOf = useCallback((cx: number, cy: number): Pt => {
    const r = wrapRef.current?.getBoundingClientRect();
    const left = (r?.left ?? 0) + (wrapRef.current?.clientLeft ?? 0),
      top = (r?.top ?? 0) + (wrapRef.current?.clientTop ?? 0);
    return toWorld(live.current, cx - left, cy - top);
  }, []);

  // ---- clipboard and list operations -------------------------------------------
  const copy = useCallback((ids: string[]) => {
    setClipboard(copyObjects(objectsRef.current, ids, propsRef.current.note.media ?? {}));
    navigator.clipboard?.writeText(MARKER).catch(noop);
  }, []);

  const remove = useCallback(
    (ids: string[], force: boolean) => {
      const out = deleteObjects(objectsRef.current, ids, force);
      if (!out) return;
      propsRef.current.snapshot("delete");
      update(out);
      setSelection([]);
    },
    [setSelection, update],
  );

  const toggleFoldNow = useCallback(
    (id: string) => {
      const list = objectsRef.current;
      const f = list.find((o) => o.id === id);
      if (!f || !isFold(f)) return;
      propsRef.current.snapshot("fold");
      update(toggleFold(list, id, heights));
      if (!f.collapsed && (f.children ?? []).length > 0) {
        const kids = new Set(f.children);
        const rest = selRef.current.filter((s) => !kids.has(s));
        setSelection(rest.includes(id) ? rest : [...rest, id]);
      }
    },
    [heights, setSelection, update],
  );

  const pasteClipboard = useCallback(() => {
    const clip = clipboardContents();
    if (clip.objects.length === 0) return;
    const plan = pasteObjects(objectsRef.current, clip, pressPoint.current, heights);
    if (pressPoint.current) pressPoint.current.n++;
    propsRef.current.snapshot("paste");
    objectsRef.current = plan.objects;
    propsRef.current.onUpdate((n) => ({
      ...withObjects(n, plan.objects),
      media: { ...(n.media ?? {}), ...clip.media },
    }));
    setSelection(plan.selection);
  }, [heights, setSelection]);

  const { commitText, textHeight, growText } = useTextWindowCalls({
    objectsRef,
    selRef,
    heights,
    update,
    setSelection,
    setTyping,
  });

  const openMenu = useCanvasMenu({
    objectsRef,
    selRef,
    propsRef,
    heights,
    locked,
    pdf,
    update,
    setSelection,
    worldOf,
    copy,
    remove,
    pasteClipboard,
    commitText,
    growText,
  });

  const core: EditorCore = {
    propsRef,
    objectsRef,
    selRef,
    wrapRef,
    live,
    input,
    settings,
    timers,
    pressPoint,
    heights,
    locked,
    clock,
    update,
    setSelection,
    worldOf,
    applyLive,
    commit,
  };
  const { dispatch, createText } = useInputMachine(core, {
    inkRef,
    setRing,
    setMarquee,
    setLasso,
    setPreview,
    setTyping,
    openMenu,
  });
  pressRef.current = usePointerInput(core, { dispatch, toggleFoldNow, ringRef, setLockHover });
  useEditorKeys(core, { dispatch, setShiftHeld, copy, remove, pasteClipboard });

  // ---- capture registration and the handle ------------------------------------------
  useEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    return registerCanvasView(
      canvasViewEntry({
        key: propsRef.current.note.path,
        wrap,
        wrapRef,
        live,
        sizeRef,
        objectsRef,
        selRef,
        heights,
        locked,
        applyLive,
      }),
    );
  }, [applyLive, heights, locked]);

  useEffect(
    () => () => {
      const t = timers.current;
      for (const id of [t.moving, t.wheel, t.paste]) if (id) clock.clearTimeout(id);
      for (const id of [t.frame, t.erase]) if (id) clock.cancelFrame(id);
    },
    [clock],
  );

  if (props.viewRef)
    props.viewRef.current = editorHandle({
      wrapRef,
      live,
      sizeRef,
      objectsRef,
      heights,
      worldOf,
      applyLive,
      setSelection,
    });

  useEffect(() => propsRef.current.onRender?.());

  // ---- rendering -------------------------------------------------------------------
  const band = useMemo(() => renderBand(cam, size.w, size.h), [cam, size.w, size.h]);
  const sorted = useMemo(
    () => [...objects].sort((a, b) => (a.type === "pdf" ? 0 : 1) - (b.type === "pdf" ? 0 : 1) || a.z - b.z),
    [objects],
  );
  const hidden = useMemo(() => hiddenIds(objects), [objects]);
  const foldKids = useMemo(() => new Set(objects.filter(isFold).flatMap((f) => f.children ?? [])), [objects]);
  const bounds = useMemo(() => objects.map((o) => objectBounds(o, heights)), [objects, heights]);
  const content = useMemo(() => unionRects(bounds), [bounds]);
  const query = props.findQuery?.trim().toLowerCase();
  const selSet = new Set(selection);
  const byId = indexById(objects);
  const handles =
    tool === "select" &&
    !locked &&
    (selection.length === 1 ||
      (selection.length > 1 &&
        objects
          .filter((o) => selSet.has(o.id))
          .every((o, _i, all) => o.type === "image" && !!o.join && o.join === (all[0] as { join?: string }).join)));

  const renderObject = (o: CanvasObject) => {
    if (hidden.has(o.id)) return null;
    if (o.type === "drawing") {
      if (!selSet.has(o.id) && !rectsIntersect(objectBounds(o), band)) return null;
      return (
        <DrawingView
          key={o.id}
          obj={o}
          selected={selSet.has(o.id)}
          handles={handles && selSet.has(o.id)}
          onPress={noop}
        />
      );
    }
    if (o.type === "group") return null;
    if (o.type === "text") {
      const found = !!query && plainText(o.blocks).toLowerCase().includes(query);
      return (
        <TextWindow
          key={o.id}
          obj={o}
          selected={selSet.has(o.id)}
          editable={!locked && !props.note.read_only}
          highlight={found}
          showResize={handles && selSet.has(o.id)}
          canvasHighlight={props.highlightedTextId === o.id}
          autoFocus={typing === o.id}
          onCommit={commitText}
          onHeight={textHeight}
          onGrowWidth={growText}
          onCreateAt={(c) => createText(worldOf(c.x, c.y), "create-text")}
          onEditStart={props.onTextEditStart ? (id) => props.onTextEditStart?.(id) : undefined}
          snapshot={props.snapshot}
        />
      );
    }
    if (o.type === "pdf") {
      const editable = !locked && !props.note.read_only;
      return (
        <PdfView
          key={o.id}
          obj={o}
          size={props.note.media?.[o.media]?.size ?? 0}
          zoom={cam.z}
          view={band}
          active={selSet.has(o.id)}
          mediaBase={props.mediaBase}
          chosen={pdf.chosen.get(o.id)}
          editable={editable}
          pressable={editable && tool === "select"}
          calls={pdf.callsFor(o.id)}
        />
      );
    }
    return (
      <ObjectView
        key={o.id}
        obj={o}
        selected={selSet.has(o.id)}
        media={props.note.media}
        height={heights.get(o.id)}
        found={false}
        mediaBase={props.mediaBase}
        onPress={noop}
      />
    );
  };

  const paper = paperBackground(locked ? "blank" : (props.paper ?? "dots"), cam);
  const cls = ["canvas-wrap", locked ? "locked" : "", shiftHeld ? "shift-held" : ""].filter(Boolean).join(" ");
  const worldCls = [
    "canvas-world",
    tool !== "select" ? "drawing" : "",
    tool === "lasso" ? "lasso" : "",
    selection.length > 1 ? "multi" : "",
  ]
    .filter(Boolean)
    .join(" ");
  const mm =
    !locked && objects.length > 0 && size.w > 0 && content
      ? minimapMapping(content, viewRect(cam, size.w, size.h))
      : null;
  const radius = props.eraserRadius ?? 12;
  const wrapStyle: CSSProperties = {
    overflow: "hidden",
    touchAction: "none",
    cursor: tool === "eraser" ? "none" : tool === "select" ? "default" : "crosshair",
    ...paper,
  };

  return (
    <div ref={wrapRef} className={cls} tabIndex={-1} style={wrapStyle}>
      {(tool === "eraser" || ring) && (
        <div
          ref={ringRef}
          className={`eraser-ring ${props.eraserMode ?? "area"}`}
          style={{
            position: "absolute",
            left: -radius,
            top: -radius,
            width: 2 * radius,
            height: 2 * radius,
            borderRadius: "50%",
            pointerEvents: "none",
          }}
        />
      )}
      {!locked && objects.length > 0 && (
        <button
          className="zoom-chip zoom-fit"
          title="Show the whole note"
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => {
            const f = fitCamera(bounds, size.w, size.h);
            if (f) applyLive(f, true);
          }}
        >
          Show the whole note
        </button>
      )}
      {!locked && (
        <button
          ref={chipRef}
          className="zoom-chip"
          title="Zoom (Ctrl+scroll) — click to reset to 100% (Ctrl+0)"
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => applyLive({ ...DEFAULT_CAMERA }, true)}
        >
          {zoomLabel(cam.z)}
        </button>
      )}
      {mm && content && (
        <Minimap
          mm={mm}
          content={minimapRect(mm, content)}
          view={minimapRect(mm, viewRect(cam, size.w, size.h))}
          viewRef={miniViewRef}
          onCentre={(c) => applyLive(c)}
          onDone={() => commit(live.current)}
          cam={live}
          size={sizeRef}
        />
      )}
      <div
        ref={worldRef}
        className={worldCls}
        style={{
          position: "absolute",
          left: 0,
          top: 0,
          transformOrigin: "0 0",
          transform: `translate(${cam.x}px, ${cam.y}px) scale(${cam.z})`,
        }}
      >
        {props.dragGhost && <DragGhost g={props.dragGhost} />}
        {sorted.filter((o) => !isFold(o) && !foldKids.has(o.id)).map(renderObject)}
        {sorted.filter(isFold).map((f) => (
          <FoldView
            key={f.id}
            fold={f}
            box={f.collapsed ? markBox(f) : foldFrame(f, byId, heights)}
            selected={selSet.has(f.id)}
            empty={(f.children ?? []).length === 0}
            handles={handles && selSet.has(f.id)}
            onToggle={toggleFoldNow}
          >
            {!f.collapsed && sorted.filter((o) => (f.children ?? []).includes(o.id)).map(renderObject)}
          </FoldView>
        ))}
        <SelectionAids
          objects={objects}
          selection={selSet}
          tool={tool}
          locked={locked}
          heights={heights}
          lockHover={shiftHeld ? null : lockHover}
          zoom={cam.z}
        />
        {marquee && (
          <div
            className="marquee"
            style={{
              position: "absolute",
              left: marquee.x,
              top: marquee.y,
              width: marquee.w,
              height: marquee.h,
              zIndex: 1000000,
            }}
          />
        )}
        {lasso && (
          <svg
            className="draw-obj lasso-path"
            style={{ position: "absolute", left: 0, top: 0, overflow: "visible", zIndex: 1000000 }}
            width={1}
            height={1}
          >
            <polygon points={lasso.map((p) => `${p[0]},${p[1]}`).join(" ")} vectorEffect="non-scaling-stroke" />
          </svg>
        )}
        {preview && <DrawingView obj={preview as never} selected={false} onPress={noop} />}
      </div>
      {shiftHeld && !locked && (
        <div className="shift-hint">
          Ctrl-click pages to select them across PDFs · Shift: pick images, move locked items, reorder pages
        </div>
      )}
      <canvas
        ref={inkRef}
        className="live-ink"
        style={{ position: "absolute", left: 0, top: 0, transformOrigin: "0 0", pointerEvents: "none" }}
      />
    </div>
  );
}
