import { afterEach, describe, expect, it } from "vitest";
import { dayClock, msUntilNextDay, relativeDate } from "./relativeDate";

// Tuesday, 31 March 2026, noon local time.
const NOW = new Date(2026, 2, 31, 12, 0);
const at = (y: number, m: number, d: number, h = 9) => new Date(y, m - 1, d, h);

describe("relativeDate", () => {
  it.each([
    ["later today", at(2026, 3, 31, 23), "Today"],
    ["earlier today", at(2026, 3, 31, 0), "Today"],
    ["the day before, though in this week", at(2026, 3, 30), "Yesterday"],
    ["Sunday, two days back, is last week", at(2026, 3, 29), "Last week"],
    ["Monday of last week", at(2026, 3, 23), "Last week"],
    ["two weeks back", at(2026, 3, 16), "2 weeks ago"],
    ["same month, four weeks back", at(2026, 3, 2), "4 weeks ago"],
    ["previous month, within four weeks", at(2026, 3, 1), "5 weeks ago"],
    ["previous month, beyond four weeks", at(2026, 2, 19), "Last month"],
    ["40 days back in the previous month", at(2026, 2, 20), "Last month"],
    ["two months back", at(2026, 1, 15), "January"],
    ["eleven months back", at(2025, 4, 30), "April"],
    ["twelve months back", at(2025, 3, 31), "Last year"],
    ["two calendar years back", at(2024, 12, 31), "2 years ago"],
    ["ten years back", at(2016, 6, 1), "10 years ago"],
    ["tomorrow", at(2026, 4, 1), ""],
  ])("%s", (_, when, phrase) => {
    expect(relativeDate(when, NOW)).toBe(phrase);
  });

  it("names the weekday within the same Monday-based week", () => {
    const thursday = new Date(2026, 3, 2, 18); // Thursday 2 April
    expect(relativeDate(at(2026, 3, 30), thursday)).toBe("Monday");
    expect(relativeDate(at(2026, 3, 31), thursday)).toBe("Tuesday");
    expect(relativeDate(at(2026, 4, 1), thursday)).toBe("Yesterday");
    // Sunday ends the week: the Monday before is still "this week".
    expect(relativeDate(at(2026, 3, 30), new Date(2026, 3, 5, 10))).toBe("Monday");
  });

  it.each([
    ["invalid text", "not a date"],
    ["NaN", Number.NaN],
    ["null", null],
    ["empty", ""],
  ])("is empty for %s", (_, value) => {
    expect(relativeDate(value as never, NOW)).toBe("");
  });

  it("takes milliseconds and ISO text as well as dates", () => {
    expect(relativeDate(at(2026, 3, 30).getTime(), NOW)).toBe("Yesterday");
    expect(relativeDate(at(2026, 3, 16).toISOString(), NOW)).toBe("2 weeks ago");
  });
});

describe("across a clock change", () => {
  const savedTz = process.env.TZ;
  afterEach(() => {
    process.env.TZ = savedTz;
  });

  it("counts calendar days, not 24-hour spans", () => {
    process.env.TZ = "Europe/Berlin";
    // Clocks went forward on 29 March 2026: only 23 hours lie between these.
    const now = new Date(2026, 2, 30, 0, 30);
    expect(relativeDate(new Date(2026, 2, 29, 0, 30), now)).toBe("Yesterday");
    expect(relativeDate(new Date(2026, 2, 29, 1, 30), now)).toBe("Yesterday");
    expect(relativeDate(new Date(2026, 2, 30, 0, 10), now)).toBe("Today");
  });
});

describe("the day clock", () => {
  it("keeps one value through the day and changes just after midnight", () => {
    const morning = new Date(2026, 2, 31, 0, 0, 1);
    const night = new Date(2026, 2, 31, 23, 59, 59);
    expect(dayClock(morning)).toBe(dayClock(night));
    const wait = msUntilNextDay(night);
    expect(wait).toBeGreaterThan(1000);
    expect(wait).toBeLessThanOrEqual(2000);
    expect(dayClock(new Date(night.getTime() + wait))).toBe(dayClock(night) + 1);
    expect(dayClock(new Date(night.getTime() + wait - 1001))).toBe(dayClock(night));
  });
});
