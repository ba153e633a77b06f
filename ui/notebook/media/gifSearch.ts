// The GIF picker's search: each change of the text asks again 220 ms later
// (an empty text at once); a newer text cancels the pending ask and drops
// answers that come back late.

import type { GifResult } from "../../app/api";
import { errorText } from "../../common/errors";

export const GIF_DEBOUNCE_MS = 220;

export interface GifSearchState {
  results: GifResult[];
  loading: boolean;
  /** Text shown instead of results: an error or "No GIFs for that.". */
  message: string | null;
}

export interface Timers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: Timers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

function failureText(e: unknown): string {
  return errorText(e, "") || "Couldn't load GIFs.";
}

export class GifSearch {
  private seq = 0;
  private pending: unknown = null;
  private state: GifSearchState = { results: [], loading: false, message: null };

  constructor(
    private readonly search: (query: string) => Promise<GifResult[]>,
    private readonly onState: (s: GifSearchState) => void,
    private readonly timers: Timers = realTimers,
  ) {}

  change(text: string): void {
    if (this.pending !== null) this.timers.clear(this.pending);
    this.pending = null;
    const seq = ++this.seq;
    if (text.trim() === "") {
      this.run(text, seq);
      return;
    }
    this.pending = this.timers.set(() => {
      this.pending = null;
      this.run(text, seq);
    }, GIF_DEBOUNCE_MS);
  }

  dispose(): void {
    if (this.pending !== null) this.timers.clear(this.pending);
    this.pending = null;
    this.seq++;
  }

  private set(next: Partial<GifSearchState>): void {
    this.state = { ...this.state, ...next };
    this.onState(this.state);
  }

  private run(text: string, seq: number): void {
    this.set({ loading: true });
    this.search(text).then(
      (results) => {
        if (seq !== this.seq) return;
        this.set({ loading: false, results, message: results.length === 0 ? "No GIFs for that." : null });
      },
      (e) => {
        if (seq !== this.seq) return;
        this.set({ loading: false, results: [], message: failureText(e) });
      },
    );
  }
}

/** The link form's pick: the trimmed link as preview and address, no size. */
export function linkPick(link: string): GifResult {
  const url = link.trim();
  return { id: "url", preview: url, url, w: 0, h: 0 };
}
