import { describe, expect, it, vi } from "vitest";
import { endSession, onSessionEnd } from "./sessionEnd";

describe("the end of the session", () => {
  it("ends the program after every part made its work safe, also when one fails", async () => {
    const order: string[] = [];
    const stops = [
      onSessionEnd(async (limit) => {
        await new Promise((resolve) => setTimeout(resolve, 5));
        order.push(`saved within ${limit}`);
      }),
      onSessionEnd(() => Promise.reject(new Error("broken"))),
    ];
    const exit = vi.fn(async () => order.push("exit"));
    await endSession(exit, 1234);
    expect(order).toEqual(["saved within 1234", "exit"]);

    stops.forEach((stop) => stop());
    await endSession(exit);
    expect(exit).toHaveBeenCalledTimes(2);
    expect(order).toEqual(["saved within 1234", "exit", "exit"]);
  });
});
