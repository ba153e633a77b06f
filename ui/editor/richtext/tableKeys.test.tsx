// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../app/testing/render";
import type { TextObject } from "../model";
import { markRect } from "./tables";
import { TextWindow } from "./TextWindow";

const cellBlocks = (text: string) => ({ blocks: [{ kind: "p" as const, runs: [{ text }] }] });
const obj: TextObject = {
  id: "t1",
  type: "text",
  x: 0,
  y: 0,
  z: 1,
  width: 400,
  blocks: [
    {
      kind: "table",
      col_widths: [120, 120],
      rows: [{ cells: [cellBlocks("a"), cellBlocks("b")] }, { cells: [cellBlocks("c"), cellBlocks("d")] }],
    },
  ],
} as unknown as TextObject;

describe("keys in a text window's table", () => {
  let view: Rendered | null = null;
  afterEach(() => view?.unmount());

  function mount() {
    const snapshot = vi.fn();
    view = render(<TextWindow obj={obj} selected editable onCommit={() => {}} snapshot={snapshot} />);
    const content = view.container.querySelector<HTMLElement>(".content")!;
    const cells = [...content.querySelectorAll<HTMLElement>("td")];
    return { content, cells, snapshot };
  }

  function caretIn(el: HTMLElement) {
    const range = document.createRange();
    range.selectNodeContents(el);
    range.collapse(true);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
  }

  function key(target: HTMLElement, init: KeyboardEventInit): KeyboardEvent {
    const e = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    act(() => void target.dispatchEvent(e));
    return e;
  }

  it("Delete clears every marked cell of a selection of several, as one step", () => {
    const { content, cells, snapshot } = mount();
    markRect(content.querySelector("table")!, { row: 0, col: 0 }, { row: 1, col: 0 });
    caretIn(cells[0]);
    const e = key(cells[0], { key: "Delete" });
    expect(e.defaultPrevented).toBe(true);
    expect(snapshot).toHaveBeenCalledWith("table-clear");
    expect(cells.map((c) => c.textContent)).toEqual(["", "b", "", "d"]);
  });

  it("Alt+arrows move the caret to the neighbouring cell; a plain arrow is left to the webview", () => {
    const { cells } = mount();
    caretIn(cells[0]);
    expect(key(cells[0], { key: "ArrowRight", altKey: true }).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(cells[1]);
    caretIn(cells[1]);
    key(cells[1], { key: "ArrowDown", altKey: true });
    expect(document.activeElement).toBe(cells[3]);
    caretIn(cells[3]);
    expect(key(cells[3], { key: "ArrowLeft" }).defaultPrevented).toBe(false);
  });
});
