// A file object on the canvas: a document chip with the extension, name
// and size, or for audio files a small player (collapsible to a pill).
// The canvas editor draws file objects with it; presses are reported, not
// acted on, except the player's own controls.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { fileChipSize } from "../../editor/geometry/bounds";
import type { FileObject } from "../../editor/model";
import { audioMeasures, chipBadge, isAudioName, sizeText, timeText } from "./files";
import { mediaUrl } from "./mediaUrl";
import { onWindowEvent } from "../../app/windowEvents";

export interface FileChipProps {
  obj: FileObject;
  selected: boolean;
  /** Resize handles are shown (a selected, expanded audio chip can be resized). */
  showHandles?: boolean;
  mediaBase?: string;
  onPress(e: ReactPointerEvent, id: string): void;
  onResizePress?(e: ReactPointerEvent, id: string): void;
  /** The player's "More" button: the object menu at the pointer. */
  onMenu?(e: ReactPointerEvent | React.MouseEvent, id: string): void;
  /** Collapse (true) or expand (false) an audio chip. */
  onCollapse?(id: string, collapsed: boolean): void;
}

function DocIcon({ badge }: { badge: string }) {
  return (
    <span className="chip-icon" aria-hidden="true">
      <svg viewBox="0 0 24 30" width="24" height="30">
        <path d="M2 1h14l6 6v22H2z" fill="var(--chip-doc, #fff)" stroke="currentColor" strokeWidth="1.2" />
        <path d="M16 1v6h6" fill="none" stroke="currentColor" strokeWidth="1.2" />
      </svg>
      {badge && <span className={`chip-badge${badge.length > 3 ? " small" : ""}`}>{badge}</span>}
    </span>
  );
}

function useAudio(id: string) {
  const ref = useRef<HTMLAudioElement | null>(null);
  const [playing, setPlaying] = useState(false);
  const [time, setTime] = useState(0);
  const [duration, setDuration] = useState(0);
  const toggle = () => {
    const a = ref.current;
    if (!a) return;
    if (a.paused) {
      a.preload = "auto";
      void a.play().catch(() => setPlaying(false));
    } else a.pause();
  };
  const toggleRef = useRef(toggle);
  toggleRef.current = toggle;
  useEffect(() => {
    return onWindowEvent("tn:audio-toggle", (detail) => {
      if (detail === id) toggleRef.current();
    });
  }, [id]);
  const bind = {
    ref,
    onPlay: () => setPlaying(true),
    onPause: () => setPlaying(false),
    onEnded: () => setPlaying(false),
    onTimeUpdate: () => setTime(ref.current?.currentTime ?? 0),
    onLoadedMetadata: () => setDuration(Number.isFinite(ref.current?.duration) ? ref.current!.duration : 0),
    onDurationChange: () => setDuration(Number.isFinite(ref.current?.duration) ? ref.current!.duration : 0),
  };
  const seek = (t: number) => {
    if (ref.current) ref.current.currentTime = t;
    setTime(t);
  };
  return { bind, playing, time, duration, toggle, seek };
}

function AudioChip({
  obj,
  selected,
  showHandles,
  mediaBase,
  onPress,
  onResizePress,
  onMenu,
  onCollapse,
}: FileChipProps) {
  const size = fileChipSize(obj);
  const audio = useAudio(obj.id);
  const collapsed = !!obj.collapsed;
  const down = useRef<{ x: number; y: number; part: "expand" | "play" } | null>(null);
  const stop = (e: React.SyntheticEvent) => e.stopPropagation();
  const base = {
    position: "absolute" as const,
    left: obj.x,
    top: obj.y,
    width: size.w,
    height: size.h,
    zIndex: 2 + obj.z,
  };
  const source = <audio {...audio.bind} src={mediaUrl(obj.media, mediaBase)} preload="metadata" />;

  if (collapsed) {
    const progress = audio.duration > 0 ? audio.time / audio.duration : 0;
    const press = (part: "expand" | "play") => (e: ReactPointerEvent) => {
      down.current = { x: e.clientX, y: e.clientY, part };
      onPress(e, obj.id);
    };
    const release = (e: ReactPointerEvent) => {
      const d = down.current;
      down.current = null;
      if (!d || Math.hypot(e.clientX - d.x, e.clientY - d.y) > 4) return;
      if (d.part === "expand") onCollapse?.(obj.id, false);
      else audio.toggle();
    };
    return (
      <div
        className={`audio-collapsed${selected ? " selected" : ""}`}
        data-oid={obj.id}
        data-playing={audio.playing ? "1" : undefined}
        title={obj.name}
        style={base}
        onPointerUp={release}
      >
        <span className="audio-fill" style={{ width: `${Math.round(progress * 100)}%` }} />
        <button
          type="button"
          className="audio-half expand"
          title="Expand"
          aria-label="Expand"
          onPointerDown={press("expand")}
        >
          ♪
        </button>
        <button
          type="button"
          className="audio-half play"
          title={audio.playing ? "Pause" : "Play"}
          aria-label={audio.playing ? "Pause" : "Play"}
          onPointerDown={press("play")}
        >
          {audio.playing ? "❚❚" : "▶"}
        </button>
        {source}
      </div>
    );
  }

  const m = audioMeasures(size.w, size.h);
  return (
    <div
      className={`file-chip audio${selected ? " selected" : ""}`}
      data-oid={obj.id}
      data-playing={audio.playing ? "1" : undefined}
      title={obj.name}
      style={{ ...base, padding: m.padding, gap: m.gap, fontSize: m.text }}
      onPointerDown={(e) => onPress(e, obj.id)}
    >
      <div className="audio-head" style={{ gap: m.gap }}>
        <span className="audio-mark" style={{ fontSize: m.icon }} aria-hidden="true">
          ♪
        </span>
        <span className="chip-name">{obj.name}</span>
        <button
          type="button"
          className="audio-more"
          title="More"
          aria-label="More"
          style={{ width: m.more, height: m.more }}
          onPointerDown={(e) => {
            stop(e);
            onMenu?.(e, obj.id);
          }}
        >
          ⋯
        </button>
      </div>
      <div className="audio-player" style={{ gap: m.gap }} onPointerDown={stop}>
        <button
          type="button"
          className="audio-play"
          title={audio.playing ? "Pause" : "Play"}
          aria-label={audio.playing ? "Pause" : "Play"}
          style={{ width: m.play, height: m.play }}
          onClick={audio.toggle}
        >
          {audio.playing ? "❚❚" : "▶"}
        </button>
        <span className="audio-time">{timeText(audio.time)}</span>
        <input
          type="range"
          className="audio-track"
          aria-label="Position"
          title="Position"
          min={0}
          max={audio.duration || 0}
          step={0.1}
          value={Math.min(audio.time, audio.duration || 0)}
          style={{ height: m.track }}
          onChange={(e) => audio.seek(Number(e.target.value))}
        />
        <span className="audio-time">{timeText(audio.duration)}</span>
      </div>
      {source}
      {selected && showHandles && (
        <div
          className="handle se"
          data-handle="se"
          onPointerDown={(e) => {
            stop(e);
            onResizePress?.(e, obj.id);
          }}
        />
      )}
    </div>
  );
}

export function FileChip(props: FileChipProps) {
  const { obj, selected, onPress } = props;
  if (isAudioName(obj.name)) return <AudioChip {...props} />;
  const size = fileChipSize(obj);
  return (
    <div
      className={`file-chip${selected ? " selected" : ""}`}
      data-oid={obj.id}
      title={obj.name}
      style={{ position: "absolute", left: obj.x, top: obj.y, width: size.w, height: size.h, zIndex: 2 + obj.z }}
      onPointerDown={(e) => onPress(e, obj.id)}
    >
      <DocIcon badge={chipBadge(obj.name)} />
      <span className="chip-text">
        <span className="chip-name">{obj.name}</span>
        <span className="chip-size">{sizeText(obj.size ?? 0)}</span>
      </span>
    </div>
  );
}
