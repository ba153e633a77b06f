import { describe, expect, it } from "vitest";
import { cardsWithLoaded, rekeyed, savedCardsWith } from "./savedCards";

type Card = { id: string; [key: string]: unknown };

const area = (key: string) => ({ key, x: 10, y: 20, w: 100, h: 50 });
const record = (id: string, key = "/nb/Old.note", extra: object = {}) => ({
  id,
  question: "Q" + id,
  area: area(key),
  ...extra,
});

describe("saved quick-ask cards in a note", () => {
  it("re-keys a record, a seed or a card to the note's current path, and leaves the rest", () => {
    expect(rekeyed(record("a"), "/nb/New.note").area.key).toBe("/nb/New.note");
    const current = record("a", "/nb/New.note");
    expect(rekeyed(current, "/nb/New.note")).toBe(current);
    const noArea = { id: "b", area: null };
    expect(rekeyed(noArea, "/nb/New.note")).toBe(noArea);
    expect(rekeyed("not a record", "/nb/New.note")).toBe("not a record");
  });

  it("changes only the card's own entry and keeps what it cannot read", () => {
    const unreadable = { question: "stored by a newer version without an id" };
    const stored = [unreadable, record("a"), "junk", record("b")];
    const cases: { what: string; id: string; next: Record<string, unknown> | null; want: unknown[] | null }[] = [
      {
        what: "replaces by id",
        id: "a",
        next: record("a", "/nb/Old.note", { collapsed: true }),
        want: [unreadable, record("a", "/nb/Old.note", { collapsed: true }), "junk", record("b")],
      },
      { what: "adds a new card", id: "c", next: record("c"), want: [...stored, record("c")] },
      { what: "removes by id", id: "b", next: null, want: [unreadable, record("a"), "junk"] },
      { what: "an unchanged record is no change", id: "a", next: record("a"), want: null },
      { what: "removing a card the note does not hold is no change", id: "z", next: null, want: null },
    ];
    for (const c of cases) expect(savedCardsWith(stored, c.id, c.next), c.what).toEqual(c.want);
    expect(savedCardsWith(undefined, "a", record("a"))).toEqual([record("a")]);
  });

  it("adds the records of an opened note and re-keys the cards already open", () => {
    const free: Card = { id: "free", question: "not from a note" };
    const openSaved: Card = { id: "a", saved: record("a", "/nb/Old.note") };
    const openSeed: Card = { id: "b", question: "asked here", area: area("/nb/Old.note") };
    const next = cardsWithLoaded(
      [free, openSaved, openSeed],
      "/nb/New.note",
      [record("a"), record("b"), record("c"), { question: "no id" }],
      8,
    );
    expect(next.map((c) => c.id)).toEqual(["free", "a", "b", "c"]);
    expect(next[0]).toBe(free);
    expect((next[1].saved as { area: { key: string } }).area.key).toBe("/nb/New.note");
    expect((next[2].area as { key: string }).key).toBe("/nb/New.note");
    expect((next[3].saved as { area: { key: string } }).area.key).toBe("/nb/New.note");

    const same: Card[] = [{ id: "a", saved: record("a", "/nb/New.note") }];
    expect(cardsWithLoaded(same, "/nb/New.note", [record("a", "/nb/New.note")], 8)).toBe(same);
    expect(
      cardsWithLoaded<Card>([], "/nb/New.note", [record("a"), record("b"), record("c")], 2).map((c) => c.id),
    ).toEqual(["b", "c"]);
  });
});
