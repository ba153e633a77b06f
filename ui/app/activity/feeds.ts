// Two backend events that report straight into the activity list: the
// one-time download of the PDF engine and the PDF text index.

import type { PdfIndexProgress, RenderDownload } from "../api";
import { strings } from "../strings";
import type { ActivityList } from "./activityList";

export function feedRenderDownload(list: ActivityList, event: RenderDownload): void {
  const id = "render-download";
  if (event.state === "running") {
    if (!list.hasActivity(id)) list.startActivity(id, { kind: "export", title: "Getting the PDF engine (one time)" });
    list.updateActivity(id, { detail: event.percent + "%", progress: event.percent / 100 });
  } else if (event.state === "done") {
    list.finishActivity(id, { detail: "Ready" });
  } else {
    list.failActivity(id, strings.activityDownloadFailed);
  }
}

export function feedPdfIndex(list: ActivityList, event: PdfIndexProgress): void {
  const id = "pdf-index";
  if (event.state !== "running") {
    list.removeActivity(id);
    return;
  }
  if (!list.hasActivity(id)) list.startActivity(id, { kind: "sync", title: "Reading lecture PDFs for search" });
  list.updateActivity(id, {
    detail: event.done + " / " + event.total,
    progress: event.total > 0 ? event.done / event.total : undefined,
  });
}
