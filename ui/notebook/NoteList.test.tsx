// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { NoteSummary, Separators } from "../app/api";
import { click, render, type Rendered } from "../app/testing/render";
import { NoteList, type NoteListProps } from "./NoteList";

function n(title: string): NoteSummary {
  const created = "2026-01-02T10:00:00.000Z";
  return { path: `/nb/${title}.note`, title, display_title: title, created, modified: created, empty_named: false };
}

let shown: Rendered | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

function mount(extra: Partial<NoteListProps> = {}) {
  const props: NoteListProps = {
    notes: [n("Lecture 2"), n("Lecture 10")],
    separators: {} as Separators,
    sort: "name",
    openPath: "/nb/Lecture 2.note",
    width: 224,
    renameRequest: null,
    selectRequest: 0,
    onSort: vi.fn(),
    onOpen: vi.fn(),
    onNew: vi.fn(),
    onRename: vi.fn(),
    onDelete: vi.fn(),
    onExport: vi.fn(),
    onSeparators: vi.fn(),
    onCollapse: vi.fn(),
    onShowList: vi.fn(),
    onWidth: vi.fn(),
    resizable: true,
    ...extra,
  };
  shown = render(<NoteList {...props} />);
  return { props, root: shown.container };
}

function type(input: HTMLInputElement, text: string) {
  act(() => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("the note list", () => {
  it("says so when the notebook is empty, and has no filter then", () => {
    const { root } = mount({ notes: [] });
    expect(root.textContent).toContain("No notes yet.");
    expect(root.querySelector(".nl-filter")).toBeNull();
  });

  it("shows a filter without matches with curly quotes and hides separators while filtering", () => {
    const { root } = mount({ separators: { name: [{ after: "", id: "s1", title: "TOP" }] } });
    expect(root.querySelectorAll(".nl-sep")).toHaveLength(1);
    type(root.querySelector(".nl-filter input")!, "zzz");
    expect(root.textContent).toContain("No notes match “zzz”.");
    expect(root.querySelectorAll(".nl-sep")).toHaveLength(0);
  });

  it("opens a row on click and the next note with the Down key in the filter", () => {
    const { root, props } = mount();
    const rows = root.querySelectorAll(".nl-row");
    click(rows[1]);
    expect(props.onOpen).toHaveBeenCalledWith("/nb/Lecture 10.note");
    act(() => {
      root
        .querySelector(".nl-filter input")!
        .dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
    });
    expect(props.onOpen).toHaveBeenLastCalledWith("/nb/Lecture 10.note");
  });

  it("writes a legacy separator back with its id when a title is typed, upper-cased", () => {
    const { root, props } = mount({ separators: { name: [{ after: "Lecture 2" }] } });
    const sep = root.querySelector(".nl-sep")!;
    act(() => {
      sep.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 5, clientY: 5 }));
    });
    const give = [...document.querySelectorAll<HTMLButtonElement>(".menu-item")].find((b) =>
      b.textContent?.includes("Give title"),
    );
    click(give!);
    type(root.querySelector<HTMLInputElement>('input[aria-label="Separator title"]')!, "part a");
    expect(props.onSeparators).toHaveBeenLastCalledWith({
      name: [{ after: "Lecture 2", id: "legacy-0-Lecture 2", title: "PART A" }],
      name_desc: [],
      created: [],
      created_desc: [],
    });
  });
});
