// One notebook or note tile: the coloured cover, the name, the missing badge
// and, for notebooks, the satellites (description and recent notes) that open
// on hover or on a touch hold.

import type { PointerEvent as ReactPointerEvent, ReactNode } from "react";
import type { HomeTile, RecentNote } from "../app/api";
import { nameColour } from "../common/nameColour";
import { relativeDate } from "../common/relativeDate";
import { homeText } from "./homeText";
import type { TileSide } from "./homeLayout";

export interface GridTileProps {
  tile: HomeTile;
  shownName: string;
  fullName?: string;
  width: number;
  height: number;
  /** The group the tile sits in, and its place there. */
  group?: string;
  place?: number;
  style?: React.CSSProperties;
  hovered: boolean;
  glowing: boolean;
  dropSide: TileSide | null;
  movesAlong: boolean;
  satellites: { recent: readonly RecentNote[]; upwards: boolean; more: boolean } | null;
  now: Date;
  onPointerDown: (event: ReactPointerEvent<HTMLElement>) => void;
  onClick: () => void;
  onContextMenu: (x: number, y: number) => void;
  onHover: (on: boolean) => void;
  onOpenRecent: (note: RecentNote) => void;
  onMore: (x: number, y: number) => void;
}

export function TileIcon({ kind, size = 34 }: { kind: string; size?: number }): ReactNode {
  return kind === "note" ? (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      <path d="M6 3h9l4 4v14H6z" fill="rgba(255,255,255,.9)" />
      <path d="M15 3v4h4" fill="none" stroke="rgba(0,0,0,.25)" />
      <path d="M9 12h7M9 15h7M9 18h5" stroke="rgba(0,0,0,.3)" />
    </svg>
  ) : (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      <path d="M5 3h12a2 2 0 0 1 2 2v16H7a2 2 0 0 1-2-2z" fill="rgba(255,255,255,.9)" />
      <path d="M8 3v18" stroke="rgba(0,0,0,.25)" />
      <path d="M11 8h5M11 11h5" stroke="rgba(0,0,0,.3)" />
    </svg>
  );
}

export function Cover({ tile, name }: { tile: HomeTile; name: string }) {
  return (
    <div className="home-cover" style={{ background: nameColour(name) }}>
      {tile.cover_png_base64 ? (
        <img src={"data:image/png;base64," + tile.cover_png_base64} alt="" draggable={false} />
      ) : (
        <TileIcon kind={tile.kind} />
      )}
      {tile.missing ? <span className="home-badge">{homeText.missingBadge}</span> : null}
    </div>
  );
}

export function GridTile(p: GridTileProps) {
  const { tile } = p;
  const title = p.fullName ?? (tile.kind === "note" ? tile.path : undefined);
  const classes = [
    "home-tile",
    p.hovered ? "hovered" : "",
    p.glowing ? "glow" : "",
    p.dropSide ? "drop-" + p.dropSide : "",
    p.movesAlong ? "moves-along" : "",
  ]
    .filter(Boolean)
    .join(" ");
  return (
    <div
      className={classes}
      style={{ width: p.width, height: p.height, ...p.style }}
      role="button"
      tabIndex={0}
      aria-label={tile.name || homeText.untitled}
      title={title}
      data-tile-path={tile.path}
      data-anim={"tile:" + tile.path}
      data-group={p.group}
      data-place={p.place}
      data-kind={tile.kind}
      onPointerDown={p.onPointerDown}
      onClick={p.onClick}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget) return;
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          p.onClick();
        }
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        const native = e.nativeEvent as MouseEvent & { pointerType?: string };
        if (native.pointerType === "touch") return;
        p.onContextMenu(e.clientX, e.clientY);
      }}
      onPointerEnter={(e) => {
        if (e.pointerType !== "touch") p.onHover(true);
      }}
      onPointerLeave={(e) => {
        if (e.pointerType !== "touch") p.onHover(false);
      }}
    >
      <Cover tile={tile} name={tile.name} />
      <div className="home-tile-name">{p.shownName}</div>
      {p.satellites ? (
        <div
          className={p.satellites.upwards ? "home-satellites up" : "home-satellites"}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={(e) => e.stopPropagation()}
        >
          {tile.description ? <div className="home-satellite-text">{tile.description}</div> : null}
          {p.satellites.recent.map((note) => (
            <button key={note.path} type="button" className="home-satellite" onClick={() => p.onOpenRecent(note)}>
              <span className="home-satellite-title">{note.title || homeText.untitled}</span>
              <span className="home-satellite-date">{relativeDate(note.modified, p.now)}</span>
            </button>
          ))}
          {p.satellites.more ? (
            <button
              type="button"
              className="home-satellite more"
              aria-label={homeText.more}
              onClick={(e) => {
                const box = e.currentTarget.getBoundingClientRect();
                p.onMore(box.left, box.bottom);
              }}
            >
              ⋯
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
