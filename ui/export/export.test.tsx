// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setCoverSender } from "../app/dialogs/coverNativeViews";
import { buttonByText, click, render, type Rendered } from "../app/testing/render";
import { useExportDialog, type ExportContext } from "./ExportDialog";
import {
  destinationFromSaveAnswer,
  dragSelection,
  initialChoices,
  initialSelection,
  keepBothPlan,
  mergedExportArgs,
  noteExportArgs,
  planSeparateFiles,
  readStoredChoices,
  type RunnerOptions,
} from "./exportPlan";
import { resolveDestination, runExport, type ExportServices } from "./exportRunner";

const defaults = { page_numbers: true, export_date: false, geometry_block: false, title_headers: true };
const options = (patch: Partial<RunnerOptions> = {}): RunnerOptions => ({
  pageNumbers: true,
  headers: null,
  exportDate: false,
  geometry: false,
  separate: false,
  dest: "/out/Report.pdf",
  ...patch,
});

function fakeServices(existing: string[] = [], confirm: "ok" | "alt" | null = "ok") {
  const calls: string[] = [];
  const services: ExportServices = {
    exportNote: vi.fn(async (args) => {
      calls.push(`note ${args.dest}`);
      return null;
    }),
    exportNotesMerged: vi.fn(async (args) => {
      calls.push(`merged ${args.dest}`);
      return null;
    }),
    cancelExport: vi.fn(async () => null),
    preparePdfExport: vi.fn(async () => null),
    openExported: vi.fn(async () => null),
    pathsExist: vi.fn(async (paths: string[]) => paths.filter((p) => existing.includes(p))),
    revealPath: vi.fn(async () => null),
    activity: { startActivity: vi.fn(), updateActivity: vi.fn(), finishActivity: vi.fn(), failActivity: vi.fn() },
    toast: vi.fn(),
    confirm: vi.fn(async () => confirm),
    saveOpenNoteIfAmong: vi.fn(async () => {}),
    rememberExportFolder: vi.fn(),
    now: () => 42,
  };
  return { services, calls };
}

describe("dialog choices", () => {
  it("opens PDF for any stored format but md, and reads damaged values as empty", () => {
    const single = { paths: ["/n/a.note"], multi: false };
    expect(initialChoices(readStoredChoices('{"format":"junk"}'), defaults, single).format).toBe("pdf");
    expect(initialChoices(readStoredChoices('{"format":"md"}'), defaults, single).format).toBe("md");
    expect(readStoredChoices("{not json")).toEqual({});
    expect(readStoredChoices("[1]")).toEqual({});
    const multi = initialChoices({ separate: true }, defaults, { paths: ["a", "b"], multi: true });
    expect(multi.titleHeaders).toBe(true);
    expect(multi.separate).toBe(true);
    expect(initialChoices({ separate: true }, defaults, single).titleHeaders).toBe(false);
  });

  it("keeps exactly one extension from the save dialog's answer", () => {
    expect(destinationFromSaveAnswer("/docs/x.MD", "Week 1", "md")).toEqual({
      folder: "/docs",
      name: "x",
      dest: "/docs/x.md",
    });
    expect(destinationFromSaveAnswer("/d/.pdf", "Week 1", "pdf").dest).toBe("/d/Week 1.pdf");
    expect(destinationFromSaveAnswer("/x.pdf", "Week 1", "pdf").dest).toBe("/x.pdf");
  });
});

describe("file names", () => {
  it("numbers equal stems regardless of case", () => {
    const plan = planSeparateFiles(["/n/Week 1.note", "/n/week 1.note", "/n/Other.NOTE"], "/out", "pdf");
    expect(plan.map((p) => p.dest)).toEqual(["/out/Week 1.pdf", "/out/week 1 (2).pdf", "/out/Other.pdf"]);
  });

  it("keeps both beside Report.pdf and Report (2).pdf as Report (3).pdf", async () => {
    const { services } = fakeServices(["/out/Report.pdf", "/out/Report (2).pdf"], "ok");
    expect(await resolveDestination("/out/Report.pdf", services)).toBe("/out/Report (3).pdf");
    const replace = fakeServices(["/out/Report.pdf"], "alt").services;
    expect(await resolveDestination("/out/Report.pdf", replace)).toBe("/out/Report.pdf");
    const closed = fakeServices(["/out/Report.pdf"], null).services;
    expect(await resolveDestination("/out/Report.pdf", closed)).toBeNull();
  });

  it("keeps both for separate files, skipping names in use", () => {
    const plan = planSeparateFiles(["/n/A.note", "/n/B.note"], "/out", "md");
    const renamed = keepBothPlan(plan, ["/out/A.md", "/out/A (2).md"], "/out", "md");
    expect(renamed.map((p) => p.dest)).toEqual(["/out/A (3).md", "/out/B.md"]);
  });
});

describe("export arguments", () => {
  it("sends an empty header when title headers are off", () => {
    expect(noteExportArgs("/n/a.note", "/o/a.pdf", "pdf", options()).titleHeader).toBe("");
    expect(mergedExportArgs(["/n/a.note", "/n/b.note"], "pdf", options()).titleHeaders).toEqual({
      "/n/a.note": "",
      "/n/b.note": "",
    });
    const on = options({ headers: { "/n/a.note": "Alpha" } });
    expect(noteExportArgs("/n/a.note", "/o/a.pdf", "pdf", on).titleHeader).toBe("Alpha");
  });
});

describe("runner", () => {
  it("exports one note and offers Open", async () => {
    const { services, calls } = fakeServices();
    await runExport(["/n/a.note"], "pdf", options(), services);
    expect(calls).toEqual(["note /out/Report.pdf"]);
    expect(services.activity.startActivity).toHaveBeenCalledWith(
      "export-42",
      expect.objectContaining({ title: "Export · a" }),
    );
    expect(services.activity.finishActivity).toHaveBeenCalledWith(
      "export-42",
      expect.objectContaining({ detail: "Show in folder", also: expect.objectContaining({ label: "Open" }) }),
    );
    expect(services.toast).toHaveBeenCalledWith("Exported /out/Report.pdf");
  });

  it("ends a cancelled export as Cancelled, not failed", async () => {
    const { services } = fakeServices();
    services.exportNotesMerged = vi.fn(async () => Promise.reject(new Error("Export cancelled")));
    await runExport(["/n/a.note", "/n/b.note"], "pdf", options(), services);
    expect(services.activity.finishActivity).toHaveBeenCalledWith("export-42", { detail: "Cancelled" });
    expect(services.activity.failActivity).not.toHaveBeenCalled();
  });

  it("goes on after a failed separate file and reports the count", async () => {
    const { services } = fakeServices();
    services.exportNote = vi.fn(async (args) => {
      if (args.notePath.endsWith("b.note")) throw new Error("read /n/b.note");
      return null;
    });
    await runExport(["/n/a.note", "/n/b.note", "/n/c.note"], "md", options({ separate: true, dest: "/out" }), services);
    expect(services.exportNote).toHaveBeenCalledTimes(3);
    expect(services.activity.failActivity).toHaveBeenCalledWith(
      "export-42",
      "2 exported, 1 failed: b: read /n/b.note",
      expect.any(Function),
    );
    expect(services.toast).toHaveBeenCalledWith("2 exported, 1 failed");
  });
});

describe("the dialog", () => {
  let shown: Rendered | null = null;
  beforeEach(() => setCoverSender(() => Promise.resolve()));
  afterEach(() => {
    shown?.unmount();
    shown = null;
  });

  function openDialog(storedFormat: "pdf" | "md", services: ExportServices) {
    const stored = JSON.stringify({ format: storedFormat });
    const context: ExportContext = {
      services,
      pickers: { saveFile: vi.fn(async () => null), pickFolder: vi.fn(async () => null) },
      defaults,
      notebookName: "Physics",
      exportFolder: "/out",
      displayTitle: () => undefined,
      storage: { getItem: () => stored, setItem: vi.fn() },
    };
    let openIt = () => {};
    function Host() {
      const { open, dialog } = useExportDialog(context);
      openIt = () => open({ paths: ["/n/a.note"], multi: false });
      return <>{dialog}</>;
    }
    shown = render(<Host />);
    const reopen = () => act(() => openIt());
    reopen();
    return { container: shown.container, reopen };
  }

  it("starts the print browser once an opening with PDF chosen", () => {
    const { services } = fakeServices();
    const { container, reopen } = openDialog("pdf", services);
    expect(services.preparePdfExport).toHaveBeenCalledTimes(1);
    click(buttonByText(container, "Markdown"));
    click(buttonByText(container, "PDF"));
    expect(services.preparePdfExport).toHaveBeenCalledTimes(1);
    click(buttonByText(container, "Cancel"));
    expect(container.querySelector("[role=dialog]")).toBeNull();
    reopen();
    expect(container.querySelector("[role=dialog]")).not.toBeNull();
    expect(services.preparePdfExport).toHaveBeenCalledTimes(2);
  });

  it("starts it only once PDF is chosen when the dialog opens on Markdown", () => {
    const { services } = fakeServices();
    const { container } = openDialog("md", services);
    expect(services.preparePdfExport).not.toHaveBeenCalled();
    click(buttonByText(container, "PDF"));
    click(buttonByText(container, "Markdown"));
    click(buttonByText(container, "PDF"));
    expect(services.preparePdfExport).toHaveBeenCalledTimes(1);
  });

  it("exports as usual when starting the browser failed", async () => {
    const { services } = fakeServices();
    services.preparePdfExport = vi.fn(async () => Promise.reject(new Error("no browser")));
    const { container } = openDialog("pdf", services);
    expect(services.preparePdfExport).toHaveBeenCalledTimes(1);
    click(buttonByText(container, "Export"));
    await vi.waitFor(() => expect(services.exportNote).toHaveBeenCalledTimes(1));
    expect(services.exportNote).toHaveBeenCalledWith(expect.objectContaining({ dest: "/out/a.pdf" }));
  });
});

describe("selection mode", () => {
  it("ticks the notes above the first separator, or all", () => {
    expect([...initialSelection([{ path: "a" }, "separator", { path: "b" }])]).toEqual(["a"]);
    expect([...initialSelection([{ path: "a" }, { path: "b" }])]).toEqual(["a", "b"]);
  });

  it("drags a range to the opposite of the start row", () => {
    const order = ["a", "b", "c", "d"];
    expect([...dragSelection(order, new Set(["c", "d"]), "c", "a")]).toEqual(["d"]);
    expect([...dragSelection(order, new Set(["d"]), "b", "d")].sort()).toEqual(["b", "c", "d"]);
    expect([...dragSelection(order, new Set(["b"]), "b", "b")]).toEqual([]);
  });
});
