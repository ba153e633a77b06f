import { describe, expect, it } from "vitest";
import { HOME, type ViewLocation } from "./navigation";
import { addressFragment, locationFromFragment, startHistory } from "./pageAddress";

describe("the shown place kept in the page's address", () => {
  it.each<[string, ViewLocation, ViewLocation]>([
    ["Home", HOME, HOME],
    [
      "a note of a notebook, with characters an address escapes",
      { view: "notebook", path: "/n/Physik #2", notePath: "/n/Physik #2/Woche 3 & 4 %.note" },
      { view: "notebook", path: "/n/Physik #2", notePath: "/n/Physik #2/Woche 3 & 4 %.note" },
    ],
    ["a notebook without a note", { view: "notebook", path: "/n/Maths" }, { view: "notebook", path: "/n/Maths" }],
    [
      "a note on its own, a one-off search left out",
      { view: "standalone", path: "/tmp/a.note", find: "momentum" },
      { view: "standalone", path: "/tmp/a.note" },
    ],
    [
      "a notebook's export request left out",
      { view: "notebook", path: "/n/Maths", notePath: "/n/Maths/a.note", exportAll: true, find: "x" },
      { view: "notebook", path: "/n/Maths", notePath: "/n/Maths/a.note" },
    ],
  ])("%s comes back after a reload", (_name, shown, back) => {
    expect(startHistory(addressFragment(shown)).current).toEqual(back);
  });

  it.each(["", "#", "#nonsense", "#%7B", '#{"view":"notebook"}', '#{"view":"settings","path":"/x"}', "#null"])(
    "an address fragment %j that names no place starts on Home",
    (fragment) => {
      expect(locationFromFragment(fragment)).toBeNull();
      expect(startHistory(fragment)).toEqual({ current: HOME, back: [], forward: [] });
    },
  );
});
