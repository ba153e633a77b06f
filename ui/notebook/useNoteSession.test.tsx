// @vitest-environment jsdom
// The note session against a fake host and fake timers: the notebook's last
// note opens, the live camera is written every four seconds once the note has
// been open for a moment and only when it moved, a switch keeps each note's
// camera for the way back, and the frame's history names a note to show.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NotebookShellProps } from "../app/screens";
import { render, type Rendered } from "../app/testing/render";
import { CAMERA_SAVE_EVERY_MS, resetRunMemory } from "./cameras";
import { installHost, NB, sent, shellProps } from "./testing/shellHost";
import { useNoteSession, type NoteSession } from "./useNoteSession";

let session!: NoteSession;
let shown: Rendered | null = null;

function Harness({ props }: { props: NotebookShellProps }) {
  session = useNoteSession({
    props,
    toast: () => undefined,
    confirm: async () => null,
    exportAll: () => undefined,
    created: () => undefined,
  });
  return null;
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function mount(extra: Partial<NotebookShellProps> = {}) {
  const props = shellProps(extra);
  shown = render(<Harness props={props} />);
  await advance(0);
  return props;
}

function pan(x: number, y: number, z = 1) {
  session.liveCam.current = { x, y, z, w: 800, h: 600 };
}

beforeEach(() => {
  vi.useFakeTimers();
  resetRunMemory();
  installHost();
});
afterEach(() => {
  shown?.unmount();
  shown = null;
  vi.useRealTimers();
});

describe("the note session", () => {
  it("opens the notebook's last note and tells the frame", async () => {
    const props = await mount();
    expect(session.note?.path).toBe(`${NB}/B.note`);
    expect(session.sortedNotes.map((n) => n.title)).toEqual(["A", "B"]);
    expect(props.onNoteOpened).toHaveBeenCalledWith(`${NB}/B.note`);
    expect(sent("git_sync_note_opened")).toEqual([{ path: `${NB}/B.note` }]);
  });

  it("writes the live camera every few seconds, only after the note settled and only when it moved", async () => {
    await mount();
    pan(10.4, 20.6, 1.23456);
    await advance(CAMERA_SAVE_EVERY_MS);
    expect(sent("set_notebook_view")).toEqual([{ path: NB, note: "B", cam: [10, 21, 1.235] }]);
    expect(session.ui.cams?.B).toEqual([10, 21, 1.235]);
    await advance(CAMERA_SAVE_EVERY_MS);
    expect(sent("set_notebook_view")).toHaveLength(1);
    pan(-40, 5);
    await advance(CAMERA_SAVE_EVERY_MS);
    expect(sent("set_notebook_view").map((a) => a.cam)).toEqual([
      [10, 21, 1.235],
      [-40, 5, 1],
    ]);
  });

  it("keeps each note's camera for the way back when switching", async () => {
    const props = await mount();
    pan(300, 200, 2);
    await act(async () => {
      await session.openNote(`${NB}/A.note`);
    });
    await advance(0);
    expect(session.note?.path).toBe(`${NB}/A.note`);
    expect(session.initialCam).toBeUndefined();
    expect(props.onNoteUserOpen).toHaveBeenCalledWith(`${NB}/A.note`);
    expect(sent("set_notebook_ui").at(-1)?.nbUi).toMatchObject({ last_note: "A" });
    await act(async () => {
      await session.openNote(`${NB}/B.note`);
    });
    await advance(0);
    expect(session.note?.path).toBe(`${NB}/B.note`);
    expect(session.initialCam).toEqual({ x: 300, y: 200, z: 2 });
  });

  it("shows the note the frame's history names, once a note was shown", async () => {
    const props = await mount();
    // The frame records the opened note first; that echo loads nothing.
    shown!.rerender(<Harness props={{ ...props, activeNotePath: `${NB}/B.note` }} />);
    await advance(0);
    shown!.rerender(<Harness props={{ ...props, activeNotePath: `${NB}/A.note` }} />);
    await advance(0);
    expect(session.note?.path).toBe(`${NB}/A.note`);
    expect(sent("load_note").map((a) => a.path)).toEqual([`${NB}/B.note`, `${NB}/A.note`]);
  });

  it("in a note on its own writes no camera", async () => {
    await mount({ mode: "standalone", path: `${NB}/A.note` });
    expect(session.note?.path).toBe(`${NB}/A.note`);
    pan(1, 2);
    await advance(3 * CAMERA_SAVE_EVERY_MS);
    expect(sent("set_notebook_view")).toEqual([]);
    expect(sent("open_notebook")).toEqual([]);
  });
});
