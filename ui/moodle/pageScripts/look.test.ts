// @vitest-environment jsdom
// The look script run in jsdom pages: translation of the chrome, the two
// tabs of a course overview, and undoing every mark.

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { lookParts, lookScript, safeColour, sortedPhrases, type LookInputs } from "./look";
import { PHRASES } from "./phrases";

const base: LookInputs = { on: true, tab: "lectures", names: {}, colours: {}, federationDomain: "fed.test" };
const run = (over: Partial<LookInputs> = {}) => new Function(lookScript({ ...base, ...over }))();

const OVERVIEW = `<nav class="navbar"><a class="nav-link">Meine Kurse</a><span title="Kursbild">Kursbild</span>
  <span>Kurs anzeigen und mehr</span></nav>
  <div id="region-main"><div class="course-card"><a href="/course/view.php?id=1"><b>Technische Mechanik 1</b>
  <input type="checkbox"></a></div>
  <div class="course-card"><a href="/course/view.php?id=2">Übung Mechanik 1</a></div></div>`;

beforeEach(() => {
  (window as unknown as Record<string, MutationObserver | undefined>).__tnLookObs?.disconnect();
  document.documentElement.className = "";
  document.head.innerHTML = "";
  document.body.innerHTML = OVERVIEW;
  sessionStorage.clear();
  window.history.replaceState({}, "", "/my/courses.php");
});

afterEach(() => {
  (window as unknown as Record<string, MutationObserver | undefined>).__tnLookObs?.disconnect();
});

describe("the look script", () => {
  it("carries all 215 phrases, longest first with the table's order among equals", () => {
    expect(PHRASES).toHaveLength(215);
    const sorted = sortedPhrases();
    expect(sorted[0][0]).toBe("Suche nach Aktivitätstyp oder Aktivitätsname");
    const lengths = sorted.map(([de]) => de.length);
    expect(lengths).toEqual([...lengths].sort((a, b) => b - a));
    const fours = sorted.filter(([de]) => de.length === 4).map(([de]) => de);
    expect(fours).toEqual(["Menü", "Kurs", "Mehr", "Alle", "Buch", "Test"]);
  });

  it("translates whole labels, and long phrases only between non-letters", () => {
    const table = sortedPhrases();
    expect(lookParts.translateValue("  Meine Kurse ", table)).toBe("  My courses ");
    expect(lookParts.translateValue("Kursbild", table)).toBe("Course image");
    expect(lookParts.translateValue("Kurs anzeigen und mehr", table)).toBe("Kurs anzeigen und mehr");
    expect(lookParts.translateValue("Siehe: Zum Hauptinhalt springen!", table)).toBe("Siehe: Skip to main content!");
    expect(lookParts.translateValue("XZum Hauptinhalt springen", table)).toBe("XZum Hauptinhalt springen");
  });

  it("splits an overview into lectures and exercises and restores every link on undo", () => {
    const links = () => Array.from(document.querySelectorAll("#region-main a"));
    const before = links().map((a) => a.innerHTML);
    run();
    const nav = document.querySelector(".navbar")!;
    expect(nav.querySelector("a")!.textContent).toBe("My courses");
    expect(nav.querySelector("span")!.textContent).toBe("Course image");
    expect(nav.querySelector("span")!.getAttribute("title")).toBe("Course image");
    expect(nav.querySelectorAll("span")[1].textContent).toBe("Kurs anzeigen und mehr");
    const tabs = document.getElementById("tn-tabs")!;
    expect(Array.from(tabs.querySelectorAll("button")).map((b) => b.textContent)).toEqual(["Lectures", "Exercises"]);
    const [lecture, exercise] = links();
    expect(exercise.closest(".course-card")!.getAttribute("data-tn-hide")).toBe("1");
    expect(lecture.closest(".course-card")!.hasAttribute("data-tn-hide")).toBe(false);
    expect(lecture.querySelector(".tn-short")!.textContent).toBe("Technische Mechanik 1");
    expect(lecture.querySelector("input")).not.toBeNull();

    (tabs.querySelector("[data-tn-tab='exercises']") as HTMLButtonElement).click();
    expect(sessionStorage.getItem("tn-tab")).toBe("exercises");
    expect(exercise.closest(".course-card")!.hasAttribute("data-tn-hide")).toBe(false);
    expect(exercise.querySelector(".tn-short")!.textContent).toBe("Mechanik 1 – Exercise");
    expect(lecture.closest(".course-card")!.getAttribute("data-tn-hide")).toBe("1");

    run({ on: false });
    expect(links().map((a) => a.innerHTML)).toEqual(before);
    expect(document.documentElement.classList.contains("tn-look")).toBe(false);
    expect(document.getElementById("tn-look")).toBeNull();
    expect(document.getElementById("tn-tabs")).toBeNull();
    expect(document.querySelector("[data-tn-hide], [data-tn-html], [data-tn-text], [data-tn-shown]")).toBeNull();
  });

  it("says so when every course is on the other tab, and uses the display names", () => {
    document.body.innerHTML = `<div id="region-main">
      <div class="card"><a href="/course/view.php?id=3">Übung Werkstoffkunde</a></div>
      <div class="card"><a href="/course/view.php?id=4">Tutorium Mathematik 1</a></div></div>`;
    run({ names: { "4": "Advanced\u0001 Math 1 " } });
    expect(document.querySelector(".tn-tab-note")!.textContent).toBe("Nothing on this tab.");
    expect(document.querySelectorAll("a .tn-short")[1].textContent).toBe("Advanced Math 1 – Tutorial");
  });

  it("leaves a single course link and course pages alone", () => {
    document.body.innerHTML = `<div id="region-main"><a href="/course/view.php?id=3">Werkstoffkunde 1</a></div>`;
    run();
    expect(document.getElementById("tn-tabs")).toBeNull();
    expect(document.querySelector(".tn-short")).toBeNull();
    document.body.innerHTML = OVERVIEW;
    window.history.replaceState({}, "", "/course/view.php?id=1");
    run();
    expect(document.getElementById("tn-tabs")).toBeNull();
  });

  it("takes colours only in plain forms", () => {
    expect(safeColour("red;}", "#23201c")).toBe("#23201c");
    expect(safeColour("#abc", "#000")).toBe("#abc");
    expect(safeColour("rgb(1, 2, 3)", "#000")).toBe("rgb(1, 2, 3)");
    expect(safeColour("rgb(1,2,3);x:url(a)", "#000")).toBe("#000");
    run({ colours: { accent: "red;}" } });
    const sheet = document.getElementById("tn-look")!.textContent!;
    expect(sheet).toContain("#6d4fc4");
    expect(sheet).not.toContain("red;}");
  });
});
