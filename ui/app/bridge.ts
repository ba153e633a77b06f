// The one place that knows how the front end reaches the desktop host.
// A command goes out as a script message; the host answers once with a JSON
// text {"ok": value} or {"err": text}. Events come in through
// window.__TESSARINE__.emit(name, payloadJson), which the host evaluates.

type Listener = (payload: unknown) => void;

interface HostMessage {
  cmd: string;
  args?: Record<string, unknown>;
  bytesB64?: string;
  headers?: Record<string, string>;
}

interface HostChannel {
  postMessage(message: HostMessage): Promise<unknown>;
}

interface EventHub {
  /** Answers how many listeners heard the event: the host learns that the page is alive and listening. */
  emit(name: string, payloadJson: string): number;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, HostChannel | undefined> };
    __TESSARINE__?: EventHub;
  }
}

export const HOST_HANDLER = "tessarine";
export const BACKEND_MISSING = "The Tessarine backend is not available.";

const listeners = new Map<string, Set<Listener>>();

function hub(): EventHub {
  return {
    emit(name, payloadJson) {
      const set = listeners.get(name);
      if (!set) return 0;
      let payload: unknown;
      try {
        payload = JSON.parse(payloadJson);
      } catch {
        return 0;
      }
      const handlers = [...set];
      for (const handler of handlers) {
        try {
          handler(payload);
        } catch (error) {
          // One listener's fault must not keep the others (or the host's
          // count of listeners) from hearing the event; it still surfaces.
          queueMicrotask(() => {
            throw error;
          });
        }
      }
      return handlers.length;
    },
  };
}

if (typeof window !== "undefined" && !window.__TESSARINE__) {
  window.__TESSARINE__ = hub();
}

function channel(): HostChannel | undefined {
  if (typeof window === "undefined") return undefined;
  return window.webkit?.messageHandlers?.[HOST_HANDLER];
}

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

export function decodeAnswer<T>(reply: unknown): T {
  if (typeof reply !== "string") throw BACKEND_MISSING;
  const answer = JSON.parse(reply) as { ok?: unknown; err?: unknown };
  if ("err" in answer) throw typeof answer.err === "string" ? answer.err : String(answer.err);
  return answer.ok as T;
}

/// Calls a backend command. Fails with the command's plain error text.
/// A raw-bytes body (`media_put`) may carry request headers, such as "x-ext".
export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> | Uint8Array = {},
  options: { headers?: Record<string, string> } = {},
): Promise<T> {
  const host = channel();
  if (!host) throw BACKEND_MISSING;
  const message: HostMessage = args instanceof Uint8Array ? { cmd, bytesB64: toBase64(args) } : { cmd, args };
  if (options.headers) message.headers = options.headers;
  const reply = await host.postMessage(message);
  return decodeAnswer<T>(reply);
}

/// Subscribes to a backend event; resolves with the function that ends the
/// subscription.
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const wrapped: Listener = (payload) => handler(payload as T);
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(wrapped);
  return () => {
    listeners.get(event)?.delete(wrapped);
  };
}

/// Test seam: delivers an event as the host would.
export function emitForTest(name: string, payload: unknown): void {
  hub().emit(name, JSON.stringify(payload));
}
