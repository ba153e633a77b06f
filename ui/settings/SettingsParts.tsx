// The settings screen's building blocks: a switch with its hint, and a row of
// segmented buttons.

import type { ReactNode } from "react";

export interface SwitchProps {
  label: string;
  hint?: string;
  on: boolean;
  onChange: (on: boolean) => void;
  disabled?: boolean;
}

/** A check box drawn as a switch, with its label and a hint line. */
export function Switch({ label, hint, on, onChange, disabled }: SwitchProps) {
  return (
    <label className="switch-row">
      <input
        type="checkbox"
        className="switch"
        checked={on}
        disabled={disabled}
        onChange={(e) => onChange(e.target.checked)}
      />
      <span>{label}</span>
      {hint ? <small className="muted">{hint}</small> : null}
    </label>
  );
}

export interface Segment<T extends string> {
  value: T;
  label: string;
  title?: string;
  icon?: ReactNode;
}

export function Segmented<T extends string>({
  label,
  segments,
  active,
  onPick,
}: {
  label: string;
  segments: readonly Segment<T>[];
  /** The active value; a value none of the segments has leaves all inactive. */
  active: string | null | undefined;
  onPick: (value: T) => void;
}) {
  return (
    <div className="segmented" role="group" aria-label={label}>
      {segments.map((segment) => {
        const on = segment.value === active;
        return (
          <button
            key={segment.value}
            type="button"
            className={on ? "segment active" : "segment"}
            aria-pressed={on}
            title={segment.title}
            onClick={() => onPick(segment.value)}
          >
            {segment.icon}
            <span>{segment.label}</span>
          </button>
        );
      })}
    </div>
  );
}
