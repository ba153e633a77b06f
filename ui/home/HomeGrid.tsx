// The drawing area of Home: loose tiles, group clusters in three zones, pairs
// side by side, the Continue card, hover satellites and drag and drop. It
// never calls a command; every drop goes to the screen as an edit request.

import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import type { HomeTile, RecentNote } from "../app/api";
import { useDayClock } from "../common/useDayClock";
import { ContinueCard } from "./ContinueCard";
import { GridTile } from "./GridTile";
import { GroupCluster } from "./GroupCluster";
import { attrSelector } from "./gridHit";
import { foldClusters, playMoves, recordPositions, type Positions } from "./gridMotion";
import {
  buildLayout,
  columnOrder,
  continueEntries,
  fitStep,
  groupWidth,
  HOVER_SATELLITE_MS,
  layoutMode,
  middleWidth,
  tileSizes,
  topMargin,
  type ContinueEntry,
  type DropTarget,
  type FitState,
  type GroupLayout,
  type Member,
  type Zone,
} from "./homeLayout";
import { useGridGestures } from "./useGridGestures";

export interface GridControl {
  recordPositions(): void;
  foldGroup(key: string): void;
}

export interface HomeGridProps {
  tiles: readonly HomeTile[];
  baseSize: number;
  recent: Readonly<Record<string, readonly RecentNote[]>>;
  onOpenTile: (tile: HomeTile) => void;
  onOpenNote: (notebookPath: string | null, notePath: string) => void;
  onTileMenu: (tile: HomeTile, x: number, y: number) => void;
  onGroupMenu: (key: string, x: number, y: number) => void;
  onMoveTile: (path: string, target: DropTarget) => Promise<boolean>;
  onMoveGroup: (key: string, zone: Zone, before: string | null) => Promise<boolean>;
  onToggleFold: (key: string) => void;
}

const INITIAL_SIZE = { width: 1200, height: 800 };
const SATELLITES_UP_WITHIN = 150;

interface Satellites {
  path: string;
  more: boolean;
  upwards: boolean;
}

export const HomeGrid = forwardRef<GridControl, HomeGridProps>(function HomeGrid(p, ref) {
  const scroller = useRef<HTMLDivElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  const recorded = useRef<Positions>(new Map());
  const [container, setContainer] = useState(INITIAL_SIZE);
  const [fit, setFit] = useState<FitState>({ size: p.baseSize, forced: "wide", key: "" });
  const [margin, setMargin] = useState(0);
  const [hovered, setHovered] = useState<string | null>(null);
  const [satellites, setSatellites] = useState<Satellites | null>(null);
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useDayClock();
  const now = new Date();

  const layout = useMemo(() => buildLayout(p.tiles), [p.tiles]);
  const groupsByKey = useMemo(() => new Map(layout.groups.map((g) => [g.key, g])), [layout]);
  const entries = useMemo(() => continueEntries(p.tiles, p.recent), [p.tiles, p.recent]);

  const size = fit.size;
  const sizes = tileSizes(size);
  const zoneWidth = (zone: Zone) =>
    Math.max(0, ...layout.zones[zone].map((k) => groupWidth(groupsByKey.get(k) as GroupLayout, size)));
  const leftWidth = zoneWidth("left");
  const rightWidth = zoneWidth("right");
  const middle = middleWidth(
    size,
    layout.loose.length,
    layout.zones.center.map((k) => groupWidth(groupsByKey.get(k) as GroupLayout, size)),
  );
  const mode = layoutMode({
    width: container.width,
    height: container.height,
    leftWidth,
    rightWidth,
    leftEmpty: layout.zones.left.length === 0,
    rightEmpty: layout.zones.right.length === 0,
    forced: fit.forced,
  });

  const record = useCallback(() => {
    recorded.current = recordPositions(grid.current);
  }, []);

  const gestures = useGridGestures({
    root: () => grid.current,
    zoneKeys: (zone) => layout.zones[zone],
    isLoose: (path) => layout.loose.some((t) => t.path === path),
    recordPositions: record,
    onMoveTile: p.onMoveTile,
    onMoveGroup: p.onMoveGroup,
    onTouchHold: (path) => {
      const tile =
        layout.loose.find((t) => t.path === path) ??
        layout.groups.flatMap((g) => g.members).find((t) => t.path === path);
      if (tile) setSatellites({ path, more: true, upwards: opensUpwards(path) });
    },
  });

  useImperativeHandle(
    ref,
    () => ({
      recordPositions: record,
      foldGroup(key) {
        const group = groupsByKey.get(key);
        if (!group || group.collapsed) {
          // Opening: the members come out of the folded button's centre.
          record();
          p.onToggleFold(key);
        } else foldFromHub(key);
      },
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- foldFromHub reads only the groups, layout and props listed
    [groupsByKey, layout, p, record],
  );

  // Follow the scroll area's size.
  useEffect(() => {
    const element = scroller.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    // The outer box, not the content box: a scroll bar coming and going
    // must not count as a new size, or fitting would start over each time.
    const observer = new ResizeObserver(() => {
      const { width, height } = element.getBoundingClientRect();
      setContainer((old) => (old.width === width && old.height === height ? old : { width, height }));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // New tiles: let go of a lifted tile and move everything from where it was.
  useLayoutEffect(() => {
    gestures.releaseLifted();
    const before = recorded.current;
    recorded.current = new Map();
    playMoves(grid.current, before);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a change of the drawn tiles starts the moves
  }, [p.tiles]);

  // Fit the tile size after every drawing, and keep the grid in the window's middle.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- measures after every drawing; the key and the comparisons end the chain
  useLayoutEffect(() => {
    const inner = grid.current;
    const outer = scroller.current;
    if (!inner || !outer) return;
    const key = [
      container.width,
      container.height,
      p.baseSize,
      p.tiles.length,
      layout.groups.map((g) => `${g.members.length}:${g.collapsed ? 1 : 0}:${g.pair ?? ""}`).join(","),
      entries.length,
    ].join("|");
    const next = fitStep(fit, {
      key,
      base: p.baseSize,
      mode,
      containerWidth: container.width,
      containerHeight: container.height,
      contentHeight: inner.offsetHeight,
      leftWidth,
      rightWidth,
      middleWidth: middle,
    });
    if (next.size !== fit.size || next.forced !== fit.forced || next.key !== fit.key) setFit(next);
    const top = topMargin(container.height, inner.offsetHeight, window.innerHeight, outer.getBoundingClientRect().top);
    if (Math.abs(top - margin) > 1) setMargin(top);
  });

  useEffect(() => () => clearTimeout(hoverTimer.current), []);

  // A press anywhere else closes satellites opened by a touch hold.
  useEffect(() => {
    if (!satellites?.more) return;
    const onDown = (e: PointerEvent) => {
      const tile = (e.target as Element | null)?.closest?.("[data-tile-path]");
      if (!tile || (tile as HTMLElement).dataset.tilePath !== satellites.path) setSatellites(null);
    };
    window.addEventListener("pointerdown", onDown, true);
    return () => window.removeEventListener("pointerdown", onDown, true);
  }, [satellites]);

  function opensUpwards(path: string): boolean {
    const element = grid.current?.querySelector<HTMLElement>(attrSelector("data-tile-path", path));
    const area = scroller.current?.getBoundingClientRect();
    if (!element || !area) return false;
    return element.getBoundingClientRect().bottom > area.bottom - SATELLITES_UP_WITHIN;
  }

  function hover(tile: HomeTile, on: boolean) {
    clearTimeout(hoverTimer.current);
    if (!on) {
      setHovered((h) => (h === tile.path ? null : h));
      setSatellites((s) => (s && s.path === tile.path ? null : s));
      return;
    }
    setHovered(tile.path);
    if (tile.kind !== "notebook" || tile.missing || gestures.dragging) return;
    hoverTimer.current = setTimeout(() => {
      setSatellites({ path: tile.path, more: false, upwards: opensUpwards(tile.path) });
    }, HOVER_SATELLITE_MS);
  }

  const rowMates = useMemo(() => {
    const mates = new Map<string, string>();
    for (const g of layout.groups) for (const m of g.places) if (m?.rowMate) mates.set(m.tile.path, m.rowMate);
    return mates;
  }, [layout]);

  const target = gestures.tileTarget;
  const targetPath = target?.kind === "tile" ? target.path : null;
  const draggingTile = gestures.dragging?.kind === "tile" ? gestures.dragging.id : null;
  const groupedOverOpenSpace =
    draggingTile !== null && target?.kind === "loose" && !layout.loose.some((t) => t.path === draggingTile);

  function renderTile(
    tile: HomeTile,
    member: Member | null,
    group?: string,
    place?: number,
    spot?: { left: number; top: number },
  ): ReactNode {
    const sat = satellites && satellites.path === tile.path ? satellites : null;
    return (
      <GridTile
        key={tile.path + (group ?? "")}
        tile={tile}
        shownName={member?.shownName ?? (tile.name || "Untitled")}
        fullName={member?.fullName}
        width={sizes.width}
        height={sizes.height}
        group={group}
        place={place}
        style={spot ? { position: "absolute", left: spot.left, top: spot.top } : undefined}
        hovered={hovered === tile.path}
        glowing={hovered !== null && rowMates.get(hovered) === tile.path}
        dropSide={targetPath === tile.path && target?.kind === "tile" ? target.side : null}
        movesAlong={targetPath !== null && rowMates.get(targetPath) === tile.path}
        satellites={sat ? { recent: p.recent[tile.path] ?? [], upwards: sat.upwards, more: sat.more } : null}
        now={now}
        onPointerDown={(e) => gestures.begin("tile", tile.path, e, e.currentTarget)}
        onClick={() => {
          if (gestures.takeClick()) p.onOpenTile(tile);
        }}
        onContextMenu={(x, y) => p.onTileMenu(tile, x, y)}
        onHover={(on) => hover(tile, on)}
        onOpenRecent={(note) => p.onOpenNote(tile.path, note.path)}
        onMore={(x, y) => {
          setSatellites(null);
          p.onTileMenu(tile, x, y);
        }}
      />
    );
  }

  function renderGroup(key: string): ReactNode {
    const group = groupsByKey.get(key);
    if (!group) return null;
    return (
      <GroupCluster
        key={key}
        group={group}
        size={size}
        tileHeight={sizes.height}
        highlighted={target?.kind === "group" && target.group === key}
        renderTile={(m, i, left, top) => renderTile(m.tile, m, key, i, { left, top })}
        onHubPointerDown={(e, element) => gestures.begin("group", key, e, element)}
        onHubClick={() => {
          if (!gestures.takeClick()) return;
          if (group.collapsed) {
            record();
            p.onToggleFold(key);
          } else foldFromHub(key);
        }}
        onMenu={(x, y) => p.onGroupMenu(key, x, y)}
      />
    );
  }

  function foldFromHub(key: string) {
    const group = groupsByKey.get(key);
    if (!group) return;
    const partner = layout.pairs.find((pair) => pair.left === group || pair.right === group);
    const keys = partner ? [partner.left.key, partner.right.key] : [key];
    const clusters = keys
      .map((k) => grid.current?.querySelector<HTMLElement>(".home-cluster" + attrSelector("data-cluster", k)))
      .filter((e): e is HTMLElement => !!e);
    foldClusters(clusters, () => p.onToggleFold(key));
  }

  const looseTiles = (
    <div className="home-loose" style={{ gap: sizes.gap, maxWidth: middle }}>
      {layout.loose.map((tile) => renderTile(tile, null))}
    </div>
  );
  const zoneClass = (zone: Zone) =>
    [
      "home-zone",
      "home-zone-" + zone,
      gestures.groupTarget?.zone === zone ? "drop-zone" : "",
      zone === "center" && groupedOverOpenSpace ? "drop-zone" : "",
    ]
      .filter(Boolean)
      .join(" ");
  const zoneColumn = (zone: Zone, keys: readonly string[], extra?: ReactNode, width?: number) => (
    <div className={zoneClass(zone)} data-zone={zone} style={{ gap: sizes.gap, width }}>
      {extra}
      {keys.map((k) => renderGroup(k))}
    </div>
  );
  const openContinue = (entry: ContinueEntry) => p.onOpenNote(entry.notebookPath ?? null, entry.path);

  let body: ReactNode;
  if (mode === "wide") {
    body = (
      <div className="home-columns">
        {layout.zones.left.length > 0 ? zoneColumn("left", layout.zones.left) : null}
        {zoneColumn(
          "center",
          layout.zones.center,
          <>
            <ContinueCard entries={entries} strip={false} now={now} onOpen={openContinue} />
            {looseTiles}
          </>,
          middle,
        )}
        {layout.zones.right.length > 0 ? zoneColumn("right", layout.zones.right) : null}
      </div>
    );
  } else if (mode === "medium") {
    body = (
      <>
        <ContinueCard entries={entries} strip now={now} onOpen={openContinue} />
        <div className="home-columns">
          {layout.zones.left.length > 0 ? zoneColumn("left", layout.zones.left) : null}
          {layout.zones.right.length > 0 ? zoneColumn("right", layout.zones.right) : null}
        </div>
        {zoneColumn("center", layout.zones.center, looseTiles, middle)}
      </>
    );
  } else {
    body = (
      <>
        <ContinueCard entries={entries} strip now={now} onOpen={openContinue} />
        <div className="home-single" style={{ gap: sizes.gap }}>
          {columnOrder(layout).map((k) => renderGroup(k))}
          {looseTiles}
          {layout.zones.center.map((k) => renderGroup(k))}
        </div>
      </>
    );
  }

  return (
    <div className="home-scroll" ref={scroller}>
      <div
        className={gestures.dragging ? "home-grid dragging" : "home-grid"}
        ref={grid}
        data-mode={mode}
        data-size={size}
        style={{ marginTop: margin, gap: sizes.gap }}
      >
        {body}
      </div>
    </div>
  );
});
