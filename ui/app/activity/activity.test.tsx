// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { vi } from "vitest";
import { setCoverSender } from "../dialogs/coverNativeViews";
import { render } from "../testing/render";
import { ActivityIndicator } from "./ActivityIndicator";
import { createActivityList, DONE_KEPT_MS } from "./activityList";
import { feedPdfIndex, feedRenderDownload } from "./feeds";
import { indicatorView } from "./indicatorView";

beforeEach(() => {
  vi.useFakeTimers();
  setCoverSender(() => Promise.resolve());
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the activity list", () => {
  it("reads the PDF index with no total as 0 / 0 with a spinning ring", () => {
    const list = createActivityList();
    feedPdfIndex(list, { state: "running", done: 0, total: 0 });
    const [entry] = list.list();
    expect(entry).toMatchObject({
      id: "pdf-index",
      detail: "0 / 0",
      kind: "sync",
      title: "Reading lecture PDFs for search",
    });
    expect(entry.progress).toBeUndefined();
    vi.advanceTimersByTime(600);
    expect(indicatorView(list.list(), Date.now(), false)).toMatchObject({
      shown: true,
      ring: { kind: "spin" },
      state: "running",
    });
    feedPdfIndex(list, { state: "done", done: 3, total: 3 });
    expect(list.list()).toEqual([]);
  });

  it("shows one entry's progress as an arc of at least 4", () => {
    const list = createActivityList();
    feedRenderDownload(list, { state: "running", percent: 1 });
    vi.advanceTimersByTime(700);
    expect(indicatorView(list.list(), Date.now(), false).ring).toEqual({ kind: "arc", value: 4 });
    feedRenderDownload(list, { state: "running", percent: 50 });
    expect(list.list()[0]).toMatchObject({ detail: "50%", progress: 0.5 });
    expect(indicatorView(list.list(), Date.now(), false)).toMatchObject({ percent: 50, mark: null });
    feedRenderDownload(list, { state: "error", percent: 50 });
    expect(list.list()[0]).toMatchObject({
      state: "error",
      unseen: true,
      detail: "Download failed. PDFs use this computer's browser meanwhile.",
    });
    expect(indicatorView(list.list(), Date.now(), false)).toMatchObject({
      shown: true,
      state: "error",
      label: "Something didn't finish",
    });
  });

  it("keeps a finished entry 10 minutes unless it was started again", () => {
    const list = createActivityList();
    list.startActivity("x", { kind: "export", title: "Export" });
    vi.advanceTimersByTime(5000);
    list.finishActivity("x");
    expect(list.list()[0]).toMatchObject({ state: "done", unseen: true });
    vi.advanceTimersByTime(DONE_KEPT_MS - 1000);
    list.startActivity("x", { kind: "export", title: "Export" });
    list.finishActivity("x");
    vi.advanceTimersByTime(1000);
    expect(list.hasActivity("x")).toBe(true);
    vi.advanceTimersByTime(DONE_KEPT_MS);
    expect(list.hasActivity("x")).toBe(false);
  });

  it("lets a finished AI entry go unnoticed, except the podcast", () => {
    const list = createActivityList();
    for (const id of ["ask", "podcast"]) {
      list.startActivity(id, { kind: "ai", title: id });
    }
    vi.advanceTimersByTime(5000);
    list.finishActivity("ask");
    expect(indicatorView(list.list(), Date.now(), false).shown).toBe(true);
    list.finishActivity("podcast");
    expect(indicatorView(list.list(), Date.now(), false)).toMatchObject({ shown: true, state: "done" });
    list.removeActivity("podcast");
    expect(indicatorView(list.list(), Date.now(), false).shown).toBe(false);
  });

  it("never shows the indicator for a job done within 600 ms", () => {
    const list = createActivityList();
    const view = render(<ActivityIndicator list={list} />);
    act(() => list.startActivity("quick", { kind: "export", title: "Quick" }));
    act(() => void vi.advanceTimersByTime(599));
    expect(view.container.querySelector(".activity-btn")).toBeNull();
    act(() => list.finishActivity("quick"));
    act(() => void vi.advanceTimersByTime(5000));
    expect(view.container.querySelector(".activity-btn")).toBeNull();

    act(() => list.startActivity("slow", { kind: "export", title: "Slow" }));
    act(() => void vi.advanceTimersByTime(610));
    const button = view.container.querySelector(".activity-btn");
    expect(button?.getAttribute("data-state")).toBe("running");
    expect(button?.getAttribute("title")).toBe("1 running: Slow");
    view.unmount();
  });

  it("turns the ring only while something runs, and marks how it ended", () => {
    const cases: { end: (list: ReturnType<typeof createActivityList>) => void; state: string; mark: string | null }[] =
      [
        { end: (l) => l.finishActivity("x"), state: "done", mark: "done" },
        { end: (l) => l.finishActivity("x", { detail: "Cancelled" }), state: "done", mark: "done" },
        { end: (l) => l.failActivity("x", "Couldn't write the file."), state: "error", mark: "error" },
        { end: (l) => l.warnActivity("x", "Two pages were skipped."), state: "warn", mark: "warn" },
      ];
    for (const c of cases) {
      const list = createActivityList();
      list.startActivity("x", { kind: "export", title: "Export" });
      vi.advanceTimersByTime(5000);
      expect(indicatorView(list.list(), Date.now(), false)).toMatchObject({ ring: { kind: "spin" }, mark: null });
      c.end(list);
      expect(indicatorView(list.list(), Date.now(), false)).toMatchObject({
        shown: true,
        state: c.state,
        ring: { kind: "still" },
        percent: null,
        mark: c.mark,
      });
      // Seen, with the pop-up open: still, and no mark.
      list.markActivitiesSeen();
      expect(indicatorView(list.list(), Date.now(), true)).toMatchObject({ ring: { kind: "still" }, mark: null });
    }
  });

  it("draws a still ring with the mark once the work ends, and the percentage while it reports one", () => {
    const list = createActivityList();
    const view = render(<ActivityIndicator list={list} />);
    act(() => list.startActivity("x", { kind: "export", title: "Export" }));
    act(() => void vi.advanceTimersByTime(700));
    const ring = () => view.container.querySelector(".activity-ring");
    expect(ring()?.classList.contains("spin")).toBe(true);
    expect(view.container.querySelector(".activity-percent")).toBeNull();
    act(() => list.updateActivity("x", { progress: 0.375 }));
    expect(view.container.querySelector(".activity-percent")?.textContent).toBe("38%");
    expect(ring()?.classList.contains("spin")).toBe(false);
    act(() => void vi.advanceTimersByTime(5000));
    act(() => list.finishActivity("x"));
    expect(ring()?.classList.contains("spin")).toBe(false);
    expect(ring()?.getAttribute("data-ring")).toBe("still");
    expect(view.container.querySelector(".activity-mark")?.getAttribute("data-mark")).toBe("done");
    expect(view.container.querySelector(".activity-percent")).toBeNull();
    view.unmount();
  });
});
