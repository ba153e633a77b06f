// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { fileErrorTexts, gitSyncErrorText, strings } from "../strings";
import { click, render } from "../testing/render";
import { ContextMenu, placeMenu } from "./ContextMenu";
import { setCoverSender } from "./coverNativeViews";
import { Modal } from "./Modal";
import { createToastList } from "./toasts";

afterEach(() => {
  vi.useRealTimers();
});

describe("toasts", () => {
  it("leave each after its own 3.2 s", () => {
    vi.useFakeTimers();
    const seen: string[][] = [];
    const list = createToastList((toasts) => seen.push(toasts.map((t) => t.message)));
    list.showToast("one");
    vi.advanceTimersByTime(1000);
    list.showToast("two");
    vi.advanceTimersByTime(2199);
    expect(list.current().map((t) => t.message)).toEqual(["one", "two"]);
    vi.advanceTimersByTime(1);
    expect(list.current().map((t) => t.message)).toEqual(["two"]);
    vi.advanceTimersByTime(999);
    expect(list.current()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(list.current()).toEqual([]);
    expect(seen).toHaveLength(4);
  });

  it("count ids up from 1", () => {
    const list = createToastList(() => undefined);
    list.showToast("a");
    list.showToast("a");
    expect(list.current().map((t) => t.id)).toEqual([1, 2]);
    list.dispose();
  });
});

describe("covering the child webviews", () => {
  it("sends on, on, off, off for a menu over a dialog, each after the previous answered", async () => {
    const calls: { on: boolean; rect: unknown }[] = [];
    const answers: (() => void)[] = [];
    setCoverSender((on, rect) => {
      calls.push({ on, rect });
      return new Promise<void>((resolve) => answers.push(resolve));
    });
    const frame = () => act(() => new Promise((r) => requestAnimationFrame(() => r(undefined))));
    const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

    const dialog = render(<Modal title="T" onClose={() => undefined} />);
    await frame();
    const menu = render(
      <ContextMenu x={10} y={10} items={[{ label: "A", onClick: () => undefined }]} onClose={() => undefined} />,
    );
    await frame();
    // The menu's cover waits for the dialog's to be answered.
    expect(calls.map((c) => c.on)).toEqual([true]);
    answers[0]();
    await settle();
    expect(calls.map((c) => c.on)).toEqual([true, true]);
    menu.unmount();
    dialog.unmount();
    answers[1]();
    await settle();
    expect(calls.map((c) => c.on)).toEqual([true, true, false]);
    answers[2]();
    await settle();
    expect(calls.map((c) => c.on)).toEqual([true, true, false, false]);
    expect(calls[2].rect).toBeNull();
    answers[3]();
  });

  it("sends nothing for a pop-up closed before its first frame", async () => {
    const send = vi.fn(() => Promise.resolve());
    setCoverSender(send);
    render(<Modal onClose={() => undefined} />).unmount();
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(send).not.toHaveBeenCalled();
  });
});

describe("the dialog frame and the menu", () => {
  it("closes on Escape and on a press on the backdrop, not on one inside", () => {
    setCoverSender(() => Promise.resolve());
    const onClose = vi.fn();
    const view = render(
      <Modal title="Title" onClose={onClose}>
        body
      </Modal>,
    );
    click(view.container.querySelector(".modal-body"));
    expect(onClose).not.toHaveBeenCalled();
    click(view.container.querySelector(".modal-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(view.container.querySelector(".modal-close")?.getAttribute("title")).toBe("Close (Esc)");
    view.unmount();
  });

  it("keeps a menu 8 pixels inside the page", () => {
    // A 200-pixel menu opened 20 pixels from the right edge of a 1000-pixel page.
    expect(placeMenu(980, 100, 200, 120, 1000, 800)).toEqual({ x: 792, y: 100 });
    expect(placeMenu(10, 790, 200, 120, 1000, 800)).toEqual({ x: 10, y: 672 });
  });

  it("closes before running the chosen entry, and ignores disabled ones", () => {
    setCoverSender(() => Promise.resolve());
    const order: string[] = [];
    const view = render(
      <ContextMenu
        x={0}
        y={0}
        onClose={() => order.push("close")}
        items={[
          { label: "Go", onClick: () => order.push("run") },
          "sep",
          { label: "No", disabled: true, onClick: () => order.push("no") },
        ]}
      />,
    );
    const [go, no] = view.container.querySelectorAll("button");
    click(no);
    click(go);
    expect(order).toEqual(["close", "run"]);
    view.unmount();
  });
});

describe("the string table", () => {
  it("falls back for unknown file and sync error codes", () => {
    expect(strings.fileError("file-locked")).toBe("Something went wrong with that file.");
    expect(strings.fileReadError("notes.pdf", "file-locked")).toBe("notes.pdf: couldn't be read.");
    expect(strings.fileReadError("a.pdf", "file-missing")).toBe("a.pdf: " + fileErrorTexts["file-missing"]);
    expect(gitSyncErrorText("timeout")).toBe("Sync didn't finish.");
    expect(gitSyncErrorText("toString")).toBe("Sync didn't finish.");
  });

  it("forms plurals and joined lines", () => {
    expect(strings.gitSyncConflictLine(1)).toBe("1 file waits for you to pick a version.");
    expect(strings.gitSyncConflictLine(3)).toBe("3 files wait for you to pick a version.");
    expect(strings.gitSyncConflictTimes("9:00", "10:00")).toBe("This computer: 9:00  ·  Repository: 10:00");
    expect(strings.gitSyncConflictTimes(null, "10:00")).toBe("Repository: 10:00");
    expect(strings.checklistLeft(0)).toBe("All done");
  });
});
