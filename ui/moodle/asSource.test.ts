// @vitest-environment jsdom
// Sending a Moodle file to the Gemini notebook, followed in the activity list.

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import { invoke } from "../app/bridge";
import { activityList } from "../app/activity/activityList";
import { NO_NOTEBOOK, sendAsSource } from "./asSource";

const invokeMock = vi.mocked(invoke);
const file = { key: "media/0123456789abcdef.pdf", mime: "application/pdf", size: 10, name: "Lecture 3.pdf" };
const entry = () => activityList.list().find((e) => e.id === "gnb-source");

beforeEach(() => {
  invokeMock.mockReset();
  activityList.removeActivity("gnb-source");
});

afterEach(() => vi.useRealTimers());

describe("As source", () => {
  it("waits for an open notebook, then uploads the file once", async () => {
    let polls = 0;
    invokeMock.mockImplementation(async (command: string) => {
      if (command === "gnb_state") return ++polls < 3 ? { open: false } : { open: true, id: "nb1" };
      if (command === "gnb_add_media") return { uploaded: 1, replaced: 0, skipped: 0, cancelled: false };
      return null;
    });
    vi.useFakeTimers();
    const done = sendAsSource(file);
    expect(entry()).toMatchObject({ title: "Gemini Notebook · Lecture 3.pdf", detail: "Opening the notebook" });
    await vi.advanceTimersByTimeAsync(2000);
    await done;
    expect(invokeMock.mock.calls.filter(([c]) => c === "gnb_add_media")).toEqual([
      ["gnb_add_media", { items: [{ key: file.key, name: file.name }] }],
    ]);
    expect(entry()).toMatchObject({ state: "done", detail: "Added as a source" });
  });

  it("gives up after 30 s without an open notebook", async () => {
    invokeMock.mockImplementation(async () => ({ open: false }));
    let clock = 0;
    vi.useFakeTimers();
    const done = sendAsSource(file, () => clock);
    for (let i = 0; i < 50 && entry()?.state === "running"; i++) {
      clock += 700;
      await vi.advanceTimersByTimeAsync(700);
    }
    await done;
    expect(entry()).toMatchObject({ state: "error", detail: NO_NOTEBOOK });
  });

  it("shows the command's own error, such as one that is not available", async () => {
    const text = "The command gnb_state is not available in this version of Tessarine yet.";
    invokeMock.mockImplementation(async () => Promise.reject(text));
    await sendAsSource(file);
    expect(entry()).toMatchObject({ state: "error", detail: text });
  });
});
