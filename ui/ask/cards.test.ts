// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "./testing/fakeBridge";

vi.mock("../app/bridge", async () => await import("./testing/fakeBridge"));

import { activityList } from "../app/activity/activityList";
import { CardController } from "./cardController";
import { addToHistory, createAskQueue, handOver, restoreRecord, type HistoryEntry } from "./cardLogic";
import { resetStoresForTest } from "./runner";

const flush = async (n = 5) => {
  for (let i = 0; i < n; i++) await new Promise((r) => setTimeout(r, 0));
};

/** The quick_ask calls so far, and a way to finish one with an answer. */
function quickRuns() {
  return bridge.callsOf("quick_ask");
}
function finish(index: number, text: string, url: string | null = null) {
  const id = quickRuns()[index].id;
  bridge.emit("quick", { id, text, done: true, error: null, url, thinking: null });
}

const seed = (id: string, question = "Q" + id) => ({ id, question, selection: "" });

beforeEach(() => {
  localStorage.clear();
  bridge.resetBridge();
  resetStoresForTest();
});

describe("cards asking through one queue", () => {
  it("keeps the second card waiting until the first has its answer", async () => {
    const queue = createAskQueue();
    const a = new CardController(seed("a"), "claude", queue);
    const b = new CardController(seed("b"), "claude", queue);
    a.askFirst();
    b.askFirst();
    await flush();
    expect(quickRuns()).toHaveLength(1);
    expect(b.state.queued).toBe(true);
    expect(activityList.list().find((e) => e.id === "card-a")?.state).toBe("running");
    finish(0, "A1");
    await flush();
    expect(a.state.turns.map((t) => t.text)).toEqual(["Qa", "A1"]);
    expect(activityList.list().find((e) => e.id === "card-a")?.state).toBe("done");
    expect(quickRuns()).toHaveLength(2);
    expect(quickRuns()[1].text).toMatch(/^Qb\n\nAnswer briefly by default/);
    finish(1, "B1");
    await flush();
    expect(b.state.busy).toBe(false);
  });

  it("sends a follow-up fresh with the conversation when another card used its host", async () => {
    const queue = createAskQueue();
    const a = new CardController(seed("a"), "claude", queue);
    const b = new CardController(seed("b"), "claude", queue);
    a.askFirst();
    await flush();
    finish(0, "A1");
    await flush();
    b.askFirst();
    await flush();
    finish(1, "B1");
    await flush();
    a.followUp("more?", []);
    await flush();
    const sent = quickRuns()[2];
    expect(sent.fresh).toBe(true);
    expect(sent.resume).toBeNull();
    expect(sent.text).toMatch(/^Our conversation so far:\n"""\nI asked:\nQa\n\nYou answered:\nA1\n"""\n\nmore\?/);
  });

  it("continues its own chat when nobody else asked its host", async () => {
    const a = new CardController(seed("a"), "claude", createAskQueue());
    a.askFirst();
    await flush();
    finish(0, "A1", "https://claude.ai/chat/1");
    await flush();
    a.followUp("more?", []);
    await flush();
    expect(quickRuns()[1]).toMatchObject({ fresh: false, resume: "https://claude.ai/chat/1", text: "more?" });
  });

  it("after a switch to Gemini sends nothing until asked, then carries the earlier conversation", async () => {
    const a = new CardController(seed("a"), "claude", createAskQueue());
    a.askFirst();
    await flush();
    finish(0, "A1");
    await flush();
    a.switchHost("gemini");
    expect(a.state.notSent).toBe(true);
    expect(localStorage.getItem("tn.ask.host")).toBe("gemini");
    await flush();
    expect(quickRuns()).toHaveLength(1);
    a.followUp("and now?", []);
    await flush();
    expect(quickRuns()[1].host).toBe("gemini");
    expect(quickRuns()[1].text).toContain("Our earlier conversation, with another assistant:");
  });

  it("gives up a queued turn on stop and keeps the question without an answer", async () => {
    const queue = createAskQueue();
    const a = new CardController(seed("a"), "claude", queue);
    const b = new CardController(seed("b"), "claude", queue);
    a.askFirst();
    b.askFirst();
    await flush();
    b.stop();
    await flush();
    expect(b.state.busy).toBe(false);
    expect(b.state.turns.map((t) => t.text)).toEqual(["Qb"]);
    finish(0, "A1");
    await flush();
    expect(quickRuns()).toHaveLength(1);
  });

  it("enters the history only with a user turn", async () => {
    const custom = new CardController({ ...seed("c"), custom: true }, "claude", createAskQueue());
    custom.close();
    const { quickHistory } = await import("./cardLogic");
    expect(quickHistory().some((e) => e.id === "c")).toBe(false);
    expect(bridge.callsOf("quick_release")).toHaveLength(1);
  });
});

describe("the quick-question history", () => {
  const entry = (id: string, question: string): HistoryEntry => ({
    id,
    question,
    selection: "",
    host: "claude",
    turns: [{ role: "user", text: question }],
    url: null,
    at: 0,
  });
  it("drops the same conversation and keeps forty", () => {
    let list: HistoryEntry[] = [];
    for (let i = 0; i < 45; i++) list = addToHistory(list, entry(String(i), "q" + i));
    expect(list).toHaveLength(40);
    expect(list[0].id).toBe("44");
    list = addToHistory(list, entry("x", "q44"));
    expect(list.map((e) => e.id).slice(0, 2)).toEqual(["x", "43"]);
  });
});

describe("hand-over and restoring", () => {
  it("hands over the chat address, or the conversation", () => {
    const s = seed("a");
    expect(handOver(s, [{ role: "user", text: "Qa" }], "https://claude.ai/chat/1").question).toBe("Qa");
    const both = handOver(
      s,
      [
        { role: "user", text: "Qa" },
        { role: "model", text: "A" },
      ],
      null,
    );
    expect(both.question).toBe("I asked:\nQa\n\nYou answered:\nA\n\n");
    expect(both.title).toBe("Continue in the Ask panel (a new chat that starts with this conversation)");
  });

  it("asks ChatGPT for an unknown host and drops an address of another site", async () => {
    const stage = vi.fn(async () => "/cache/chat/analyze-1.png");
    const seedX = await restoreRecord({ id: 1, host: "x", turns: [], url: "https://chatgpt.com/c/1" }, stage);
    expect(seedX?.prior).toEqual({ host: "chatgpt", turns: [], url: "https://chatgpt.com/c/1" });
    const elsewhere = await restoreRecord(
      {
        id: 2,
        host: "claude",
        url: "https://elsewhere.test/c/1",
        imagePreview: "data:image/png;base64,AAAA",
        turns: [{ role: "user", text: "q", images: ["data:image/png;base64,BBBB"], imagePaths: ["/etc/passwd"] }],
      },
      stage,
    );
    expect(elsewhere?.prior?.url).toBeNull();
    expect(elsewhere?.prior?.turns[0].imagePaths).toEqual(["/cache/chat/analyze-1.png"]);
    expect(stage.mock.calls.map((c) => (c as unknown[])[0])).toEqual(["BBBB", "AAAA"]);
    expect(elsewhere?.imagePath).toBe("/cache/chat/analyze-1.png");
  });

  it("sends a restored card's follow-up without resume when its address was dropped", async () => {
    const restored = await restoreRecord(
      {
        id: 3,
        host: "claude",
        url: "https://elsewhere.test/c/1",
        turns: [
          { role: "user", text: "q" },
          { role: "model", text: "a" },
        ],
      },
      async () => "",
    );
    const card = new CardController(restored!, "claude", createAskQueue());
    card.askFirst();
    await flush();
    expect(quickRuns()).toHaveLength(0);
    card.followUp("next", []);
    await flush();
    expect(quickRuns()[0]).toMatchObject({ fresh: true, resume: null });
    expect(quickRuns()[0].text).toMatch(/^Our conversation so far:/);
  });
});
