// One quick-ask card's conversation, apart from how it is drawn: asking
// through the shared queue, follow-ups, switching host, stopping and closing.
// The card component renders `state` and calls these methods.

import { activityList } from "../app/activity/activityList";
import { api } from "../app/api";
import {
  askQueue,
  carriedText,
  composeText,
  isStatusOnly,
  rememberCard,
  switchedContext,
  type AskQueue,
  type CardSeed,
  type Turn,
} from "./cardLogic";
import { ask, hostLabel, QuickAskError, setChosenHost, type ChatHost } from "./runner";
import { ANALYZE_LABELS, ANALYZE_PROMPTS, withProfileLines } from "./studyPrompts";

export interface CardError {
  message: string;
  signin: boolean;
  limit: boolean;
}

export interface PendingImage {
  preview: string;
  path: string;
  map?: unknown;
}

export interface CardState {
  host: ChatHost;
  turns: Turn[];
  url: string | null;
  busy: boolean;
  queued: boolean;
  live: string;
  thinking: string | null;
  error: CardError | null;
  notSent: boolean;
  image: string | null;
  imagePath: string | null;
  answers: number;
}

const LIVE_REDRAW_MS = 50;

export class CardController {
  state: CardState;
  private readonly listeners = new Set<() => void>();
  private counter = 0;
  private lastGoodHost: ChatHost | null = null;
  private abort: AbortController | null = null;
  private leave: (() => void) | null = null;
  private liveTimer: ReturnType<typeof setTimeout> | null = null;
  private liveText = "";
  private closed = false;

  constructor(
    readonly seed: CardSeed,
    host: ChatHost,
    private readonly queue: AskQueue = askQueue,
  ) {
    const prior = seed.prior;
    this.state = {
      host: prior?.host ?? host,
      turns: prior ? [...prior.turns] : [],
      url: prior?.url ?? null,
      busy: false,
      queued: false,
      live: "",
      thinking: null,
      error: null,
      notSent: false,
      image: seed.imagePreview ?? null,
      imagePath: seed.imagePath ?? null,
      answers: 0,
    };
    if (prior && prior.turns.some((t) => t.role === "model")) this.lastGoodHost = prior.host;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private set(patch: Partial<CardState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }

  get activityId(): string {
    return "card-" + this.seed.id;
  }

  /** The card's first question, unless it continues a conversation or waits for one. */
  askFirst(): void {
    if (this.seed.prior || this.seed.custom) return;
    const question = this.seed.analyze ? withProfileLines(ANALYZE_PROMPTS[this.seed.analyze]) : this.seed.question;
    void this.ask(
      question,
      this.seed.selection || null,
      this.seedImages(),
      this.seed.imagePreview ? [this.seed.imagePreview] : [],
    );
  }

  // The seed's picture: the whole area (its overview when it was taken in
  // tiles); the tiles stay in its map.
  private seedImages(): string[] {
    const first = this.seed.imagePath ?? this.seed.imagePaths?.[0];
    return first ? [first] : [];
  }

  async ask(
    question: string,
    context: string | null,
    imagePaths: string[] = [],
    previews: string[] = [],
  ): Promise<void> {
    if ((!question.trim() && imagePaths.length === 0) || this.state.busy || this.closed) return;
    const run = ++this.counter;
    const host = this.state.host;
    const fresh = host !== this.lastGoodHost;
    const userTurn: Turn = { role: "user", text: question.trim() };
    if (previews.length) userTurn.images = previews;
    if (imagePaths.length) userTurn.imagePaths = imagePaths;
    const earlier = this.state.turns;
    this.set({
      busy: true,
      error: null,
      notSent: false,
      live: "",
      thinking: null,
      turns: fresh ? [userTurn] : [...earlier, userTurn],
    });
    let text = composeText(question, context, fresh);
    let sendFresh = fresh;
    const ticket = this.queue.enter();
    this.leave = ticket.leave;
    this.abort = new AbortController();
    const signal = this.abort.signal;
    activityList.startActivity(this.activityId, {
      kind: "ai",
      title: hostLabel(host) + " · " + (this.seed.analyze ? ANALYZE_LABELS[this.seed.analyze] : "Question"),
    });
    try {
      if (ticket.queued) this.set({ queued: true });
      await Promise.race([ticket.ready, new Promise<void>((r) => signal.addEventListener("abort", () => r()))]);
      this.set({ queued: false });
      if (signal.aborted) {
        activityList.removeActivity(this.activityId);
        return;
      }
      // Without an address of its own, a card whose chat another card took (or
      // a restored card, whose chat this page never had) sends its conversation.
      const other = this.queue.lastAsker.get(host);
      if (!fresh && !this.state.url && other !== this.seed.id) {
        sendFresh = true;
        text = carriedText(earlier, composeText(question, context, false));
      }
      this.queue.lastAsker.set(host, this.seed.id);
      this.liveText = "";
      const result = await ask({
        host,
        text,
        fresh: sendFresh,
        resume: sendFresh ? null : this.state.url,
        filePaths: imagePaths,
        signal,
        onText: (partial) => this.showLive(run, partial),
        onThinking: (thinking) => run === this.counter && this.set({ thinking }),
      });
      if (run !== this.counter) return;
      this.lastGoodHost = host;
      const answer = result.text || this.liveText;
      const turns = answer
        ? [...this.state.turns, { role: "model" as const, text: answer, thinking: result.thinking ?? undefined }]
        : this.state.turns;
      this.set({ url: result.url, turns, answers: this.state.answers + 1 });
      activityList.finishActivity(this.activityId);
    } catch (error) {
      if (run !== this.counter) return;
      const quick = error instanceof QuickAskError ? error : null;
      const message = quick ? quick.message : String(error);
      this.lastGoodHost = null;
      this.set({
        url: quick?.url ?? this.state.url,
        error: { message, signin: quick?.code === "signin", limit: quick?.limit ?? false },
      });
      activityList.failActivity(this.activityId, message);
    } finally {
      ticket.leave();
      if (this.leave === ticket.leave) this.leave = null;
      if (this.liveTimer) clearTimeout(this.liveTimer);
      this.liveTimer = null;
      if (run === this.counter) this.set({ busy: false, queued: false, live: "" });
    }
  }

  private showLive(run: number, text: string): void {
    if (run !== this.counter || isStatusOnly(text)) return;
    this.liveText = text;
    if (this.liveTimer) return;
    this.liveTimer = setTimeout(() => {
      this.liveTimer = null;
      if (run === this.counter) this.set({ live: this.liveText });
    }, LIVE_REDRAW_MS);
  }

  /** A follow-up from the composer, with the pictures staged for it. */
  followUp(text: string, pending: readonly PendingImage[]): void {
    const switched = this.state.notSent && this.state.turns.length > 0;
    const context = switched ? switchedContext(this.state.turns) : null;
    const paths: string[] = [];
    const previews: string[] = [];
    const noUserTurn = !this.state.turns.some((t) => t.role === "user");
    if ((this.seed.custom && noUserTurn) || this.state.notSent) {
      paths.push(...this.seedImages());
      if (this.seed.imagePreview) previews.push(this.seed.imagePreview);
    }
    for (const image of pending) {
      paths.push(image.path);
      previews.push(image.preview);
    }
    const last = pending.at(-1);
    if (last) this.set({ image: last.preview, imagePath: last.path });
    void this.ask(text, context, paths, previews);
  }

  switchHost(host: ChatHost): void {
    if (host === this.state.host || this.state.busy) return;
    setChosenHost(host);
    this.lastGoodHost = null;
    this.set({ host, url: null, error: null, notSent: true });
  }

  /** "Ask {host} this" and the limit buttons: the last question again. */
  askAgain(host?: ChatHost): void {
    if (host) this.switchHost(host);
    const lastUser = [...this.state.turns].reverse().find((t) => t.role === "user");
    let question = lastUser?.text ?? this.seed.question;
    if (this.seed.analyze && this.state.imagePath) question = withProfileLines(ANALYZE_PROMPTS[this.seed.analyze]);
    const context = this.state.notSent && this.state.turns.length > 0 ? switchedContext(this.state.turns) : null;
    const paths = this.state.imagePath ? [this.state.imagePath] : [];
    void this.ask(
      question,
      context ?? (this.seed.selection || null),
      paths,
      this.state.image ? [this.state.image] : [],
    );
  }

  stop(): void {
    this.abort?.abort();
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    if (this.liveTimer) clearTimeout(this.liveTimer);
    this.counter++;
    this.abort?.abort();
    this.leave?.();
    activityList.removeActivity(this.activityId);
    api.quickRelease().catch(() => undefined);
    const s = this.seed;
    rememberCard({
      id: s.id,
      question: s.question,
      selection: s.selection,
      host: this.state.host,
      turns: this.state.turns,
      url: this.state.url,
      at: Date.now(),
      imagePreview: s.imagePreview,
      analyze: s.analyze,
      imagePath: s.imagePath,
      custom: s.custom,
      collapsed: s.collapsed,
      anchor: s.anchor,
      area: s.area,
      place: s.place,
    });
  }
}
