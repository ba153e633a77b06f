// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "./testing/fakeBridge";

vi.mock("../app/bridge", async () => await import("./testing/fakeBridge"));

import {
  ask,
  asHost,
  checkSignIn,
  cleanAnswer,
  initialSignIns,
  isUsageLimit,
  QuickAskError,
  quickErrorMessage,
  resetStoresForTest,
  setSignIn,
  signIns,
} from "./runner";

const flush = () => new Promise((r) => setTimeout(r, 0));

async function started(): Promise<number> {
  for (let i = 0; i < 20 && bridge.callsOf("quick_ask").length === 0; i++) await flush();
  return bridge.callsOf("quick_ask").at(-1)!.id as number;
}

beforeEach(() => {
  localStorage.clear();
  bridge.resetBridge();
  resetStoresForTest();
});
afterEach(() => vi.useRealTimers());

describe("the runner", () => {
  it("refuses only-unsaved note paths before invoking anything", async () => {
    const result = ask({ host: "claude", text: "q", fresh: true, notePaths: [" ", "Untitled.note", "/x/a.txt"] });
    await expect(result).rejects.toThrow("This note isn't saved yet, so it can't be attached.");
    expect(bridge.calls).toEqual([]);
  });

  it("streams cleaned partial answers and settles on its own done event", async () => {
    const texts: string[] = [];
    const result = ask({ host: "gemini", text: "q", fresh: false, resume: "https://x", onText: (t) => texts.push(t) });
    const id = await started();
    const sent = bridge.callsOf("quick_ask")[0];
    expect(sent).toMatchObject({ host: "gemini", fresh: false, private: true, resume: "https://x", prefs: "{}" });
    bridge.emit("quick", { id: id + 1, text: "other run", done: true, error: null, url: null, thinking: null });
    bridge.emit("quick", { id, text: "Answer\n5 minutes ago", done: false, error: null, url: null, thinking: null });
    bridge.emit("quick", { id, text: "Answer", done: true, error: null, url: "https://u", thinking: null });
    expect(await result).toEqual({ text: "Answer", url: "https://u", thinking: null });
    expect(texts).toEqual(["Answer", "Answer"]);
    expect(signIns().gemini).toBe("in");
    expect(bridge.listenerCount("quick")).toBe(0);
  });

  it("turns a short limit notice into a limit error, but not a long answer", async () => {
    const notice = "You've reached your message limit. It resets at 5 PM, come back then.".slice(0, 60);
    const short = ask({ host: "claude", text: "q", fresh: true });
    let id = await started();
    bridge.emit("quick", { id, text: notice, done: true, error: null, url: null, thinking: null });
    const error = (await short.catch((e: unknown) => e)) as QuickAskError;
    expect(error.limit).toBe(true);
    expect(error.message).toBe(`Claude says: “${notice.trim()}”`);

    const long = notice + " " + "x".repeat(400 - notice.length - 1);
    expect(long.length).toBe(400);
    const ok = ask({ host: "claude", text: "q", fresh: true });
    await flush();
    id = bridge.callsOf("quick_ask").at(-1)!.id as number;
    bridge.emit("quick", { id, text: long, done: true, error: null, url: null, thinking: null });
    expect((await ok).text).toBe(long);
  });

  it("marks the host signed out on a sign-in error and words it", async () => {
    setSignIn("claude", "in");
    const result = ask({ host: "claude", text: "q", fresh: true });
    const id = await started();
    bridge.emit("quick", { id, text: "", done: true, error: "signin", url: "https://claude.test/x", thinking: null });
    const error = (await result.catch((e: unknown) => e)) as QuickAskError;
    expect(error.message).toBe(
      "Sign in to Claude once in the Ask pane (Study → Ask in pane, or Ctrl+J then A); quick questions use the same login.",
    );
    expect(error.url).toBe("https://claude.test/x");
    expect(signIns().claude).toBe("out");
  });

  it("words a webview still being made, and passes other failures on", async () => {
    bridge.answer("quick_ask", () => {
      throw "a webview with label quick-claude already exists";
    });
    await expect(ask({ host: "claude", text: "q", fresh: true })).rejects.toThrow(
      "Claude is still opening. Close this card and try again in a moment.",
    );
    bridge.answer("quick_ask", () => {
      throw "disk full";
    });
    await expect(ask({ host: "claude", text: "q", fresh: true })).rejects.toBe("disk full");
  });

  it("calls quick_stop when aborted", async () => {
    const stop = new AbortController();
    void ask({ host: "claude", text: "q", fresh: true, signal: stop.signal });
    await started();
    stop.abort();
    await flush();
    expect(bridge.callsOf("quick_stop")).toHaveLength(1);
  });
});

describe("messages and cleaning", () => {
  it.each([
    [
      "pageerror:Verify you are human",
      "Claude asked for a security check. Open the Ask panel to finish it, then ask again.",
    ],
    ["pageerror:Oops", 'Claude showed an error: "Oops". Open the Ask panel to retry there.'],
    ["nobox", "Claude's page didn't show a message box. Open the Ask panel to see why."],
    ["something odd", "something odd"],
  ])("%s", (code, message) => expect(quickErrorMessage(code, "claude")).toBe(message));

  it.each([
    ["Answer\n5 minutes ago", "Answer"],
    ["Answer\n\nJust now", "Answer"],
    ["Answer\nClaude is thinking…", "Answer"],
    ["Answer\n3 hrs ago", "Answer"],
    ["Thinking about it twice", "Thinking about it twice"],
  ])("cleans %j", (raw, clean) => expect(cleanAnswer(raw)).toBe(clean));

  it("knows a usage-limit notice", () => {
    expect(isUsageLimit("You have hit the daily messages cap.")).toBe(true);
    expect(isUsageLimit("Limit reached")).toBe(true);
    expect(isUsageLimit("The limit of sin x / x is 1.")).toBe(false);
  });
});

describe("stores", () => {
  it("reads stored sign-ins younger than 14 days only", () => {
    const day = 86_400_000;
    const now = 100 * day;
    expect(
      initialSignIns({ claude: { s: "in", at: now - 15 * day }, gemini: { s: "out", at: now - day } }, now),
    ).toEqual({ claude: "unknown", chatgpt: "unknown", gemini: "out" });
    expect(initialSignIns("garbage", now).claude).toBe("unknown");
  });

  it("reads any other host value as claude", () => {
    expect(asHost("Gemini")).toBe("claude");
    expect(asHost("gemini")).toBe("gemini");
    expect(asHost(null)).toBe("claude");
  });

  it("leaves a failed check of a checking host unknown and still releases", async () => {
    setSignIn("chatgpt", "checking");
    bridge.answer("chat_status", () => {
      throw "The chat page did not answer.";
    });
    await checkSignIn("chatgpt");
    expect(signIns().chatgpt).toBe("unknown");
    expect(bridge.callsOf("quick_release")).toHaveLength(1);
    bridge.answer("chat_status", () => "out");
    await checkSignIn("chatgpt");
    expect(signIns().chatgpt).toBe("out");
    expect(JSON.parse(localStorage.getItem("tn.chat.signin")!).chatgpt.s).toBe("out");
  });
});
