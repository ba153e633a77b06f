import { existsSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { pageInputs } from "./vite.config";

describe("built pages", () => {
  it("ship the application's page alone; only the test build adds the harness pages", () => {
    expect(Object.keys(pageInputs(false))).toEqual(["main"]);
    const test = pageInputs(true);
    expect(Object.keys(test).sort()).toEqual(["harness", "main", "settingsHarness"]);
    for (const page of Object.values(test)) expect(existsSync(page)).toBe(true);
  });
});
