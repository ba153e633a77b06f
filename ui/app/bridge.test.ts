import { afterEach, describe, expect, it, vi } from "vitest";

// The bridge reads window.webkit when a call is made, so a stand-in host can
// be put in place per test.
function installHost(reply: (message: unknown) => unknown) {
  const sent: unknown[] = [];
  vi.stubGlobal("window", {
    webkit: { messageHandlers: { tessarine: { postMessage: async (m: unknown) => (sent.push(m), reply(m)) } } },
  });
  return sent;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe("bridge", () => {
  it("sends keyed arguments and answers the value", async () => {
    const sent = installHost(() => JSON.stringify({ ok: { path: "/n/a.note" } }));
    const { invoke } = await import("./bridge");
    await expect(invoke("take_pending_open")).resolves.toEqual({ path: "/n/a.note" });
    expect(sent).toEqual([{ cmd: "take_pending_open", args: {} }]);
  });

  it("fails with the command's plain error text", async () => {
    installHost(() => JSON.stringify({ err: "Command x not found" }));
    const { invoke } = await import("./bridge");
    await expect(invoke("x")).rejects.toBe("Command x not found");
  });

  it("sends bytes as Base64 with their headers", async () => {
    const sent = installHost(() => JSON.stringify({ ok: null }));
    const { invoke } = await import("./bridge");
    await invoke("media_put", new Uint8Array([0, 1, 2, 255]), { headers: { "x-ext": "png" } });
    expect(sent).toEqual([{ cmd: "media_put", bytesB64: "AAEC/w==", headers: { "x-ext": "png" } }]);
  });

  it("delivers events to listeners until they unsubscribe", async () => {
    installHost(() => JSON.stringify({ ok: null }));
    const { listen, emitForTest } = await import("./bridge");
    const heard: unknown[] = [];
    const stop = await listen("pdf-index", (p) => heard.push(p));
    emitForTest("pdf-index", { done: 1, total: 2 });
    stop();
    emitForTest("pdf-index", { done: 2, total: 2 });
    expect(heard).toEqual([{ done: 1, total: 2 }]);
  });

  it("tells the host how many listeners heard an event, past one that fails", async () => {
    installHost(() => JSON.stringify({ ok: null }));
    const { listen } = await import("./bridge");
    const hub = (window as unknown as { __TESSARINE__: { emit(n: string, p: string): number } }).__TESSARINE__;
    expect(hub.emit("window-close-requested", "null")).toBe(0);
    const heard: unknown[] = [];
    const failures: unknown[] = [];
    vi.stubGlobal("queueMicrotask", (task: () => void) => {
      try {
        task();
      } catch (error) {
        failures.push(error);
      }
    });
    await listen("window-close-requested", () => {
      throw new Error("listener fault");
    });
    await listen("window-close-requested", (p) => heard.push(p));
    expect(hub.emit("window-close-requested", "null")).toBe(2);
    expect(heard).toEqual([null]);
    expect(failures).toEqual([new Error("listener fault")]);
  });

  it("says so when there is no backend", async () => {
    vi.stubGlobal("window", {});
    const { invoke, BACKEND_MISSING } = await import("./bridge");
    await expect(invoke("is_force_quit")).rejects.toBe(BACKEND_MISSING);
  });
});
