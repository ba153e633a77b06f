// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import { invoke } from "../app/bridge";
import { buttonByText, click, render } from "../app/testing/render";
import { FeedbackCorner } from "./FeedbackCorner";

const invokeMock = vi.mocked(invoke);

interface Backend {
  calls: [string, Record<string, unknown>][];
  /** Resolves the waiting `feedback_details`, when one waits. */
  details?: (text: string) => void;
}

function backend(answers: Partial<Record<string, unknown>> = {}, failing: string[] = []): Backend {
  const state: Backend = { calls: [] };
  invokeMock.mockImplementation(async (cmd: string, args?: unknown) => {
    state.calls.push([cmd, (args ?? {}) as Record<string, unknown>]);
    if (failing.includes(cmd)) throw "https://feedback.invalid/v1/feedback: status code 500";
    if (cmd === "feedback_details")
      return new Promise((resolve) => (state.details = resolve as (t: string) => void)) as never;
    return (cmd in answers ? answers[cmd] : null) as never;
  });
  return state;
}

const count = (b: Backend, cmd: string) => b.calls.filter(([c]) => c === cmd).length;

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function type(box: HTMLTextAreaElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(box, value);
    box.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function submit(button: HTMLButtonElement) {
  await act(async () => {
    button.click();
    await vi.advanceTimersByTimeAsync(0);
  });
}

describe("the feedback corner", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    invokeMock.mockReset();
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = "";
  });

  it("polls on mount, every 8 s and on focus, never while a poll still waits", async () => {
    let release: (() => void) | undefined;
    const b = backend();
    invokeMock.mockImplementation(async (cmd: string) => {
      b.calls.push([cmd, {}]);
      // The third poll hangs until released.
      if (count(b, "feedback_list") === 3) await new Promise<void>((resolve) => (release = resolve));
      return { threads: [] } as never;
    });
    const view = render(<FeedbackCorner showButton onToast={() => undefined} />);
    await settle();
    expect(count(b, "feedback_list")).toBe(1);
    await settle(8000);
    expect(count(b, "feedback_list")).toBe(2);
    act(() => {
      window.dispatchEvent(new Event("focus"));
    });
    await settle();
    expect(count(b, "feedback_list")).toBe(3);
    await settle(8000);
    expect(count(b, "feedback_list")).toBe(3);
    release?.();
    await settle(8000);
    expect(count(b, "feedback_list")).toBe(4);
    view.unmount();
    await settle(16000);
    expect(count(b, "feedback_list")).toBe(4);
  });

  it("sends the text alone when the details have not arrived, and the details once they have", async () => {
    const b = backend({ feedback_list: {} });
    const view = render(<FeedbackCorner showButton onToast={() => undefined} />);
    await settle();
    click(buttonByText(document.body, "Feedback"));
    expect(document.body.textContent).toContain("Nothing sent from this computer yet.");
    const box = document.querySelector<HTMLTextAreaElement>(".feedback-compose textarea")!;
    type(box, "  hello there  ");
    act(() => {
      document.querySelector<HTMLInputElement>(".feedback-compose input[type=checkbox]")!.click();
    });
    expect(document.querySelector(".feedback-details")?.textContent).toBe("Loading…");
    await submit(buttonByText(document.body, "Send"));
    expect(b.calls.filter(([c]) => c === "feedback_send").map(([, a]) => a)).toEqual([{ body: "hello there" }]);
    expect(box.value).toBe("");

    await act(async () => {
      b.details?.("Tessarine 1.3.28");
    });
    type(box, "again");
    await submit(buttonByText(document.body, "Send"));
    expect(b.calls.filter(([c]) => c === "feedback_send").map(([, a]) => a)[1]).toEqual({
      body: "again\n\n---\nTessarine 1.3.28",
    });
    expect(count(b, "feedback_details")).toBe(1);
    view.unmount();
  });

  it("keeps the text and says so when sending fails; a blank text sends nothing", async () => {
    const b = backend({ feedback_list: { threads: [] } }, ["feedback_send"]);
    const view = render(<FeedbackCorner showButton onToast={() => undefined} />);
    await settle();
    click(buttonByText(document.body, "Feedback"));
    const box = document.querySelector<HTMLTextAreaElement>(".feedback-compose textarea")!;
    type(box, "   ");
    await submit(buttonByText(document.body, "Send"));
    expect(count(b, "feedback_send")).toBe(0);
    type(box, "my words");
    await submit(buttonByText(document.body, "Send"));
    expect(document.querySelector(".feedback-error")?.textContent).toBe("Couldn't send that. Try again.");
    expect(box.value).toBe("my words");
    view.unmount();
  });

  it("raises the card for an unseen answered thread only; dismissing marks it seen", async () => {
    const b = backend({
      feedback_list: {
        threads: [
          { id: "t1", body: "first", unseen: false, replies: [{ author: "dev", body: "old answer" }] },
          { id: "t2", body: "second", unseen: true, replies: [] },
          {
            id: "t3",
            body: "third",
            unseen: true,
            replies: [
              { author: "dev", body: "hi" },
              { author: "dev", body: "new answer" },
            ],
          },
        ],
      },
    });
    const view = render(<FeedbackCorner showButton={false} onToast={() => undefined} />);
    await settle();
    expect(() => buttonByText(document.body, "Feedback")).toThrow();
    expect(document.querySelector(".feedback-card-body")?.textContent).toBe("new answer");
    click(document.querySelector("[aria-label=Dismiss]"));
    expect(document.querySelector(".feedback-card")).toBeNull();
    expect(b.calls.filter(([c]) => c === "feedback_seen").map(([, a]) => a)).toEqual([{ threadId: "t3" }]);
    expect(document.querySelector(".modal")).toBeNull();
    view.unmount();
  });

  it("opens a thread from the card, marks it seen and writes back under it", async () => {
    const onCloseThread = vi.fn();
    const b = backend({
      feedback_list: {
        threads: [
          {
            id: "t3",
            body: "question",
            unseen: true,
            replies: [
              { author: "user", body: "more" },
              { author: "dev", body: "answer" },
            ],
          },
        ],
      },
    });
    const view = render(<FeedbackCorner showButton onToast={() => undefined} onCloseThread={onCloseThread} />);
    await settle();
    click(document.querySelector(".feedback-card-body"));
    await settle();
    expect(b.calls.some(([c, a]) => c === "feedback_seen" && a.threadId === "t3")).toBe(true);
    expect(onCloseThread).toHaveBeenCalledTimes(1);
    const thread = document.querySelector(".feedback-thread.open")!;
    expect([...thread.querySelectorAll(".feedback-author")].map((e) => e.textContent)).toEqual(["You", "You", "Reply"]);
    const followUp = thread.querySelector<HTMLTextAreaElement>(".feedback-follow-up textarea")!;
    type(followUp, " thanks ");
    await submit(buttonByText(thread, "Write back"));
    expect(b.calls.filter(([c]) => c === "feedback_reply").map(([, a]) => a)).toEqual([
      { threadId: "t3", body: "thanks" },
    ]);
    expect(followUp.value).toBe("");
    view.unmount();
  });
});
