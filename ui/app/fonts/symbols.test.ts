import { execFileSync } from "node:child_process";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

describe("interface signs", () => {
  it("every character the interface shows is carried by a font shipped with it", () => {
    const tool = resolve(import.meta.dirname, "../../../tools/ui-symbol-font.mjs");
    let report = "";
    try {
      execFileSync("node", [tool, "--check"], { encoding: "utf8", stdio: "pipe" });
    } catch (error) {
      report = String((error as { stderr?: string }).stderr ?? error);
    }
    expect(report).toBe("");
  }, 30000);
});
