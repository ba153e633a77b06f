// The Moodle pane docked at the right of the notebook view, with a handle
// at its left edge that sets its width (not stored).

import { useLayoutEffect, useRef, useState } from "react";
import { clampDockWidth, defaultDockWidth } from "./geometry";
import { insert_file } from "./handoff";
import { MoodlePane } from "./MoodlePane";

export interface DockedMoodleProps {
  notebookPath: string;
  notebookName: string;
  preservePage: boolean;
  onClose: () => void;
  onFloat: () => void;
}

export function DockedMoodle(props: DockedMoodleProps) {
  const box = useRef<HTMLDivElement | null>(null);
  const [width, setWidth] = useState<number | null>(null);
  const [layout, setLayout] = useState(0);
  useLayoutEffect(() => {
    const row = box.current?.parentElement?.getBoundingClientRect().width ?? window.innerWidth;
    setWidth(defaultDockWidth(row));
  }, []);

  return (
    <div className="moodle-dock" ref={box} style={{ width: width ?? undefined }}>
      <div
        className="moodle-dock-handle"
        title="Drag to resize"
        onPointerDown={(event) => {
          if (event.button !== 0) return;
          event.preventDefault();
          const startX = event.clientX;
          const startWidth = box.current?.getBoundingClientRect().width ?? width ?? 0;
          const container = box.current?.parentElement?.getBoundingClientRect().width ?? window.innerWidth;
          const move = (e: PointerEvent) => {
            setWidth(clampDockWidth(startWidth - (e.clientX - startX), container));
            setLayout((n) => n + 1);
          };
          const up = () => {
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
          };
          window.addEventListener("pointermove", move);
          window.addEventListener("pointerup", up);
        }}
      />
      <MoodlePane
        notebookPath={props.notebookPath}
        notebookName={props.notebookName}
        insertFile={insert_file}
        onClose={props.onClose}
        floating={false}
        layout={layout}
        onFloat={props.onFloat}
        preservePage={props.preservePage}
      />
    </div>
  );
}
