import { describe, expect, it } from "vitest";
import type { CanvasObject, FileObject, GroupObject, ImageObject, PdfObject } from "../../editor/model";
import { placeItems, placementLabel, type ProbedItem } from "./layout";

const item = (name: string, mime = "application/octet-stream", size = 10) => ({
  key: `media/${name}`,
  mime,
  size,
  name,
});
const rect = (id: string, z: number): CanvasObject =>
  ({ id, type: "image", x: 0, y: 0, z, media: "media/q.png", width: 10, height: 10 }) as CanvasObject;

describe("placing stored items at a point", () => {
  it("three pictures of different shapes share the first one's fitted width and stack 14 apart", () => {
    const probed: ProbedItem[] = [
      { kind: "picture", item: item("a.png", "image/png"), w: 840, h: 420 },
      { kind: "picture", item: item("b.png", "image/png"), w: 100, h: 300 },
      { kind: "picture", item: item("c.png", "image/png"), w: 50, h: 25 },
    ];
    const p = placeItems([rect("r", 7)], probed, { x: 500, y: 400 }, "default");
    const imgs = p.added as ImageObject[];
    expect(imgs.map((i) => i.width)).toEqual([420, 420, 420]);
    expect(imgs.map((i) => i.height)).toEqual([210, 1260, 210]);
    expect(imgs[0].y).toBe(400 - 105);
    expect(imgs[1].y).toBe(imgs[0].y + 210 + 14);
    expect(imgs[2].y).toBe(imgs[1].y + 1260 + 14);
    expect(imgs.every((i) => i.x === 500 - 210)).toBe(true);
    expect(imgs.map((i) => i.z)).toEqual([8, 9, 10]);
    expect(Object.keys(p.media)).toEqual(["media/a.png", "media/b.png", "media/c.png"]);
    expect(placementLabel(probed)).toBe("insert-file");
  });

  it("chips start 26 above the point, 62 apart, then PDFs below everything 20 under them", () => {
    const probed: ProbedItem[] = [
      { kind: "file", item: item("a.zip"), nameWidth: 150 },
      { kind: "pdf", item: item("d.pdf", "application/pdf"), aspects: [1.5, 1] },
      { kind: "file", item: item("talk.mp3", "audio/mpeg"), nameWidth: null },
    ];
    const p = placeItems([rect("r", -3), rect("s", 4)], probed, { x: 300, y: 200 }, "default");
    const [a, b, pdf] = p.added as [FileObject, FileObject, PdfObject];
    expect([a.y, b.y]).toEqual([174, 236]);
    expect([a.width, a.height, a.x]).toEqual([220, 52, 190]);
    expect([b.width, b.height]).toEqual([280, 72]);
    expect([a.z, b.z]).toEqual([5, 6]);
    expect(a.id).toMatch(/^f_[0-9a-f]{16}$/);
    expect(pdf).toMatchObject({
      type: "pdf",
      x: -10,
      y: 200 - 26 + 124 + 20,
      z: -4,
      pages: [1, 2],
      layout: "stack",
      pageWidth: 620,
      gap: 14,
      numbering: "default",
    });
    expect(placementLabel(probed)).toBe("insert-pdf");
  });

  it("PDFs alone go at the point, each 40 under the previous one's pages", () => {
    const probed: ProbedItem[] = [
      { kind: "pdf", item: item("a.pdf", "application/pdf"), aspects: [1, 1] },
      { kind: "pdf", item: item("b.pdf", "application/pdf"), aspects: [0.5] },
    ];
    const [a, b] = placeItems([], probed, { x: 310, y: 100 }, "custom").added as PdfObject[];
    expect([a.x, a.y, a.z, b.z]).toEqual([0, 100, -2, -1]);
    expect(b.y).toBe(100 + 620 + 14 + 620 + 40);
  });

  it("a new object inside an open fold joins it", () => {
    const fold: GroupObject = { id: "g_1", type: "group", x: 0, y: 0, z: 1, width: 800, min_height: 600, children: [] };
    const p = placeItems(
      [fold],
      [{ kind: "file", item: item("a.txt"), nameWidth: 100 }],
      { x: 200, y: 200 },
      "default",
    );
    const g = p.objects.find((o) => o.id === "g_1") as GroupObject;
    expect(g.children).toEqual([p.added[0].id]);
  });
});
