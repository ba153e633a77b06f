// A toggle chip of the study screens: pressed when chosen.

export function Chip(p: { on: boolean; label: string; title?: string; disabled?: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      className={p.on ? "chip on" : "chip"}
      aria-pressed={p.on}
      title={p.title}
      disabled={p.disabled}
      onClick={p.onClick}
    >
      {p.label}
    </button>
  );
}
