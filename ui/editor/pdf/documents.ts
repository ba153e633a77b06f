// The shared PDF documents: one loading per media key for as long as the
// front end runs; a failed loading leaves the cache so a later try starts
// afresh. pdf.js is loaded on first use, with its worker from /assets/ and
// eval off (the page's policy allows none).

import type { PDFDocumentProxy } from "pdfjs-dist";
import { mediaUrl } from "../../common/mediaUrl";
import { openSource, RANGE_CHUNK, type Fetcher } from "./fetchPlan";
import { ensureStreamIteration } from "./streams";

const cache = new Map<string, Promise<PDFDocumentProxy>>();

async function pdfjs() {
  ensureStreamIteration();
  const lib = await import("pdfjs-dist");
  if (!lib.GlobalWorkerOptions.workerSrc) {
    lib.GlobalWorkerOptions.workerSrc = new URL("pdfjs-dist/build/pdf.worker.min.mjs", import.meta.url).href;
  }
  return lib;
}

/** What PDF loading has read so far (the benchmark prints it). */
export const pdfFetchStats = { requests: 0, rangeRequests: 0, bytes: 0, detectMs: [] as number[] };

const browserFetch: Fetcher = async (url, init) => {
  const r = await fetch(url, init);
  pdfFetchStats.requests++;
  if (init?.headers?.Range) pdfFetchStats.rangeRequests++;
  return {
    ok: r.ok,
    arrayBuffer: async () => {
      const b = await r.arrayBuffer();
      pdfFetchStats.bytes += b.byteLength;
      return b;
    },
  };
};

async function load(key: string, size: number, mediaBase?: string): Promise<PDFDocumentProxy> {
  const lib = await pdfjs();
  const url = mediaUrl(key, mediaBase);
  const source = await openSource(browserFetch, url, key, size);
  // Beside the page's own bundle: the print page lives under its job's token, not at the root.
  const wasmUrl = new URL(`${import.meta.env.BASE_URL}pdfjs/wasm/`, document.baseURI).href;
  const common = { isEvalSupported: false, wasmUrl };
  if (source.kind === "whole") return lib.getDocument({ ...common, data: source.data }).promise;
  const transport = new lib.PDFDataRangeTransport(source.length, source.initial);
  transport.requestDataRange = (begin: number, end: number) => {
    // A range failing twice is not delivered: pdf.js then fails what waits for it.
    source.range(begin, end).then(
      (chunk) => transport.onDataRange(begin, chunk),
      () => transport.abort(),
    );
  };
  return lib.getDocument({
    ...common,
    range: transport,
    rangeChunkSize: RANGE_CHUNK,
    disableAutoFetch: true,
    disableStream: true,
  }).promise;
}

/** The document of a media key; size 0 (not in the note's media table) fails. */
export function openDocument(key: string, size: number, mediaBase?: string): Promise<PDFDocumentProxy> {
  if (!(size > 0)) return Promise.reject(new Error(`media-missing: ${key}`));
  const cacheKey = `${mediaBase ?? ""}|${key}`;
  let loading = cache.get(cacheKey);
  if (!loading) {
    loading = load(key, size, mediaBase);
    cache.set(cacheKey, loading);
    loading.catch(() => cache.delete(cacheKey));
  }
  return loading;
}
