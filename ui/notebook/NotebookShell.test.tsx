// @vitest-environment jsdom
// The shell against a fake host: which note a notebook opens with, the
// "git-sync-changed" reload that never replaces unsaved changes, and the
// question before leaving a changed note with auto-save off, and another
// pane's change to the open note made through the editor and saved.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NotebookShellProps } from "../app/screens";
import { emitForTest } from "../app/bridge";
import { render, type Rendered } from "../app/testing/render";
import { NotebookShell } from "./NotebookShell";
import { resetRunMemory } from "./cameras";
import { calls, installHost, NB, settings, shellProps } from "./testing/shellHost";

let shown: Rendered | null = null;

async function settle() {
  for (let i = 0; i < 5; i++) await act(async () => new Promise((r) => setTimeout(r, 0)));
}

async function mount(extra: Partial<NotebookShellProps> = {}) {
  const props = shellProps(extra);
  shown = render(<NotebookShell {...props} />);
  await settle();
  return props;
}

const loads = () => calls.filter((c) => c.cmd === "load_note").map((c) => c.args.path);

beforeEach(() => {
  resetRunMemory();
  if (!("ResizeObserver" in globalThis)) {
    (globalThis as { ResizeObserver?: unknown }).ResizeObserver = class {
      observe() {}
      unobserve() {}
      disconnect() {}
    };
  }
});
afterEach(() => {
  shown?.unmount();
  shown = null;
});

describe("the notebook shell", () => {
  it("opens the notebook's last note and tells the frame", async () => {
    installHost();
    const props = await mount();
    expect(loads()).toEqual([`${NB}/B.note`]);
    expect(props.onNoteOpened).toHaveBeenCalledWith(`${NB}/B.note`);
    expect(document.querySelector(".nl-row.open")?.getAttribute("data-path")).toBe(`${NB}/B.note`);
    expect(typeof (props.onRegisterSave as ReturnType<typeof vi.fn>).mock.calls[0][0]).toBe("function");
  });

  it("reloads the open note after a sync only while it has no unsaved changes", async () => {
    installHost();
    await mount();
    act(() => emitForTest("git-sync-changed", [`${NB}/B.note`]));
    await settle();
    expect(loads()).toHaveLength(2);
    act(() => {
      window.dispatchEvent(new CustomEvent("tn:insert-markdown", { detail: "a change" }));
    });
    expect(document.querySelector(".save-status")?.textContent).toBe("Unsaved");
    act(() => emitForTest("git-sync-changed", [`${NB}/B.note`]));
    await settle();
    expect(loads()).toHaveLength(2);
    // A change elsewhere in the folder re-reads the list.
    const before = calls.filter((c) => c.cmd === "open_notebook").length;
    act(() => emitForTest("git-sync-changed", [`${NB}/other.note`]));
    await settle();
    expect(calls.filter((c) => c.cmd === "open_notebook").length).toBe(before + 1);
  });

  it("with auto-save off asks before opening another note, and Cancel stays", async () => {
    installHost();
    await mount({ settings: { ...settings, autosave: false } });
    act(() => {
      window.dispatchEvent(new CustomEvent("tn:insert-markdown", { detail: "a change" }));
    });
    const rowA = [...document.querySelectorAll(".nl-row")].find((r) => r.getAttribute("data-path") === `${NB}/A.note`)!;
    act(() => {
      rowA.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
    await settle();
    expect(document.querySelector(".modal-title")?.textContent).toBe("Unsaved changes");
    const cancel = [...document.querySelectorAll<HTMLButtonElement>(".modal-actions button")].find(
      (b) => b.textContent === "Cancel",
    )!;
    act(() => cancel.click());
    await settle();
    expect(loads()).toEqual([`${NB}/B.note`]);
    expect(calls.some((c) => c.cmd === "save_note_info")).toBe(false);
  });

  it("makes another pane's change to the open note and saves it; another note is refused", async () => {
    installHost({
      save_note_info: (a) => {
        const p = a.payload as { path: string; title: string };
        return { path: p.path, title: p.title, empty_named: false, created: "", modified: "" };
      },
    });
    await mount({ settings: { ...settings, autosave: false } });
    const answers: boolean[] = [];
    const edit = (notePath: string) =>
      act(async () => {
        window.dispatchEvent(
          new CustomEvent("tn:edit-note", {
            detail: {
              notePath,
              edit: (n: { doc: { canvas?: Record<string, unknown> } }) => ({
                ...n,
                doc: {
                  ...n.doc,
                  canvas: {
                    ...n.doc.canvas,
                    objects: [{ id: "t_9", type: "text", x: 72, y: 40, z: 1, width: 640, blocks: [] }],
                  },
                },
              }),
              done: (ok: boolean) => answers.push(ok),
            },
          }),
        );
        await new Promise((r) => setTimeout(r, 0));
      });
    await edit(`${NB}/A.note`);
    await settle();
    expect(answers).toEqual([false]);
    expect(calls.some((c) => c.cmd === "save_note_info")).toBe(false);
    await edit(`${NB}/B.note`);
    await settle();
    expect(answers).toEqual([false, true]);
    const saved = calls.filter((c) => c.cmd === "save_note_info");
    expect(saved).toHaveLength(1);
    const payload = saved[0].args.payload as { path: string; doc: { canvas: { objects: { id: string }[] } } };
    expect(payload.path).toBe(`${NB}/B.note`);
    expect(payload.doc.canvas.objects.map((o) => o.id)).toEqual(["t_9"]);
  });
});
