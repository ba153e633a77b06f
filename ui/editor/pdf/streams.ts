// pdf.js reads text content with `for await` over a ReadableStream; the
// webview (WebKitGTK 2.50) has no async iteration of streams, so reading a
// page's text failed. This adds it where it is missing.

type Iterable = { [Symbol.asyncIterator]?: unknown; values?: unknown };

export function ensureStreamIteration(
  proto: (Iterable & { getReader(): ReadableStreamDefaultReader<unknown> }) | undefined = globalThis.ReadableStream
    ?.prototype as never,
): void {
  if (!proto || typeof proto[Symbol.asyncIterator] === "function") return;
  async function* values(this: ReadableStream<unknown>) {
    const reader = this.getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) return;
        yield value;
      }
    } finally {
      reader.releaseLock();
    }
  }
  Object.defineProperty(proto, Symbol.asyncIterator, { value: values, writable: true, configurable: true });
  if (typeof proto.values !== "function")
    Object.defineProperty(proto, "values", { value: values, writable: true, configurable: true });
}
