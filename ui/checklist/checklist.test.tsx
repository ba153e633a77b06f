// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import type { Settings } from "../app/api";
import { invoke } from "../app/bridge";
import { buttonByText, click, render } from "../app/testing/render";
import { ChecklistFileControl } from "./ChecklistFileControl";
import { ChecklistWindow } from "./ChecklistWindow";
import { clampPlace, dropIndex, moveBy, parseChecklist, withMarkdownExtension } from "./checklistModel";

const invokeMock = vi.mocked(invoke);

/** Answers `checklist_load` with the given texts in turn and records every save. */
function backend(loads: string[], saveFails = false) {
  const saved: string[] = [];
  invokeMock.mockImplementation(async (cmd: string, args?: unknown) => {
    if (cmd === "checklist_load") return (loads.length > 1 ? loads.shift() : loads[0]) as never;
    if (cmd === "checklist_save") {
      if (saveFails) throw "The checklist file could not be written.";
      saved.push((args as { json: string }).json);
      return null as never;
    }
    throw "unexpected " + cmd;
  });
  return saved;
}

async function flush() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

function type(input: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = input instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function key(target: Element, init: KeyboardEventInit) {
  act(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }));
  });
}

const doc = (items: unknown[]) => JSON.stringify({ version: 1, items });

describe("the checklist window", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    invokeMock.mockReset();
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = "";
  });

  it("shows an empty load as an empty list without a count", async () => {
    backend([""]);
    const view = render(<ChecklistWindow onClose={() => undefined} />);
    await flush();
    expect(view.container.querySelector(".cl-empty")?.textContent).toBe("Nothing here yet.");
    expect(view.container.querySelector(".cl-count")).toBeNull();
    view.unmount();
  });

  it("adds a task with Enter and a note with Shift+Enter, saving both once after 400 ms", async () => {
    const saved = backend([""]);
    const view = render(<ChecklistWindow onClose={() => undefined} />);
    await flush();
    const input = view.container.querySelector<HTMLInputElement>(".cl-add input")!;
    type(input, "  buy paper ");
    key(input, { key: "Enter" });
    type(input, "call tutor");
    key(input, { key: "Enter", shiftKey: true });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(399);
    });
    expect(saved).toHaveLength(0);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(saved).toHaveLength(1);
    const [task, note] = JSON.parse(saved[0]).items;
    expect(saved[0]).toBe(
      JSON.stringify(
        {
          version: 1,
          items: [
            { id: task.id, text: "buy paper", done: false },
            { id: note.id, text: "call tutor", done: false, note: true },
          ],
        },
        null,
        2,
      ),
    );
    expect(task.id).toMatch(/^[0-9a-z]{8}$/);
    expect(view.container.querySelector(".cl-count")?.textContent).toBe("1 to do");
    expect(input.value).toBe("");
    view.unmount();
  });

  it("keeps its list and saves it at once when a settings change loads an empty file", async () => {
    const saved = backend([doc([{ id: "a", text: "read ch. 2", done: false }]), ""]);
    const view = render(<ChecklistWindow onClose={() => undefined} />);
    await flush();
    act(() => {
      window.dispatchEvent(new Event("tessarine-settings-changed"));
    });
    await flush();
    expect(saved).toEqual([
      JSON.stringify({ version: 1, items: [{ id: "a", text: "read ch. 2", done: false }] }, null, 2),
    ]);
    expect([...view.container.querySelectorAll("textarea")].map((t) => t.value)).toEqual(["read ch. 2"]);
    view.unmount();
  });

  it("shows the list of the new file when it has items, dropping a save meant for the old one", async () => {
    const saved = backend([doc([{ id: "a", text: "old", done: false }]), doc([{ id: "b", text: "new", done: true }])]);
    const view = render(<ChecklistWindow onClose={() => undefined} />);
    await flush();
    const check = view.container.querySelector(".cl-check")!;
    click(check);
    act(() => {
      window.dispatchEvent(new Event("tessarine-settings-changed"));
    });
    await flush();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(saved).toHaveLength(0);
    expect([...view.container.querySelectorAll("textarea")].map((t) => t.value)).toEqual(["new"]);
    expect(view.container.querySelector(".cl-count")?.textContent).toBe("All done");
    view.unmount();
  });

  it("warns when a save fails, keeps the item, and saves a pending change when closed", async () => {
    backend([""], true);
    const closed = vi.fn();
    const view = render(<ChecklistWindow onClose={closed} />);
    await flush();
    const input = view.container.querySelector<HTMLInputElement>(".cl-add input")!;
    type(input, "buy paper");
    key(input, { key: "Enter" });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(400);
    });
    expect(view.container.querySelector(".cl-hint")?.textContent).toBe("Couldn't save the checklist.");
    expect(view.container.querySelector("textarea")?.value).toBe("buy paper");

    const saved = backend([""]);
    type(input, "second");
    key(input, { key: "Enter" });
    click(view.container.querySelector(".cl-close"));
    await flush();
    expect(closed).toHaveBeenCalledTimes(1);
    expect(saved).toHaveLength(1);
    expect(JSON.parse(saved[0]).items.map((i: { text: string }) => i.text)).toEqual(["buy paper", "second"]);
    view.unmount();
  });

  it("clears done tasks but not notes, and removes a row left blank", async () => {
    backend([
      doc([
        { id: "a", text: "done task", done: true },
        { id: "b", text: "a note", done: true, note: true },
        { id: "c", text: "open one", done: false },
        { id: "d", text: "open two", done: false },
      ]),
    ]);
    const view = render(<ChecklistWindow onClose={() => undefined} />);
    await flush();
    click(buttonByText(view.container, "Clear 1 done"));
    expect([...view.container.querySelectorAll("textarea")].map((t) => t.value)).toEqual([
      "a note",
      "open one",
      "open two",
    ]);
    expect(view.container.querySelector(".cl-count")?.textContent).toBe("2 to do");
    const last = view.container.querySelectorAll("textarea")[2];
    type(last, "   ");
    act(() => {
      last.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
    });
    expect([...view.container.querySelectorAll("textarea")].map((t) => t.value)).toEqual(["a note", "open one"]);
    view.unmount();
  });
});

describe("deleting a row", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    invokeMock.mockReset();
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = "";
  });

  it("wipes the text, folds the row at 520 ms and removes it at 720 ms; a second press removes at once", async () => {
    const saved = backend([
      doc([
        { id: "a", text: "first", done: false },
        { id: "b", text: "second", done: false },
      ]),
    ]);
    const view = render(<ChecklistWindow onClose={() => undefined} />);
    await flush();
    // jsdom lays nothing out; give the text boxes a size so the eraser has a shape.
    for (const box of view.container.querySelectorAll("textarea")) {
      Object.defineProperty(box, "offsetWidth", { value: 200 });
      Object.defineProperty(box, "offsetHeight", { value: 20 });
    }
    const rows = () => [...view.container.querySelectorAll("textarea")].map((t) => t.value);
    click(view.container.querySelectorAll(".cl-delete")[0]);
    expect(view.container.querySelector(".cl-eraser polyline")).not.toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(520);
    });
    expect(view.container.querySelector(".cl-row.folding")).not.toBeNull();
    expect(rows()).toEqual(["first", "second"]);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(200);
    });
    expect(rows()).toEqual(["second"]);

    Object.defineProperty(view.container.querySelector("textarea")!, "offsetWidth", { value: 200 });
    Object.defineProperty(view.container.querySelector("textarea")!, "offsetHeight", { value: 20 });
    click(view.container.querySelector(".cl-delete"));
    click(view.container.querySelector(".cl-delete"));
    expect(rows()).toEqual([]);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(saved.map((json) => JSON.parse(json).items.length)).toEqual([0]);
    view.unmount();
  });
});

describe("checklist rules", () => {
  it("reads only entries with a text id and text", () => {
    expect(parseChecklist("not json")).toEqual([]);
    expect(parseChecklist('{"items": 3}')).toEqual([]);
    expect(
      parseChecklist(
        doc([{ id: 1, text: "x" }, { id: "a", text: "t", done: 1, note: 0 }, { id: "b", text: "n", note: true }, "x"]),
      ),
    ).toEqual([
      { id: "a", text: "t", done: true },
      { id: "b", text: "n", done: false, note: true },
    ]);
  });

  it("moves nothing past either end and finds the drop place from the row middles", () => {
    const items = [
      { id: "a", text: "a", done: false },
      { id: "b", text: "b", done: false },
    ];
    expect(moveBy(items, "a", -1).map((i) => i.id)).toEqual(["a", "b"]);
    expect(moveBy(items, "a", 1).map((i) => i.id)).toEqual(["b", "a"]);
    expect(dropIndex(55, [20, 50, 80])).toBe(2);
    expect(dropIndex(5, [20, 50, 80])).toBe(0);
  });

  it("clamps the window inside the page, left of a docked Ask pane", () => {
    const viewport = { width: 1000, height: 700, askWidth: 300 };
    expect(clampPlace(900, 650, { width: 320, height: 400 }, viewport)).toEqual({ left: 372, top: 292 });
    expect(clampPlace(-40, 3, { width: 0, height: 0 }, viewport)).toEqual({ left: 8, top: 8 });
  });

  it.each([
    ["/x/list", "/x/list.md"],
    ["/x/L.MD", "/x/L.MD"],
    ["/x/list.markdown", "/x/list.markdown.md"],
  ])("stores %s as %s", (picked, stored) => {
    expect(withMarkdownExtension(picked)).toBe(stored);
  });
});

describe("the checklist file control", () => {
  const base = { version: 2, theme: "mix", autosave: true } as Settings;

  it("offers the default until a file is chosen, then stores the choice and can go back", async () => {
    const onSave = vi.fn();
    const saveFile = vi.fn(async () => "/x/list");
    const view = render(<ChecklistFileControl settings={base} onSave={onSave} saveFile={saveFile} />);
    expect(view.container.querySelector(".checklist-file-path")?.textContent).toBe("Default (application folder)");
    expect(() => buttonByText(view.container, "Use default")).toThrow();
    await act(async () => {
      buttonByText(view.container, "Choose file…").click();
    });
    expect(saveFile).toHaveBeenCalledWith({
      title: "Checklist Markdown file",
      defaultPath: "checklist.md",
      filterName: "Markdown",
      extension: "md",
    });
    expect(onSave).toHaveBeenCalledWith({ ...base, checklist_path: "/x/list.md" });

    view.rerender(
      <ChecklistFileControl
        settings={{ ...base, checklist_path: " /x/list.md " }}
        onSave={onSave}
        saveFile={async () => null}
      />,
    );
    expect(view.container.querySelector(".checklist-file-path")?.getAttribute("title")).toBe("/x/list.md");
    await act(async () => {
      buttonByText(view.container, "Change file…").click();
    });
    expect(onSave).toHaveBeenCalledTimes(1);
    click(buttonByText(view.container, "Use default"));
    expect(onSave).toHaveBeenLastCalledWith({ ...base, checklist_path: null });
    view.unmount();
  });
});
