// The floating Moodle window: the pane above the application, moved by its
// title bar and resized by its grip, for the notebook it was opened for.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { FloatingMoodleProps } from "../app/screens";
import { clamp, defaultGeometry, type Geometry } from "./geometry";
import { hold_moodle, insert_file } from "./handoff";
import { MoodlePane } from "./MoodlePane";

export function MoodleFloat(props: FloatingMoodleProps) {
  const [geometry, setGeometry] = useState<Geometry>(() => defaultGeometry(window.innerWidth, window.innerHeight));
  const [layout, setLayout] = useState(0);
  const frame = useRef(0);
  const bump = () => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      setLayout((n) => n + 1);
    });
  };
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  useEffect(() => {
    const onResize = () => {
      setGeometry((g) => clamp(g, window.innerWidth, window.innerHeight));
      bump();
    };
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  const follow = (event: ReactPointerEvent, change: (g: Geometry, dx: number, dy: number) => Geometry) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const start = { x: event.clientX, y: event.clientY, g: geometry };
    const move = (e: PointerEvent) => {
      setGeometry(
        clamp(change(start.g, e.clientX - start.x, e.clientY - start.y), window.innerWidth, window.innerHeight),
      );
      bump();
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  return (
    <div
      className="moodle-float"
      style={{ left: geometry.left, top: geometry.top, width: geometry.width, height: geometry.height }}
    >
      <div
        className="moodle-float-title"
        onPointerDown={(e) => {
          if ((e.target as Element).closest("button")) return;
          follow(e, (g, dx, dy) => ({ ...g, left: g.left + dx, top: g.top + dy }));
        }}
      >
        <span>{props.name || "Moodle"}</span>
        <button
          type="button"
          title="Put back beside the note"
          onClick={() => {
            hold_moodle();
            props.onDock();
          }}
        >
          Put back
        </button>
        <button type="button" onClick={props.onClose}>
          Close
        </button>
      </div>
      <MoodlePane
        notebookPath={props.notebookPath}
        notebookName={props.name}
        insertFile={insert_file}
        onClose={props.onClose}
        floating
        layout={layout}
        preservePage={props.keepPage}
        onToast={props.onToast}
      />
      <div
        className="moodle-float-grip resize-grip"
        title="Drag to resize"
        onPointerDown={(e) => follow(e, (g, dx, dy) => ({ ...g, width: g.width + dx, height: g.height + dy }))}
      />
    </div>
  );
}
