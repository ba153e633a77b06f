// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { chosenHost, subscribeHost } from "../../ask/runner";
import { render } from "../testing/render";
import { useSidePanes } from "./useSidePanes";

describe("the side panes' chosen assistant", () => {
  it("a choice made through the panes (the study desk's ask here) is the one the quick-ask runner and its followers see", () => {
    let panes: ReturnType<typeof useSidePanes> | null = null;
    const Probe = () => {
      panes = useSidePanes();
      return null;
    };
    const shown = render(<Probe />);
    const seen: string[] = [];
    const stop = subscribeHost(() => seen.push(chosenHost()));
    panes!.setHost("gemini");
    panes!.setHost("chatgpt");
    panes!.setHost("not a host");
    expect([seen, localStorage.getItem("tn.ask.host")]).toEqual([["gemini", "chatgpt", "claude"], "claude"]);
    stop();
    shown.unmount();
  });
});
