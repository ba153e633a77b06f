import { describe, expect, it } from "vitest";
import { createKeyBindings } from "../keys/keyBindings";
import { routeAppKey, appActionFor, type KeyInfo, type PageState } from "./keyRouting";

const kb = createKeyBindings({ storage: () => undefined, announce: () => undefined });
const home: PageState = {
  fullscreen: false,
  focusInField: false,
  popupShown: false,
  backdropShown: false,
  notebookShown: false,
};
const key = (k: string, mods: Partial<KeyInfo> = {}): KeyInfo => ({
  key: k,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  repeat: false,
  ...mods,
});

describe("routing application keys", () => {
  it("sends Mouse4 back on Home but leaves it to an open notebook", () => {
    expect(appActionFor("Mouse4", home, kb)).toBe("back");
    expect(appActionFor("Mouse4", { ...home, notebookShown: true }, kb)).toBeNull();
    expect(appActionFor("Ctrl+K", { ...home, notebookShown: true }, kb)).toBe("quickAsk");
  });

  it.each<[string, KeyInfo, PageState, string]>([
    ["F11 toggles full screen", key("F11"), home, "toggleFullscreen"],
    ["F11 in a field does nothing", key("F11"), { ...home, focusInField: true }, "none"],
    ["Escape leaves full screen", key("Escape"), { ...home, fullscreen: true }, "leaveFullscreen"],
    [
      "Escape with a menu open keeps full screen",
      key("Escape"),
      { ...home, fullscreen: true, popupShown: true },
      "none",
    ],
    ["? opens the overview", key("?", { shiftKey: true }), home, "shortcuts"],
    ["? over a dialog does not", key("?"), { ...home, backdropShown: true }, "none"],
    ["Ctrl+? is no overview", key("?", { ctrlKey: true }), home, "none"],
  ])("%s", (_name, event, page, kind) => {
    expect(routeAppKey(event, page, kb).kind).toBe(kind);
  });

  it("runs app actions, but not a repeated analyze and nothing while capturing", () => {
    expect(routeAppKey(key("ArrowRight", { altKey: true }), home, kb)).toEqual({ kind: "action", id: "forward" });
    expect(routeAppKey(key("A", { ctrlKey: true, shiftKey: true, repeat: true }), home, kb).kind).toBe("none");
    kb.setCapturing(true);
    expect(routeAppKey(key("ArrowRight", { altKey: true }), home, kb).kind).toBe("none");
    kb.setCapturing(false);
  });
});
