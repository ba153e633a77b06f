// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { onWindowEvent, sendWindowEvent } from "../windowEvents";
import { showPdfWhenShown, SHOW_PDF_WAIT_MS } from "./showPdf";

const HIT = "/n/Bio/cell.note";

describe("a search hit's PDF", () => {
  let asked: string[];
  let found: boolean;
  let stopListening: () => void;

  beforeEach(() => {
    vi.useFakeTimers();
    asked = [];
    found = false;
    stopListening = onWindowEvent("tn:show-pdf", ({ key, done }) => {
      asked.push(key);
      done?.(found);
    });
  });
  afterEach(() => {
    stopListening();
    vi.useRealTimers();
  });

  it("is asked for at once when the hit's note is already shown", () => {
    found = true;
    showPdfWhenShown("k1", HIT, HIT);
    expect(asked).toEqual(["k1"]);
    sendWindowEvent("tn:note-shown", { path: HIT });
    expect(asked).toEqual(["k1"]);
  });

  it("waits for the hit's note, not another one, and stops once found", () => {
    showPdfWhenShown("k1", HIT, "/n/Bio/other.note");
    expect(asked).toEqual([]);
    sendWindowEvent("tn:note-shown", { path: "/n/Bio/other.note" });
    expect(asked).toEqual([]);
    sendWindowEvent("tn:note-shown", { path: HIT });
    expect(asked).toEqual(["k1"]);
    found = true;
    sendWindowEvent("tn:note-shown", { path: HIT });
    sendWindowEvent("tn:note-shown", { path: HIT });
    expect(asked).toEqual(["k1", "k1"]);
  });

  it("gives up when the wait is over or when told to", () => {
    showPdfWhenShown("k1", HIT, null);
    vi.advanceTimersByTime(SHOW_PDF_WAIT_MS);
    sendWindowEvent("tn:note-shown", { path: HIT });
    const stop = showPdfWhenShown("k2", HIT, null);
    stop();
    sendWindowEvent("tn:note-shown", { path: HIT });
    expect(asked).toEqual([]);
  });
});
