// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { click, render, type Rendered } from "../../app/testing/render";
import { SIZE_LIST } from "../richtext/ladder";
import { SizePicker } from "./Pickers";

describe("Pick a size", () => {
  let view: Rendered | null = null;
  afterEach(() => view?.unmount());

  it("lists the size list as '{n} pt', marks the current size and picks one", () => {
    const onPick = vi.fn();
    view = render(<SizePicker size={11} onPick={onPick} />);
    click(view.container.querySelector('button[title="Pick a size"]'));
    const items = [...view.container.querySelectorAll('[role="menuitem"]')];
    expect(items.map((b) => b.textContent)).toEqual(SIZE_LIST.map((n) => `${n} pt`));
    expect(view.container.querySelector(".font-item.on")?.textContent).toBe("11 pt");
    click(items.find((b) => b.textContent === "24 pt")!);
    expect(onPick).toHaveBeenCalledWith(24);
    expect(view.container.querySelector('[role="menu"]')).toBeNull();
  });
});
