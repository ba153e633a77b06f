// How a PDF file is read from the media store: small files whole, large
// ones by the byte ranges pdf.js asks for.

export const WHOLE_FILE_LIMIT = 2 * 1024 * 1024;
export const RANGE_CHUNK = 262_144;

export function fetchesWhole(size: number): boolean {
  return size <= WHOLE_FILE_LIMIT;
}

/** The Range header of bytes begin … end − 1 (pdf.js's end is exclusive). */
export function rangeHeader(begin: number, end: number): string {
  return `bytes=${begin}-${end - 1}`;
}

export type Fetcher = (
  url: string,
  init?: { headers?: Record<string, string> },
) => Promise<{ ok: boolean; arrayBuffer(): Promise<ArrayBuffer> }>;

/**
 * One range, tried a second time when the first fetch fails. A range that
 * fails twice rejects: before the document opened that fails the opening,
 * later it leaves the page waiting for it blank.
 */
export async function fetchRange(fetcher: Fetcher, url: string, begin: number, end: number): Promise<Uint8Array> {
  let last: unknown = null;
  for (let attempt = 0; attempt < 2; attempt++) {
    try {
      const r = await fetcher(url, { headers: { Range: rangeHeader(begin, end) } });
      if (r.ok) return new Uint8Array(await r.arrayBuffer());
      last = new Error(`range ${begin}-${end - 1} answered not OK`);
    } catch (e) {
      last = e;
    }
  }
  throw last;
}

/** A small file read whole; a missing one is "media-missing: " + key. */
export async function fetchWhole(fetcher: Fetcher, url: string, key: string): Promise<Uint8Array> {
  const r = await fetcher(url);
  if (!r.ok) throw new Error(`media-missing: ${key}`);
  return new Uint8Array(await r.arrayBuffer());
}

export type PdfSource =
  | { kind: "whole"; data: Uint8Array }
  | { kind: "ranges"; length: number; initial: Uint8Array; range(begin: number, end: number): Promise<Uint8Array> };

/**
 * What pdf.js is opened from: the whole file up to 2 MiB, else a range
 * transport whose first chunk is read here (pdf.js needs the head of the
 * file before it asks for anything).
 */
export async function openSource(fetcher: Fetcher, url: string, key: string, size: number): Promise<PdfSource> {
  if (fetchesWhole(size)) return { kind: "whole", data: await fetchWhole(fetcher, url, key) };
  const initial = await fetchRange(fetcher, url, 0, Math.min(size, RANGE_CHUNK));
  return {
    kind: "ranges",
    length: size,
    initial,
    range: (begin, end) => fetchRange(fetcher, url, begin, Math.min(end, size)),
  };
}
