// What a file's name and size say about it: its extension, whether it is a
// picture, a PDF or audio, the size text, and the measures of its chip.

export const PICTURE_EXTENSIONS = ["png", "jpg", "jpeg", "gif", "webp", "bmp"] as const;
export const AUDIO_EXTENSIONS = ["mp3", "m4a", "wav", "ogg", "aac", "flac", "opus"] as const;
export const PICTURE_MIMES = ["image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp"] as const;
/** Pasted files above this are refused before any byte is sent. */
export const MAX_FILE_BYTES = 104_857_600;

/** Letters and digits (1 to 10) after the last dot of the trimmed name, lower-cased. */
export function extensionOf(name: string | null | undefined): string | null {
  const m = /\.([0-9a-z]{1,10})$/i.exec((name ?? "").trim());
  return m ? m[1].toLowerCase() : null;
}

export function isPictureExtension(ext: string | null): boolean {
  return ext !== null && (PICTURE_EXTENSIONS as readonly string[]).includes(ext);
}

export function isAudioName(name: string | null | undefined): boolean {
  const ext = extensionOf(name);
  return ext !== null && (AUDIO_EXTENSIONS as readonly string[]).includes(ext);
}

export interface FileKind {
  key: string;
  mime: string;
  name?: string | null;
}

export function isPdfItem(item: FileKind): boolean {
  return item.mime === "application/pdf" || extensionOf(item.name ?? item.key) === "pdf";
}

export function isPictureItem(item: FileKind): boolean {
  return (
    isPictureExtension(extensionOf(item.name ?? item.key)) || (PICTURE_MIMES as readonly string[]).includes(item.mime)
  );
}

/**
 * A pasted file counts as a picture only with an image type and a picture
 * extension, from its name or, without one, from its type's subtype.
 */
export function isPastedPicture(file: { name: string; type: string }): boolean {
  if (!file.type.startsWith("image/")) return false;
  return isPictureExtension(extensionOf(file.name) ?? file.type.slice(6).toLowerCase());
}

const KIB = 1024;
const MIB = 1_048_576;
const GIB = 1_073_741_824;

/** "1023 B", "2 KB", "1.5 MB", "2.0 GB". */
export function sizeText(bytes: number): string {
  const n = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (n < KIB) return `${Math.round(n)} B`;
  if (n < MIB) return `${Math.max(1, Math.round(n / KIB))} KB`;
  if (n < GIB) return `${(n / MIB).toFixed(1)} MB`;
  return `${(n / GIB).toFixed(1)} GB`;
}

/** Scaled down (never up) to fit within max × max, rounded, each side at least 1. */
export function fitPicture(w: number, h: number, max = 420): { width: number; height: number } {
  const sw = Math.max(1, w);
  const sh = Math.max(1, h);
  const k = Math.min(1, max / sw, max / sh);
  return { width: Math.max(1, Math.round(sw * k)), height: Math.max(1, Math.round(sh * k)) };
}

/** The chip's width for a name whose text measures `textWidth` (null: not measurable). */
export function chipWidth(name: string, audio: boolean, textWidth: number | null): number {
  if (audio) return 280;
  const text = textWidth ?? name.length * 7.4;
  return Math.max(184, Math.min(320, Math.round(text + 70)));
}

export const CHIP_FONT = '500 13px "Segoe UI", system-ui, sans-serif';

let measureContext: CanvasRenderingContext2D | null | undefined;

/** The width of the name in the chip's font; null where no canvas measures. */
export function measureName(name: string): number | null {
  try {
    if (measureContext === undefined) measureContext = document.createElement("canvas").getContext("2d");
    if (!measureContext) return null;
    measureContext.font = CHIP_FONT;
    const w = measureContext.measureText(name).width;
    return Number.isFinite(w) && w > 0 ? w : null;
  } catch {
    return null;
  }
}

/** The extension shown on the chip's document icon: upper case, at most 4. */
export function chipBadge(name: string): string {
  return (extensionOf(name) ?? "").toUpperCase().slice(0, 4);
}

/** m:ss, or h:mm:ss from one hour on. */
export function timeText(seconds: number): string {
  const s = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const ss = String(s % 60).padStart(2, "0");
  return h > 0 ? `${h}:${String(m).padStart(2, "0")}:${ss}` : `${m}:${ss}`;
}

export interface AudioMeasures {
  padding: number;
  gap: number;
  play: number;
  text: number;
  track: number;
  more: number;
  icon: number;
}

const AUDIO_PARTS: Record<keyof AudioMeasures, [number, number]> = {
  padding: [6, 1.5],
  gap: [6, 1.5],
  play: [26, 9],
  text: [12, 5],
  track: [5, 1.5],
  more: [18, 7],
  icon: [16, 6],
};

/** The player's parts for its shown size, scaled from the 280 × 72 design. */
export function audioMeasures(width: number, height: number): AudioMeasures {
  const factor = Math.max(0.3, Math.min(width / 280, height / 72));
  const out = {} as AudioMeasures;
  for (const [part, [base, min]] of Object.entries(AUDIO_PARTS) as [keyof AudioMeasures, [number, number]][]) {
    out[part] = Math.max(min, Math.round(base * factor * 10) / 10);
  }
  return out;
}
