import { describe, expect, it } from "vitest";
import { EditHistory } from "./history";
import type { JsonObject } from "./model";

function setup() {
  let doc: JsonObject = { n: 0 };
  let t = 0;
  const h = new EditHistory(
    {
      current: () => doc,
      restore: (d) => {
        doc = d;
      },
    },
    () => t,
  );
  return {
    h,
    edit(label: string, coalesce = 0, at = t) {
      t = at;
      h.checkpoint(label, coalesce);
      doc = { n: (doc.n as number) + 1 };
    },
    doc: () => doc,
  };
}

describe("edit history", () => {
  it("the 201st checkpoint drops the oldest", () => {
    const s = setup();
    for (let i = 0; i < 201; i++) s.edit("stroke");
    expect(s.h.undoDepth).toBe(200);
    while (s.h.undo());
    expect(s.doc()).toEqual({ n: 1 });
  });

  it("three nudges within 700 ms of each other undo as one step", () => {
    const s = setup();
    s.edit("stroke", 0, 0);
    s.edit("nudge", 700, 1000);
    s.edit("nudge", 700, 1600);
    s.edit("nudge", 700, 2200);
    expect(s.doc()).toEqual({ n: 4 });
    s.h.undo();
    expect(s.doc()).toEqual({ n: 1 });
  });

  it("a pause of 700 ms ends the coalescing window", () => {
    const s = setup();
    s.edit("nudge", 700, 0);
    s.edit("nudge", 700, 700);
    expect(s.h.undoDepth).toBe(2);
  });

  it("redo replays, and a new checkpoint after an undo empties the redo stack", () => {
    const s = setup();
    s.edit("a");
    s.edit("b");
    s.h.undo();
    expect(s.doc()).toEqual({ n: 1 });
    s.h.redo();
    expect(s.doc()).toEqual({ n: 2 });
    s.h.undo();
    s.edit("c");
    expect(s.h.redo()).toBe(false);
  });

  it("checkpoints taken while restoring are ignored", () => {
    let doc: JsonObject = { n: 1 };
    const h: EditHistory = new EditHistory(
      {
        current: () => doc,
        restore: (d) => {
          h.checkpoint("x");
          doc = d;
        },
      },
      () => 0,
    );
    h.checkpoint("a");
    doc = { n: 2 };
    h.undo();
    expect(h.undoDepth).toBe(0);
    expect(h.redoDepth).toBe(1);
  });
});
