// A group on the grid: open as a cluster of tiles on rings around its hub, or
// folded into one round button with a few small covers around it.

import type { PointerEvent as ReactPointerEvent, ReactNode } from "react";
import { nameColours } from "../common/nameColour";
import { Cover } from "./GridTile";
import { homeText } from "./homeText";
import { clusterGeometry, FOLDED_WIDTH, foldedCoverAngle, type GroupLayout, type Member } from "./homeLayout";

export interface GroupClusterProps {
  group: GroupLayout;
  size: number;
  tileHeight: number;
  highlighted: boolean;
  renderTile: (member: Member, place: number, left: number, top: number) => ReactNode;
  onHubPointerDown: (event: ReactPointerEvent<HTMLElement>, element: HTMLElement) => void;
  onHubClick: () => void;
  onMenu: (x: number, y: number) => void;
}

const FOLDED_COVERS = 5;

export function GroupCluster(p: GroupClusterProps) {
  const { group } = p;
  const count = group.members.length;
  const hue = nameColours(group.name).hue;

  if (group.collapsed) {
    const shown = group.members.slice(0, FOLDED_COVERS);
    return (
      <div
        className={p.highlighted ? "home-folded-wrap highlighted" : "home-folded-wrap"}
        style={{ width: FOLDED_WIDTH }}
        data-cluster={group.key}
        data-anim={"folded:" + group.key}
      >
        <button
          type="button"
          className="home-folded"
          data-folded="true"
          data-cluster={group.key}
          title={homeText.foldedHint(group.name, count)}
          style={{ background: `hsl(${hue}, 38%, 46%)` }}
          onPointerDown={(e) => p.onHubPointerDown(e, e.currentTarget.parentElement as HTMLElement)}
          onClick={p.onHubClick}
          onContextMenu={(e) => {
            e.preventDefault();
            p.onMenu(e.clientX, e.clientY);
          }}
        >
          {shown.map((tile, i) => {
            const angle = (foldedCoverAngle(i, shown.length) * Math.PI) / 180;
            return (
              <span
                key={tile.path + i}
                className="home-folded-cover"
                style={{ transform: `translate(${Math.cos(angle) * 46}px, ${Math.sin(angle) * 46}px)` }}
              >
                <Cover tile={tile} name={tile.name} />
              </span>
            );
          })}
        </button>
        <div className="home-folded-label">
          {group.name} <span className="muted">{count}</span>
        </div>
      </div>
    );
  }

  const geometry = clusterGeometry(group.places.length, p.size);
  return (
    <div
      className={p.highlighted ? "home-cluster highlighted" : "home-cluster"}
      style={{ width: geometry.width, height: geometry.height, background: `hsla(${hue}, 45%, 55%, 0.09)` }}
      data-cluster={group.key}
      data-anim={"group:" + group.key}
    >
      {group.places.map((member, i) => {
        const spot = geometry.places[i];
        if (!member) {
          return (
            <div
              key={"empty" + i}
              className="home-place-empty"
              data-empty-place="true"
              data-group={group.key}
              data-place={i}
              style={{ left: spot.x, top: spot.y, width: p.size, height: p.tileHeight }}
            />
          );
        }
        return p.renderTile(member, i, spot.x, spot.y);
      })}
      <button
        type="button"
        className="home-hub"
        style={{ maxWidth: geometry.hubWidth }}
        title={homeText.hubHint}
        onPointerDown={(e) => p.onHubPointerDown(e, e.currentTarget.parentElement as HTMLElement)}
        onClick={p.onHubClick}
        onContextMenu={(e) => {
          e.preventDefault();
          p.onMenu(e.clientX, e.clientY);
        }}
      >
        <span className="home-hub-name">{group.name}</span>
        <span className="home-hub-count">{count}</span>
      </button>
    </div>
  );
}
