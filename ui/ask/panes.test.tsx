// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "./testing/fakeBridge";

vi.mock("../app/bridge", async () => await import("./testing/fakeBridge"));

import { setCoverSender } from "../app/dialogs/coverNativeViews";
import { click, render, type Rendered } from "../app/testing/render";
import { sendWindowEvent } from "../app/windowEvents";
import { AskPane } from "./AskPane";
import { attachFailureText, rememberConvo, type Convo } from "./askPaneLogic";
import { createAskQueue } from "./cardLogic";
import { ModelMenu } from "./ModelMenu";
import { edgeScrollStep, normalizeRect, placeBar } from "./overlayGeometry";
import { resetStoresForTest } from "./runner";

const settle = async () => {
  for (let i = 0; i < 6; i++) await act(async () => await new Promise((r) => setTimeout(r, 0)));
};

let shown: Rendered | null = null;
let covers: string[] = [];
beforeEach(() => {
  localStorage.clear();
  bridge.resetBridge();
  resetStoresForTest();
  covers = [];
  setCoverSender(async (on, rect) => void covers.push(on ? (rect ? "on rect" : "on") : "off"));
  vi.stubGlobal("requestAnimationFrame", (fn: FrameRequestCallback) => setTimeout(() => fn(0), 0));
});
afterEach(() => {
  shown?.unmount();
  shown = null;
});

const GROUPS = [
  {
    title: "Model",
    toggle: false,
    options: [
      { label: "Sonnet", selected: true },
      { label: "Opus", selected: false },
    ],
  },
  { title: "Extras", toggle: true, options: [{ label: "Think", selected: false }] },
  {
    title: "Style",
    toggle: false,
    options: [
      { label: "Plain", selected: true },
      { label: "Fancy", selected: false },
    ],
  },
];

const option = (label: string) =>
  [...document.querySelectorAll(".qa-model-menu button")].find(
    (b) => b.querySelector(".menu-label")?.textContent === label,
  )!;

function menu(mayOpen = () => true) {
  shown = render(<ModelMenu host="claude" busy={false} mayOpen={mayOpen} refresh={0} askWidth={0} />);
  return shown.container;
}

describe("the model menu", () => {
  it("does not open while another card asks", async () => {
    const queue = createAskQueue();
    const ticket = queue.enter();
    const box = menu(() => queue.asking() === 0);
    click(box.querySelector(".qa-model-btn"));
    await settle();
    expect(document.querySelector(".qa-model-menu")).toBeNull();
    expect(bridge.callsOf("chat_model")).toEqual([]);
    ticket.leave();
  });

  it("says it couldn't read the choices when the page gives no reason", async () => {
    bridge.answer("chat_model", () => ({ ok: false }));
    click(menu().querySelector(".qa-model-btn"));
    await settle();
    expect(document.querySelector(".qa-model-menu")?.textContent).toContain("Couldn't read the choices.");
    expect(covers).toEqual(["on"]);
  });

  it("keeps the menu open for a switch, closes it for a model, and records only the first model group", async () => {
    bridge.answer("chat_model", (args) =>
      args.action === "list" ? { ok: true, current: "Sonnet", groups: GROUPS } : { ok: true, current: args.label },
    );
    const box = menu();
    click(box.querySelector(".qa-model-btn"));
    await settle();
    click(option("Think"));
    await settle();
    expect(document.querySelector(".qa-model-menu")).not.toBeNull();
    expect(JSON.parse(localStorage.getItem("tn.model.claude")!)).toEqual({ toggles: { Think: true } });

    click(option("Fancy"));
    await settle();
    expect(bridge.callsOf("chat_model").at(-1)).toMatchObject({ action: "set", group: "Style", label: "Fancy" });
    expect(JSON.parse(localStorage.getItem("tn.model.claude")!)).toEqual({ toggles: { Think: true } });

    expect(document.querySelector(".qa-model-menu")).toBeNull();
    click(box.querySelector(".qa-model-btn"));
    await settle();
    click(option("Opus"));
    await settle();
    expect(document.querySelector(".qa-model-menu")).toBeNull();
    expect(JSON.parse(localStorage.getItem("tn.model.claude")!)).toEqual({
      toggles: { Think: true },
      model: "Opus",
      shown: "Opus",
    });
    expect(box.querySelector(".qa-model-btn")?.textContent).toContain("Opus");
    expect(covers).toEqual(["on", "off", "on", "off"]);
  });
});

function pane(flushSave = vi.fn(async () => undefined), opening: { question?: string; send?: boolean } = {}) {
  const request = { id: 1, host: "claude", notePaths: [], question: "", send: false, ...opening };
  shown = render(
    <AskPane
      request={request}
      width={460}
      onWidth={vi.fn()}
      onHost={vi.fn()}
      onClose={vi.fn()}
      flushSave={flushSave}
    />,
  );
  return shown.container;
}

async function sendQuestion(box: HTMLElement, text: string) {
  const input = box.querySelector<HTMLTextAreaElement>(".ask-input")!;
  act(() => {
    const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
    set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
  click(box.querySelector(".ask-send"));
  await settle();
  return input;
}

describe("the Ask pane", () => {
  it("sends a request that asks to be sent once, even when the pane renders again first", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    bridge.answer("assistant_attach", () => ({ files: [], found_box: true, attached: false, sent: true }));
    pane(undefined, { question: "Quiz me", send: true });
    await act(async () => vi.advanceTimersByTime(300));
    act(() => sendWindowEvent("tn:note-shown", { path: "/home/u/Physics/Week 1.note" }));
    await act(async () => vi.advanceTimersByTime(400));
    vi.useRealTimers();
    await settle();
    expect(bridge.callsOf("assistant_attach").map((c) => String(c.text).split("\n")[0])).toEqual(["Quiz me"]);
  });

  it("asks for a sign-in when the page shows no message box", async () => {
    act(() => sendWindowEvent("tn:note-shown", { path: "/home/u/Physics/Week 1.note" }));
    bridge.answer("assistant_attach", () => ({ files: [], found_box: false, attached: false, sent: false }));
    const flush = vi.fn(async () => undefined);
    const box = pane(flush);
    expect(box.querySelector(".ask-attach")?.textContent).toContain("Week 1");
    const input = await sendQuestion(box, "Why?");
    expect(flush).toHaveBeenCalled();
    const sent = bridge.callsOf("assistant_attach")[0];
    expect(sent).toMatchObject({ host: "claude", notePaths: ["/home/u/Physics/Week 1.note"], send: true });
    expect(String(sent.text)).toMatch(/^Why\?\n\nEach note is attached twice/);
    expect(box.querySelector(".ask-status")?.textContent).toBe("Sign in to Claude, then send again.");
    expect(input.value).toBe("Why?");
  });

  it("hides an error that shows the program's insides, and refuses an unsaved note", async () => {
    act(() => sendWindowEvent("tn:note-shown", { path: "/home/u/Physics/Week 1.note" }));
    bridge.answer("assistant_attach", () => {
      throw "Error: open failed at /home/u/x.cpp:12";
    });
    const box = pane();
    await sendQuestion(box, "Why?");
    expect(box.querySelector(".ask-status")?.textContent).toBe("Couldn't prepare this note for the chat.");

    shown?.unmount();
    act(() => sendWindowEvent("tn:note-shown", { path: "Untitled.note" }));
    bridge.resetBridge();
    const second = pane();
    await sendQuestion(second, "Why?");
    expect(second.querySelector(".ask-status")?.textContent).toBe(
      "This note isn't saved yet, so it can't be attached.",
    );
    expect(bridge.callsOf("assistant_attach")).toEqual([]);
  });

  it.each([
    ["Error:  Couldn't read this note.", "Couldn't read this note."],
    ["terminate called after throwing", "Couldn't prepare this note for the chat."],
    ["C:\\Users\\x", "Couldn't prepare this note for the chat."],
    [
      "a.note: This note isn't saved yet, so it can't be attached.",
      "This note isn't saved yet, so it can't be attached.",
    ],
    ["The chat page did not answer.", "The chat page did not answer."],
  ])("words %j", (error, text) => expect(attachFailureText(error)).toBe(text));
});

describe("remembered conversations", () => {
  it("keeps eight per note, newest first, no address twice, only chat addresses", () => {
    let all: Record<string, Convo[]> = {};
    for (let i = 1; i <= 9; i++) all = rememberConvo(all, "/n.note", "claude", `https://claude.ai/chat/${i}`, i);
    expect(all["/n.note"].map((c) => c.at)).toEqual([9, 8, 7, 6, 5, 4, 3, 2]);
    all = rememberConvo(all, "/n.note", "claude", "https://claude.ai/chat/5", 10);
    expect(all["/n.note"].slice(0, 2).map((c) => c.at)).toEqual([10, 9]);
    expect(all["/n.note"]).toHaveLength(8);
    for (const url of ["https://claude.ai/chat/", "http://claude.ai/chat/1", "https://evil.test/chat/1"])
      expect(rememberConvo(all, "/n.note", "claude", url, 11)).toBe(all);
  });
});

describe("the analyze selection", () => {
  it("keeps a 10 × 10 drag at 24 × 24, turned around and inside the window", () => {
    expect(normalizeRect({ x: 100, y: 100, w: 10, h: 10 }, null)).toEqual({ x: 100, y: 100, w: 24, h: 24 });
    expect(normalizeRect({ x: 100, y: 100, w: -50, h: -40 }, null)).toEqual({ x: 50, y: 60, w: 50, h: 40 });
    expect(normalizeRect({ x: 790, y: 5, w: 30, h: 30 }, { w: 800, h: 600 })).toEqual({ x: 770, y: 5, w: 30, h: 30 });
  });

  it("puts the action bar below, else above, else inside", () => {
    const win = { w: 1000, h: 800 };
    expect(placeBar({ x: 100, y: 100, w: 200, h: 100 }, 300, win, null, null)).toEqual({
      x: 50,
      y: 210,
      side: "below",
    });
    expect(placeBar({ x: 100, y: 700, w: 200, h: 90 }, 300, win, null, null).side).toBe("above");
    expect(placeBar({ x: 100, y: 10, w: 200, h: 780 }, 300, win, null, null)).toEqual({
      x: 50,
      y: 740,
      side: "inside",
    });
  });

  const view = { x: 100, y: 100, w: 600, h: 400 };
  it.each([
    ["well inside: no scroll", { x: 400, y: 300 }, 0, 0],
    ["36 pixels from the right side: not yet", { x: 664, y: 300 }, 0, 0],
    ["18 from the bottom: half speed down", { x: 400, y: 482 }, 0, 6],
    ["on the left side: 12 to the left", { x: 100, y: 300 }, -12, 0],
    ["far beyond the top-left corner: 24 each way at the most", { x: 0, y: -300 }, -24, -24],
  ])("scrolls a view near its edge during a drag: %s", (_name, p, dx, dy) => {
    const step = edgeScrollStep(p, view);
    expect([step.dx + 0, step.dy + 0]).toEqual([dx, dy]);
  });
});
