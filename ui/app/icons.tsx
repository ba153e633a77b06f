// Small line icons drawn inline, for the few signs no bundled font carries
// (a pin, a padlock, a magnifier): they look the same on every computer.

interface IconProps {
  size?: number;
}

function frame(size: number) {
  return {
    width: size,
    height: size,
    viewBox: "0 0 16 16",
    fill: "none",
    stroke: "currentColor",
    strokeWidth: 1.5,
    strokeLinecap: "round" as const,
    strokeLinejoin: "round" as const,
    "aria-hidden": true,
    style: { verticalAlign: "-0.15em" },
  };
}

/** A push pin: the bar stays shown. */
export function PinIcon({ size = 14 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <path d="M6 2h4l-.5 4 2.5 2.5H4L6.5 6z" />
      <path d="M8 8.5V14" />
    </svg>
  );
}

/** A closed padlock. */
export function LockIcon({ size = 14 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <rect x="3" y="7" width="10" height="7" rx="1.5" />
      <path d="M5.5 7V5a2.5 2.5 0 0 1 5 0v2" />
    </svg>
  );
}

/** A magnifier: looking for something. */
export function SearchIcon({ size = 14 }: IconProps) {
  return (
    <svg {...frame(size)}>
      <circle cx="7" cy="7" r="4.5" />
      <path d="M10.5 10.5 14 14" />
    </svg>
  );
}
