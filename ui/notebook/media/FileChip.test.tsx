// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render } from "../../app/testing/render";
import type { FileObject, NotePayload } from "../../editor/model";
import { setAudioCollapsed } from "./chipActions";
import { FileChip } from "./FileChip";

const chip = (extra: Partial<FileObject> = {}): FileObject => ({
  id: "f_1",
  type: "file",
  x: 10,
  y: 20,
  z: 3,
  media: "media/0123456789abcdef.zip",
  name: "slides.zip",
  size: 1_572_864,
  width: 200,
  height: 52,
  ...extra,
});

afterEach(() => {
  document.body.innerHTML = "";
});

describe("file chips", () => {
  it("show the badge, name and size at the object's box, above its z", () => {
    const onPress = vi.fn();
    const r = render(<FileChip obj={chip()} selected onPress={onPress} />);
    const el = r.container.querySelector<HTMLElement>(".file-chip")!;
    expect(el.dataset.oid).toBe("f_1");
    expect(el.classList.contains("selected")).toBe(true);
    expect([el.style.left, el.style.top, el.style.width, el.style.height, el.style.zIndex]).toEqual([
      "10px",
      "20px",
      "200px",
      "52px",
      "5",
    ]);
    expect(el.querySelector(".chip-badge")?.textContent).toBe("ZIP");
    expect(el.querySelector(".chip-size")?.textContent).toBe("1.5 MB");
    expect(el.title).toBe("slides.zip");
  });

  it("an older audio chip 96 high is shown 72 high and at least 280 wide", () => {
    const r = render(
      <FileChip
        obj={chip({ name: "talk.mp3", media: "media/a.mp3", width: 240, height: 96 })}
        selected={false}
        onPress={() => {}}
      />,
    );
    const el = r.container.querySelector<HTMLElement>(".file-chip.audio")!;
    expect([el.style.width, el.style.height]).toEqual(["280px", "72px"]);
    expect(el.querySelector("audio")?.getAttribute("src")).toBe("tnmedia://localhost/a.mp3");
    expect(el.querySelector('[aria-label="Position"]')).not.toBeNull();
  });

  it("a collapsed pill expands on a press released within 4 px, and only then", () => {
    const onCollapse = vi.fn();
    const onPress = vi.fn();
    const r = render(
      <FileChip
        obj={chip({ name: "talk.ogg", collapsed: true })}
        selected={false}
        onPress={onPress}
        onCollapse={onCollapse}
      />,
    );
    const pill = r.container.querySelector<HTMLElement>(".audio-collapsed")!;
    expect([pill.style.width, pill.style.height]).toEqual(["56px", "28px"]);
    const expand = pill.querySelector('[title="Expand"]')!;
    const fire = (el: Element, type: string, x: number) =>
      act(() => void el.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: x, clientY: 0 })));
    fire(expand, "pointerdown", 100);
    fire(expand, "pointerup", 110);
    expect(onCollapse).not.toHaveBeenCalled();
    expect(onPress).toHaveBeenCalledTimes(1);
    fire(expand, "pointerdown", 100);
    fire(expand, "pointerup", 103);
    expect(onCollapse).toHaveBeenCalledWith("f_1", false);
  });

  it("collapsing sets the flag and expanding removes it", () => {
    const note = { doc: { canvas: { objects: [chip({ name: "a.mp3" })] } } } as unknown as NotePayload;
    const collapsed = setAudioCollapsed("f_1", true)(note);
    expect((collapsed.doc.canvas as { objects: FileObject[] }).objects[0].collapsed).toBe(true);
    const expanded = setAudioCollapsed("f_1", false)(collapsed);
    expect("collapsed" in (expanded.doc.canvas as { objects: FileObject[] }).objects[0]).toBe(false);
  });
});
