// The one road to a one-shot chat answer: the quick-ask runner over
// `quick_ask` and its "quick" events, and the small preference stores every
// chat feature shares (chosen host, sign-in states, model choices, private
// chats), kept in the page's local storage under "tn." keys.

import { api, listenBackend, type QuickEvent } from "../app/api";
import { strings } from "../app/strings";

export type ChatHost = "claude" | "chatgpt" | "gemini";
export const HOSTS: readonly ChatHost[] = ["claude", "chatgpt", "gemini"];
export const HOST_LABELS: Record<ChatHost, string> = { claude: "Claude", chatgpt: "ChatGPT", gemini: "Gemini" };

export type SignIn = "in" | "out" | "unknown" | "checking";
export const SIGN_IN_TEXTS: Record<SignIn, string> = {
  in: "Signed in",
  out: "Sign-in needed",
  unknown: "Not checked yet",
  checking: "Checking…",
};

const HOST_KEY = "tn.ask.host";
const SIGN_IN_KEY = "tn.chat.signin";
const PRIVATE_KEY = "tn.quick.private";
const SIGN_IN_KEPT_MS = 1_209_600_000;

export function readStore(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStore(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // Storage refused: the value holds for this page only.
  }
}

export function readJson(key: string): unknown {
  const text = readStore(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function hostLabel(host: string): string {
  return HOST_LABELS[asHost(host)];
}

/** Any value but "gemini" or "chatgpt", letter case included, is Claude. */
export function asHost(value: unknown): ChatHost {
  return value === "gemini" || value === "chatgpt" ? value : "claude";
}

export function nextHost(host: ChatHost, step: number): ChatHost {
  const at = HOSTS.indexOf(host);
  return HOSTS[(((at + step) % HOSTS.length) + HOSTS.length) % HOSTS.length];
}

// A plain store with subscribers, read by components as an external store.
function createStore<T>(initial: () => T) {
  let value: T | undefined;
  const listeners = new Set<() => void>();
  return {
    get(): T {
      if (value === undefined) value = initial();
      return value;
    },
    set(next: T): void {
      value = next;
      for (const listener of [...listeners]) listener();
    },
    reset(): void {
      value = undefined;
    },
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

const hostStore = createStore<ChatHost>(() => asHost(readStore(HOST_KEY)));

export const chosenHost = (): ChatHost => hostStore.get();
export const subscribeHost = hostStore.subscribe;
export function setChosenHost(host: ChatHost): void {
  if (host === hostStore.get() && readStore(HOST_KEY) === host) return;
  writeStore(HOST_KEY, host);
  hostStore.set(host);
}

/** The stored sign-in record, read once: young "in" or "out" observations only. */
export function initialSignIns(stored: unknown, now: number): Record<ChatHost, SignIn> {
  const states = { claude: "unknown", chatgpt: "unknown", gemini: "unknown" } as Record<ChatHost, SignIn>;
  if (!stored || typeof stored !== "object") return states;
  for (const host of HOSTS) {
    const entry = (stored as Record<string, unknown>)[host] as { s?: unknown; at?: unknown } | undefined;
    if (!entry || (entry.s !== "in" && entry.s !== "out") || typeof entry.at !== "number") continue;
    if (now - entry.at < SIGN_IN_KEPT_MS) states[host] = entry.s;
  }
  return states;
}

const signInStore = createStore(() => initialSignIns(readJson(SIGN_IN_KEY), Date.now()));
export const signIns = (): Record<ChatHost, SignIn> => signInStore.get();
export const subscribeSignIns = signInStore.subscribe;

export function setSignIn(host: ChatHost, state: SignIn): void {
  const current = signInStore.get();
  if (current[host] === state) return;
  if (state === "in" || state === "out") {
    const stored = readJson(SIGN_IN_KEY);
    const record = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
    record[host] = { s: state, at: Date.now() };
    writeStore(SIGN_IN_KEY, JSON.stringify(record));
  }
  signInStore.set({ ...current, [host]: state });
}

/** Asks the hidden chat page whether the user is signed in; always releases it. */
export async function checkSignIn(host: ChatHost): Promise<void> {
  const before = signInStore.get()[host];
  setSignIn(host, "checking");
  try {
    const answer = await api.chatStatus(host);
    if (answer === "in" || answer === "out") setSignIn(host, answer);
    else setSignIn(host, before === "checking" ? "unknown" : before);
  } catch {
    setSignIn(host, before === "checking" ? "unknown" : before);
  } finally {
    await api.quickRelease().catch(() => undefined);
  }
}

export interface ModelPrefs {
  model?: string;
  shown?: string;
  toggles?: Record<string, boolean>;
}

export function modelPrefs(host: ChatHost): ModelPrefs {
  const stored = readJson("tn.model." + host);
  return stored && typeof stored === "object" && !Array.isArray(stored) ? (stored as ModelPrefs) : {};
}

export function recordModel(
  host: ChatHost,
  choice: { model: string; shown?: string } | { toggle: string; on: boolean },
) {
  const prefs = modelPrefs(host);
  if ("toggle" in choice) prefs.toggles = { ...(prefs.toggles ?? {}), [choice.toggle]: choice.on };
  else {
    prefs.model = choice.model;
    if (choice.shown) prefs.shown = choice.shown;
  }
  writeStore("tn.model." + host, JSON.stringify(prefs));
}

export const privateChats = (): boolean => readStore(PRIVATE_KEY) !== "off";
export const setPrivateChats = (on: boolean): void => writeStore(PRIVATE_KEY, on ? "on" : "off");

/** A saved note: a path with a folder part, no NUL, ending in ".note". */
export function isSavedNotePath(path: string): boolean {
  const p = path.trim();
  return p !== "" && !p.includes("\0") && (p.includes("/") || p.includes("\\")) && p.toLowerCase().endsWith(".note");
}

const STAMP = /(?:\n\s*)*(?:just now|edited|\d+\s*(?:secs?|seconds?|mins?|minutes?|hrs?|hours?)\s*ago)\s*$/i;
const JUST_NOW = /(?:\n\s*)*just now\s*$/i;
const STATUS =
  /(?:\n\s*)*(?:(?:[^\s]+[ \t]+){0,3}is[ \t]+(?:responding|thinking|typing|writing)|responding|thinking)(?:\.|…)*\s*$/i;

/** Strips the page's trailing status and time-stamp lines from an answer. */
export function cleanAnswer(text: string): string {
  return text.replace(STAMP, "").replace(JUST_NOW, "").replace(STATUS, "").trim();
}

const LIMIT =
  /(you(?:'|’)?(?:ve| have| are)? ?(?:hit|reached|exceeded|out of)|reached your)[^.\n]{0,35}(limit|messages|quota)|limit (?:resets|reached)/i;

export function isUsageLimit(answer: string): boolean {
  const t = answer.trim();
  return t.length >= 1 && t.length < 400 && LIMIT.test(t);
}

export class QuickAskError extends Error {
  readonly code: string;
  readonly url: string | null;
  readonly limit: boolean;
  readonly host: ChatHost;
  constructor(code: string, url: string | null, host: ChatHost) {
    super(quickErrorMessage(code, host));
    this.code = code;
    this.url = url;
    this.host = host;
    this.limit = code.startsWith("limit:");
  }
}

const STILL_OPENING = /already exists|webview with label/i;

/** The sentence a quick-ask error code shows the user. */
export function quickErrorMessage(code: string, hostName: ChatHost): string {
  const host = HOST_LABELS[hostName];
  const rest = (prefix: string) => code.slice(prefix.length).trim();
  if (code.startsWith("limit:")) return `${host} says: “${rest("limit:")}”`;
  if (code === "signin")
    return `Sign in to ${host} once in the Ask pane (Study → Ask in pane, or Ctrl+J then A); quick questions use the same login.`;
  if (code === "noupload")
    return `${host} isn't taking pictures right now, so nothing was sent. You've probably reached its daily upload limit; open ${host} in the Ask pane (Study → Ask in pane) to check, or switch to another model.`;
  if (code === "unreachable") return strings.siteUnreachable(host);
  if (code === "nobox") return `${host}'s page didn't show a message box. Open the Ask panel to see why.`;
  if (code === "noreply") return `${host} didn't answer. Open the Ask panel to see what happened.`;
  if (code.startsWith("pageerror:")) {
    const text = rest("pageerror:");
    if (/cloudflare|challenge|captcha|verify you are human/i.test(text))
      return `${host} asked for a security check. Open the Ask panel to finish it, then ask again.`;
    return `${host} showed an error: "${text}". Open the Ask panel to retry there.`;
  }
  if (code === "unsaved") return "This note isn't saved yet, so it can't be attached.";
  if (STILL_OPENING.test(code)) return `${host} is still opening. Close this card and try again in a moment.`;
  return code;
}

export interface AskArgs {
  host: ChatHost;
  text: string;
  fresh: boolean;
  notePaths?: readonly string[];
  filePaths?: readonly string[];
  resume?: string | null;
  signal?: AbortSignal;
  onText?: (text: string) => void;
  onThinking?: (text: string) => void;
}

export interface AskResult {
  text: string;
  url: string | null;
  thinking: string | null;
}

export function newRunId(now = Date.now()): number {
  return now * 1000 + Math.floor(Math.random() * 1000);
}

/** Runs one quick ask; settles on the run's last "quick" event. */
export async function ask(args: AskArgs): Promise<AskResult> {
  let notePaths: string[] = [];
  if (args.notePaths && args.notePaths.length > 0) {
    notePaths = args.notePaths.map((p) => p.trim()).filter(isSavedNotePath);
    if (notePaths.length === 0) throw new QuickAskError("unsaved", null, args.host);
  }
  const filePaths = (args.filePaths ?? []).map((p) => p.trim()).filter((p) => p !== "");
  const id = newRunId();
  let thinking: string | null = null;
  let settle!: { resolve: (r: AskResult) => void; reject: (e: unknown) => void };
  const settled = new Promise<AskResult>((resolve, reject) => (settle = { resolve, reject }));
  let stop: (() => void) | null = null;
  let finished = false;
  const end = () => {
    finished = true;
    stop?.();
  };
  stop = await listenBackend("quick", (payload) => {
    const event = (typeof payload === "string" ? JSON.parse(payload) : payload) as QuickEvent;
    if (finished || !event || event.id !== id) return;
    if (event.thinking && event.thinking !== thinking) {
      thinking = event.thinking;
      args.onThinking?.(thinking);
    }
    if (typeof event.text === "string") args.onText?.(cleanAnswer(event.text));
    if (!event.done) return;
    end();
    if (event.error) {
      if (event.error === "signin") setSignIn(args.host, "out");
      settle.reject(new QuickAskError(event.error, event.url ?? null, args.host));
      return;
    }
    const text = cleanAnswer(event.text ?? "");
    if (isUsageLimit(event.text ?? "")) {
      settle.reject(new QuickAskError("limit:" + text, event.url ?? null, args.host));
      return;
    }
    setSignIn(args.host, "in");
    settle.resolve({ text, url: event.url ?? null, thinking });
  });
  if (finished) stop();
  args.signal?.addEventListener("abort", () => void api.quickStop().catch(() => undefined), { once: true });
  api
    .quickAsk(
      id,
      args.host,
      args.text,
      args.fresh,
      privateChats(),
      notePaths,
      filePaths,
      args.resume ?? null,
      JSON.stringify(modelPrefs(args.host)),
    )
    .catch((error: unknown) => {
      if (finished) return;
      end();
      const text = String(error);
      settle.reject(STILL_OPENING.test(text) ? new QuickAskError(text, null, args.host) : error);
    });
  return settled;
}

/** Test seam: forget what the stores read, so they read storage again. */
export function resetStoresForTest(): void {
  hostStore.reset();
  signInStore.reset();
}
