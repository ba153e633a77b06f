// @vitest-environment jsdom
// The sign-in and two-factor banners with a mocked command call.

import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import { invoke } from "../../app/bridge";
import type { MoodleMessage } from "../../app/api";
import { buttonByText, render, type Rendered } from "../../app/testing/render";
import { useBanners } from "./Banners";

const invokeMock = vi.mocked(invoke);
let answers: Record<string, unknown> = {};
let status: string[] = [];
let send: (msg: MoodleMessage) => void = () => undefined;
let view: Rendered | null = null;

function Harness() {
  const banners = useBanners({
    startAddress: () => "https://moodle.uni.test/my/courses.php",
    setStatus: (text) => status.push(text),
    onMoodle: (url) => url.startsWith("https://moodle.uni.test/"),
  });
  send = banners.onMessage;
  return <div>{banners.view}</div>;
}

const settle = () => act(async () => await new Promise((r) => setTimeout(r, 0)));
const message = async (msg: MoodleMessage) => {
  act(() => send(msg));
  await settle();
};
const calls = () => invokeMock.mock.calls.map(([command, args]) => [command, args]);
const text = () => view!.container.textContent ?? "";

function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

beforeEach(async () => {
  answers = { moodle_totp_saved: false, moodle_login_rejected: false };
  status = [];
  invokeMock.mockReset();
  invokeMock.mockImplementation(async (command: string) => answers[command] ?? null);
  view = render(<Harness />);
  await settle();
  invokeMock.mockClear();
});

afterEach(() => {
  view?.unmount();
  view = null;
});

describe("the two-factor prompt", () => {
  it("keeps only digits, submits six once, and says a typed code was refused", async () => {
    await message({ type: "login-mfa", active: true });
    expect(text()).toContain("Enter the 6-digit code from your authenticator app");
    const field = view!.container.querySelector<HTMLInputElement>(".moodle-mfa-code")!;
    let typed = "";
    for (const ch of ["1", "2", "a", "3", "4", "5", "6"]) {
      typed = field.value + ch;
      type(field, typed);
    }
    await settle();
    expect(field.value).toBe("123456");
    expect(calls()).toEqual([["moodle_submit_otp", { code: "123456" }]]);
    await message({ type: "login-mfa", active: true });
    expect(text()).toContain("That code wasn't accepted. Try the next one");
    expect(text()).toContain("Fill codes automatically…");
  });

  it("after the automatic codes were used up offers setting up again", async () => {
    answers.moodle_totp_saved = true;
    view!.unmount();
    view = render(<Harness />);
    await settle();
    await message({ type: "login-mfa", active: true, autoFailed: true });
    expect(text()).toContain("Tessarine's code wasn't accepted. Enter one from your app");
    expect(text()).toContain("Set up again…");
    await message({ type: "page", phase: "finished", url: "https://moodle.uni.test/my/" });
    expect(view!.container.querySelector(".moodle-mfa")).toBeNull();
  });
});

describe("two-factor setup", () => {
  async function toConfirm() {
    await message({ type: "login-mfa", active: true });
    act(() => buttonByText(view!.container, "Fill codes automatically…").click());
    await settle();
    await message({ type: "totp-found" });
    invokeMock.mockClear();
  }

  it("shows the current code in two halves with its seconds", async () => {
    answers.moodle_totp_code = { code: "123456", left: 17 };
    await toConfirm();
    await settle();
    expect(view!.container.querySelector(".moodle-totp-code")!.textContent).toBe("123 456 17s");
    expect(view!.container.querySelector(".moodle-totp-code")!.getAttribute("aria-label")).toBe("Current code 123456");
  });

  it("Cancel while confirming removes the key just saved, Done keeps it", async () => {
    await toConfirm();
    act(() => buttonByText(view!.container, "Cancel").click());
    await settle();
    const order = calls().filter(([c]) => c !== "moodle_totp_code");
    expect(order).toEqual([
      ["moodle_totp_setup", { on: false }],
      ["moodle_clear_totp", {}],
      ["moodle_nav", { url: "https://moodle.uni.test/my/courses.php" }],
    ]);

    await toConfirm();
    act(() => buttonByText(view!.container, "Done").click());
    await settle();
    expect(calls().map(([c]) => c)).not.toContain("moodle_clear_totp");
    expect(calls().map(([c]) => c)).toContain("moodle_nav");
  });

  it("a key error shows while setup is open and changes nothing otherwise", async () => {
    await message({ type: "totp-error", message: "bad key" });
    expect(text()).toBe("");
    await message({ type: "login-mfa", active: true });
    act(() => buttonByText(view!.container, "Fill codes automatically…").click());
    await settle();
    expect(calls()[0]).toEqual(["moodle_totp_setup", { on: true }]);
    expect(text()).toContain(
      "The key is stored encrypted for your user account, so anyone signed in as you on this computer could pass Orvel's two-factor check.",
    );
    await message({ type: "totp-error", message: "bad key" });
    expect(text()).toContain("bad key");
  });
});

describe("password prompt and save offer", () => {
  it("saves a trimmed password, ignores a blank one, and offers to save a typed sign-in", async () => {
    await message({ type: "login-password-rejected" });
    const field = view!.container.querySelector<HTMLInputElement>("input[type=password]")!;
    type(field, "   ");
    act(() =>
      view!.container.querySelector("form.moodle-password")!.dispatchEvent(new Event("submit", { bubbles: true })),
    );
    expect(calls()).toEqual([]);
    type(field, " n3w ");
    act(() => buttonByText(view!.container, "Save").click());
    await settle();
    expect(calls()).toEqual([["moodle_update_password", { password: "n3w" }]]);
    expect(status.at(-1)).toBe("Signing in…");

    await message({ type: "login-save-offer" });
    expect(text()).toContain(
      "Save Moodle sign-in on this computer? Stored only locally and encrypted for your user account.",
    );
    act(() => buttonByText(view!.container, "Save sign-in").click());
    await settle();
    expect(status.at(-1)).toBe("Moodle sign-in saved on this computer.");
  });
});
