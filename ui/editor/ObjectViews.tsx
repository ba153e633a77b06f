// Elements of pictures and file chips. Text windows are
// richtext/TextWindow, PDF objects pdf/PdfView.

import { memo, type PointerEvent as ReactPointerEvent } from "react";
import { mediaUrl } from "../common/mediaUrl";
import { FileChip } from "../notebook/media/FileChip";
import type { Block, CanvasObject, ImageObject, MediaInfo } from "./model";

export function plainText(blocks: readonly Block[]): string {
  const lines: string[] = [];
  for (const b of blocks ?? []) {
    if (b.kind === "p") lines.push(b.runs.map((r) => r.text).join(""));
    else
      for (const row of b.rows ?? [])
        lines.push(row.cells.map((c) => c.blocks.map((p) => p.runs.map((r) => r.text).join("")).join(" ")).join("\t"));
  }
  return lines.join("\n");
}

interface Props {
  obj: CanvasObject;
  selected: boolean;
  media: Record<string, MediaInfo> | undefined;
  height?: number;
  found?: boolean;
  mediaBase?: string;
  onPress(e: ReactPointerEvent, id: string): void;
}

function ImageView({ obj, selected, media, mediaBase, onPress }: Props & { obj: ImageObject }) {
  const known = !!media?.[obj.media];
  return (
    <div
      className={`img-obj${selected ? " selected" : ""}`}
      data-oid={obj.id}
      style={{ position: "absolute", left: obj.x, top: obj.y, width: obj.width, height: obj.height, zIndex: 2 + obj.z }}
      onPointerDown={(e) => onPress(e, obj.id)}
    >
      {known ? (
        <img src={mediaUrl(obj.media, mediaBase)} alt="" draggable={false} style={{ width: "100%", height: "100%" }} />
      ) : (
        "missing image"
      )}
      {selected && <div className="handle se" data-handle="se" />}
    </div>
  );
}

function ObjectViewImpl(p: Props) {
  const { obj, selected, onPress } = p;
  switch (obj.type) {
    case "image":
      return <ImageView {...p} obj={obj} />;
    case "file":
      return (
        <FileChip obj={obj} selected={selected} showHandles={selected} mediaBase={p.mediaBase} onPress={onPress} />
      );
    default:
      return null;
  }
}

export const ObjectView = memo(ObjectViewImpl);
