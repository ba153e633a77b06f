import { describe, expect, it, vi } from "vitest";
import { MoodleDragTracker, type DragGhost, type MoodleDragDeps } from "./moodleDrag";

const stored = { key: "media/0123456789abcdef.pdf", mime: "application/pdf", size: 900, name: "week1.pdf" };

function deps(over: Partial<MoodleDragDeps> = {}) {
  const ghosts: (DragGhost | null)[] = [];
  const d: MoodleDragDeps = {
    worldAt: (s) => (s.x < 1000 ? { x: s.x * 2, y: s.y * 2 } : null),
    readAspects: vi.fn(async () => [1.5, 1.25]),
    readPreview: vi.fn(async () => "data:image/jpeg;base64,AA"),
    insert: vi.fn(),
    toast: vi.fn(),
    onGhost: (g) => ghosts.push(g),
    done: vi.fn(),
    ...over,
  };
  return { d, ghosts };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("a PDF dragged out of the Moodle pane", () => {
  it("shows a ghost left of the pointer with the estimated pages, then inserts once where it was dropped", async () => {
    const { d, ghosts } = deps();
    const t = new MoodleDragTracker(d);
    t.report({ token: 7, client: { x: 400, y: 100 }, dropped: false, pages: 3, aspect: 1.4 });
    expect(ghosts.at(-1)).toEqual({
      x: 800 - 310,
      y: 200,
      pageWidth: 620,
      aspects: [1.4, 1.4, 1.4],
      preview: undefined,
    });
    t.report({ token: 7, client: { x: 300, y: 50 }, dropped: true, pages: 3, aspect: 1.4 });
    expect(d.insert).not.toHaveBeenCalled();
    t.report({ token: 7, client: { x: 900, y: 900 }, dropped: true, pages: 3, aspect: 1.4, stored });
    t.report({ token: 7, client: { x: 900, y: 900 }, dropped: true, pages: 3, aspect: 1.4, stored });
    await flush();
    expect(d.insert).toHaveBeenCalledTimes(1);
    expect(d.insert).toHaveBeenCalledWith({ x: 600, y: 100 }, stored, [1.5, 1.25]);
    expect(d.readAspects).toHaveBeenCalledTimes(1);
    expect(ghosts.at(-1)).toBeNull();
  });

  it("a PDF that cannot be read ends the drag with a toast and inserts nothing", async () => {
    const { d, ghosts } = deps({ readAspects: vi.fn(async () => Promise.reject(new Error("bad"))) });
    const t = new MoodleDragTracker(d);
    t.report({ token: "a", client: { x: 10, y: 10 }, dropped: false, pages: 1, aspect: 0, stored });
    await flush();
    t.report({ token: "a", client: { x: 10, y: 10 }, dropped: true, pages: 1, aspect: 0 });
    await flush();
    expect(d.toast).toHaveBeenCalledWith("Couldn't read that PDF.");
    expect(d.insert).not.toHaveBeenCalled();
    expect(ghosts.at(-1)).toBeNull();
  });

  it("off the canvas there is no ghost, and a drop there inserts nothing", async () => {
    const { d, ghosts } = deps();
    const t = new MoodleDragTracker(d);
    t.report({ token: 1, client: { x: 2000, y: 10 }, dropped: false, pages: 1, aspect: 1 });
    expect(ghosts).toEqual([null]);
    t.report({ token: 1, client: { x: 2000, y: 10 }, dropped: true, pages: 1, aspect: 1, stored });
    await flush();
    expect(d.insert).not.toHaveBeenCalled();
  });
});
