// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { click, render, type Rendered } from "../testing/render";
import { nextShownStep, TOUR_STEPS } from "./tourSteps";
import { WelcomeTour } from "./WelcomeTour";

describe("welcome tour steps", () => {
  const moodle = TOUR_STEPS.findIndex((s) => s.anchor === "nb-moodle");
  const only =
    (...anchors: string[]) =>
    (a: string) =>
      anchors.includes(a);
  it.each([
    ["Home's first anchor is shown first", 0, only("home-blank", "home-add"), false, 0],
    ["Home still loading: wait", 0, only(), false, null],
    ["after Home's steps the notebook's wait for a notebook", 4, only("home-blank"), false, null],
    ["in a notebook Home's steps are passed over", 1, only("nb-home", "nb-canvas"), true, 4],
    ["a single note has no list: passed over", 5, only("nb-canvas", "nb-pdf"), true, 6],
    ["nothing left", TOUR_STEPS.length - 1, only(), true, TOUR_STEPS.length],
    [
      "the Moodle button, shown only for its step, is pointed at in a notebook",
      moodle,
      only("nb-sidebar"),
      true,
      moodle,
    ],
    ["a single note shows no Moodle button: passed over", moodle, only("nb-canvas"), true, TOUR_STEPS.length],
  ])("%s", (_name, from, present, inNotebook, expected) => {
    expect(nextShownStep(from, present, inNotebook)).toBe(expected);
  });
});

describe("welcome tour", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    // jsdom lays nothing out; every element counts as shown.
    vi.spyOn(Element.prototype, "getClientRects").mockReturnValue([{}] as unknown as DOMRectList);
  });
  let view: Rendered | null = null;
  afterEach(() => {
    view?.unmount();
    vi.useRealTimers();
    vi.restoreAllMocks();
    document.body.innerHTML = "";
  });

  function button(text: string): Element | null {
    return [...document.querySelectorAll(".tour-card button")].find((b) => b.textContent === text) ?? null;
  }

  function page(html: string) {
    const host = document.createElement("div");
    host.innerHTML = html;
    document.body.appendChild(host);
    return host;
  }

  it("steps over the anchors on the page, keeps the current one on the root and announces each move", () => {
    const host = page(`<button data-tour="home-blank"></button><button data-tour="home-add"></button>
      <button data-tour="home-ask"></button><button data-tour="home-settings"></button>`);
    const moves: (string | null)[] = [];
    const listen = (e: Event) => moves.push((e as CustomEvent<{ at: string | null }>).detail.at);
    window.addEventListener("tessarine-tour", listen);
    const onDone = vi.fn();
    view = render(<WelcomeTour onDone={onDone} />);
    expect(document.documentElement.dataset.tourAt).toBe("home-blank");
    expect(document.querySelector(".tour-text")?.textContent).toBe(TOUR_STEPS[0].text);
    for (let i = 0; i < 4; i++) click(button("Next"));
    // Home is done; the notebook's steps wait for a notebook.
    expect(document.querySelector(".tour-card")).toBeNull();
    expect(document.documentElement.dataset.tourAt).toBeUndefined();
    host.innerHTML = `<div class="notebook"><button data-tour="nb-home"></button><div data-tour="nb-canvas"></div></div>`;
    act(() => void vi.advanceTimersByTime(300));
    expect(document.documentElement.dataset.tourAt).toBe("nb-home");
    click(button("Next"));
    expect(document.documentElement.dataset.tourAt).toBe("nb-canvas");
    expect(onDone).not.toHaveBeenCalled();
    click(button("Done"));
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(moves.slice(0, 5)).toEqual(["home-blank", "home-add", "home-ask", "home-settings", null]);
    window.removeEventListener("tessarine-tour", listen);
  });

  it("points at the Moodle button before the notebook shows it, and waits for it to appear", () => {
    const host = page(
      `<div class="notebook"><div data-tour="nb-sidebar"></div><button data-tour="nb-ask"></button></div>`,
    );
    const onDone = vi.fn();
    view = render(<WelcomeTour onDone={onDone} />);
    expect(document.documentElement.dataset.tourAt).toBe("nb-sidebar");
    click(button("Next"));
    expect(document.documentElement.dataset.tourAt).toBe("nb-ask");
    click(button("Next"));
    // The notebook shows its Moodle button while the tour points at it.
    expect(document.documentElement.dataset.tourAt).toBe("nb-moodle");
    expect(document.querySelector(".tour-card")).toBeNull();
    host
      .querySelector(".notebook")!
      .insertAdjacentHTML("beforeend", `<button data-tour="nb-moodle" data-tour-only=""></button>`);
    act(() => void vi.advanceTimersByTime(300));
    // The button goes when the tour ends: the step says how to keep it.
    expect(document.querySelector(".tour-text")?.textContent).toBe(
      "Your course's Moodle beside the notes: files you take from it land on the note. To keep this button, turn on the Moodle course browser in Settings, Study.",
    );
    click(button("Done"));
    expect(onDone).toHaveBeenCalledTimes(1);
  });

  it("a Moodle button the notebook shows anyway is pointed at with the plain text", () => {
    page(`<div class="notebook"><button data-tour="nb-moodle"></button></div>`);
    view = render(<WelcomeTour onDone={vi.fn()} />);
    expect(document.documentElement.dataset.tourAt).toBe("nb-moodle");
    expect(document.querySelector(".tour-text")?.textContent).toBe(TOUR_STEPS.at(-1)!.text);
  });

  it("Skip ends the tour at once", () => {
    page(`<button data-tour="home-blank"></button>`);
    const onDone = vi.fn();
    view = render(<WelcomeTour onDone={onDone} />);
    click(button("Skip tour"));
    expect(onDone).toHaveBeenCalledTimes(1);
  });
});
