// The colour a name always gets: a hue hashed from its characters, drawn as a
// diagonal two-colour gradient (Home thumbnails, the notebook switcher).

/** The hue in degrees: h = h × 31 + UTF-16 code unit, kept to 32 bits unsigned. */
export function nameHue(name: string): number {
  const text = name === "" ? "?" : name;
  let hash = 0;
  for (let i = 0; i < text.length; i++) {
    hash = (Math.imul(hash, 31) + text.charCodeAt(i)) >>> 0;
  }
  return hash % 360;
}

export interface NameColours {
  hue: number;
  from: string;
  to: string;
}

export function nameColours(name: string): NameColours {
  const hue = nameHue(name);
  return {
    hue,
    from: `hsl(${hue}, 42%, 52%)`,
    to: `hsl(${(hue + 40) % 360}, 46%, 38%)`,
  };
}

/** A CSS background value: the gradient at 135 degrees. */
export function nameColour(name: string): string {
  const { from, to } = nameColours(name);
  return `linear-gradient(135deg, ${from}, ${to})`;
}
