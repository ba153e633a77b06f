import { describe, expect, it, vi } from "vitest";
import { objectsOf, type NotePayload, type Update } from "../../editor/model";
import type { MediaBackend } from "./backend";
import { openChipFile, saveChipFileAs, DoublePress } from "./chipActions";
import { importPathsAt, pasteFiles, type NoteTarget } from "./insert";

function fakeBackend(over: Partial<MediaBackend> = {}): MediaBackend {
  return {
    importPath: vi.fn(async (path: string) => ({
      key: `media/${path.split("/").pop()}`,
      mime: "application/octet-stream",
      size: 5,
      name: "",
    })),
    put: vi.fn(async (_b: Uint8Array, ext: string) => ({
      key: `media/0000000000000000.${ext}`,
      mime: "application/octet-stream",
      size: 3,
      name: "",
    })),
    open: vi.fn(async () => ({ how: "opened" })),
    saveAs: vi.fn(async () => {}),
    gifSearch: vi.fn(async () => []),
    gifFetch: vi.fn(async () => ({ key: "media/g.gif", mime: "image/gif", size: 1, name: "g.gif" })),
    openDialog: vi.fn(async () => null),
    saveDialog: vi.fn(async () => "/tmp/out.bin"),
    pictureSize: vi.fn(async () => Promise.reject("Couldn't read that picture.")),
    pdfAspects: vi.fn(async () => Promise.reject(new Error("bad pdf"))),
    ...over,
  };
}

function target(note: NotePayload | null) {
  let current = note;
  const toasts: string[] = [];
  const labels: string[] = [];
  const t: NoteTarget = {
    note: () => current,
    update: (fn: Update) => {
      current = fn(current!);
    },
    snapshot: (label) => labels.push(label),
    view: () => null,
    toast: (s) => toasts.push(s),
  };
  return {
    t,
    toasts,
    labels,
    get note() {
      return current;
    },
  };
}

const empty = (): NotePayload => ({
  path: "/n/A.note",
  title: "A",
  display_title: "A",
  empty_named: false,
  created: "",
  modified: "",
  doc: { canvas: { objects: [] } },
  media: {},
});
const file = (name: string, size: number, bytes = new Uint8Array([1, 2, 3])) =>
  ({ name, size, type: "", arrayBuffer: vi.fn(async () => bytes.buffer) }) as unknown as File;

describe("adding files", () => {
  it("a 120 MB pasted file is refused by name and never sent; the others arrive", async () => {
    const be = fakeBackend();
    const h = target(empty());
    const big = file("lecture.mkv", 120 * 1024 * 1024);
    await pasteFiles(h.t, be, [big, file("notes.txt", 3)]);
    expect(h.toasts).toEqual(["lecture.mkv: Files over 100 MB can't be added to a note."]);
    expect(big.arrayBuffer).not.toHaveBeenCalled();
    expect(vi.mocked(be.put).mock.calls.map((c) => c[1])).toEqual(["txt"]);
    expect(objectsOf(h.note!).map((o) => [o.type, o.name])).toEqual([["file", "notes.txt"]]);
    expect(h.note!.media).toEqual({ "media/0000000000000000.txt": { mime: "application/octet-stream", size: 3 } });
    expect(h.labels).toEqual(["insert-file"]);
  });

  it("a PDF whose pages cannot be read becomes a chip", async () => {
    const be = fakeBackend({
      importPath: vi.fn(async () => ({
        key: "media/1111111111111111.pdf",
        mime: "application/pdf",
        size: 9,
        name: "slides.pdf",
      })),
    });
    const h = target(empty());
    await importPathsAt(h.t, be, ["/home/u/slides.pdf"], { x: 0, y: 0 });
    expect(objectsOf(h.note!).map((o) => o.type)).toEqual(["file"]);
    expect(h.labels).toEqual(["insert-file"]);
  });

  it("each failing path is reported with its own text and a batch that all failed changes nothing", async () => {
    const be = fakeBackend({
      importPath: vi.fn(async (p: string) => Promise.reject(p.endsWith("dir") ? "file-folder" : "boom")),
    });
    const h = target(empty());
    const before = h.note;
    await importPathsAt(h.t, be, ["/a/dir", "/a/x.bin"]);
    expect(h.toasts).toEqual(["dir: Folders can't be added. Add the files inside it.", "x.bin: couldn't be read."]);
    expect(h.note).toBe(before);
    expect(h.labels).toEqual([]);
  });

  it("without an open note nothing is imported", async () => {
    const be = fakeBackend();
    const h = target(null);
    await importPathsAt(h.t, be, ["/a/b.txt"]);
    expect(h.toasts).toEqual(["Open a note to add files."]);
    expect(be.importPath).not.toHaveBeenCalled();
  });
});

describe("file chips", () => {
  const chip = { media: "media/2222222222222222.sh", name: "run.sh" };
  const withKey = (): NotePayload => ({ ...empty(), media: { [chip.media]: { mime: "text/x-sh", size: 4 } } });

  it("a key missing from the media table answers the same for Open and Save as", async () => {
    const be = fakeBackend();
    const toasts: string[] = [];
    await openChipFile(empty(), be, chip, (s) => toasts.push(s));
    await saveChipFileAs(empty(), be, chip, (s) => toasts.push(s));
    expect(toasts).toEqual(["This file isn't in the note anymore.", "This file isn't in the note anymore."]);
    expect(be.open).not.toHaveBeenCalled();
    expect(be.saveDialog).not.toHaveBeenCalled();
  });

  it("a program is only shown; error codes read as their texts", async () => {
    const toasts: string[] = [];
    await openChipFile(withKey(), fakeBackend({ open: vi.fn(async () => ({ how: "shown" })) }), chip, (s) =>
      toasts.push(s),
    );
    await openChipFile(
      withKey(),
      fakeBackend({ open: vi.fn(async () => Promise.reject("file-open-failed")) }),
      chip,
      (s) => toasts.push(s),
    );
    await openChipFile(withKey(), fakeBackend({ open: vi.fn(async () => Promise.reject("weird")) }), chip, (s) =>
      toasts.push(s),
    );
    expect(toasts).toEqual([
      "Programs and scripts don't run from a note. It's selected in the file manager instead.",
      "Couldn't open the file.",
      "Something went wrong with that file.",
    ]);
  });

  it("save as offers the name with a filter named by its extension", async () => {
    const be = fakeBackend();
    const toasts: string[] = [];
    await saveChipFileAs(withKey(), be, chip, (s) => toasts.push(s));
    expect(be.saveDialog).toHaveBeenCalledWith({
      defaultPath: "run.sh",
      filters: [{ name: "SH", extensions: ["sh"] }],
    });
    expect(be.saveAs).toHaveBeenCalledWith(chip.media, "/tmp/out.bin");
    expect(toasts).toEqual(["Saved."]);
  });

  it("a double press is two plain primary presses on one chip within 450 ms and 6 px", () => {
    const p = (id: string, time: number, x = 0, extra: Partial<{ button: number; modifiers: boolean }> = {}) => ({
      id,
      time,
      x,
      y: 0,
      button: 0,
      modifiers: false,
      ...extra,
    });
    const d = new DoublePress();
    expect([d.press(p("a", 0)), d.press(p("a", 450, 6))]).toEqual([false, true]);
    expect([d.press(p("a", 1000)), d.press(p("a", 1451))]).toEqual([false, false]);
    expect([d.press(p("a", 2000)), d.press(p("b", 2100))]).toEqual([false, false]);
    expect([d.press(p("a", 3000)), d.press(p("a", 3100, 7))]).toEqual([false, false]);
    expect([d.press(p("a", 4000)), d.press(p("a", 4100, 0, { modifiers: true }))]).toEqual([false, false]);
  });
});
