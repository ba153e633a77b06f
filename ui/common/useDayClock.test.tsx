// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { render } from "../app/testing/render";
import { relativeDate } from "./relativeDate";
import { useDayClock } from "./useDayClock";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 31, 23, 59, 0));
});
afterEach(() => {
  vi.useRealTimers();
});

function Phrase({ when }: { when: Date }) {
  useDayClock();
  return <span>{relativeDate(when)}</span>;
}

it("re-renders its phrase just after midnight", () => {
  const view = render(<Phrase when={new Date(2026, 2, 31, 9)} />);
  expect(view.container.textContent).toBe("Today");
  act(() => vi.advanceTimersByTime(60000));
  expect(view.container.textContent).toBe("Today");
  act(() => vi.advanceTimersByTime(1000));
  expect(view.container.textContent).toBe("Yesterday");
  view.unmount();
});
