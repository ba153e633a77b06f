#pragma once

// The export commands' bodies: the browser road tried first for PDF, the
// built-in writers as the fallback, cancellation by job numbers, the preview
// pages, opening an exported file and the chat attachment export.

#include "records/app/answers.h"
#include "records/app/args.h"
#include "records/result.h"
#include "src/export/attachment_export.h"
#include "src/export/export_pdf.h"
#include "src/render_export/export_jobs.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tn::commands {

// Test seam: runs while the built-in PDF writer's new file waits beside the
// destination, before the cancellation check.
struct ExportHooks {
    std::function<void()> before_replace;
};

Result<void> export_note_blocking(const app::ExportArgs& args, const ExportHooks& hooks = {});
Result<void> export_notes_merged_blocking(const app::ExportMergedArgs& args, const ExportHooks& hooks = {});

std::vector<render_export::ExportItem> collect_export_items(const std::vector<std::string>& paths,
    const std::optional<std::map<std::string, std::string>>& headers, bool several);

enum class BrowserOutcome { Done, FallBack, Cancelled };
BrowserOutcome try_browser_export(const std::vector<render_export::ExportItem>& items, const std::string& dest,
    const exporting::ExportOptions& options);

// The area render with a fault inside it answered by a sentence instead of
// ending the job; its own error texts pass through.
Result<app::AreaRenderResult> render_note_area_task(const app::RenderAreaArgs& args);

Result<std::vector<app::PdfPageBox>> compute_pdf_pages(const std::string& note_path);
Result<void> open_exported(const std::string& path);
using exporting::export_note_for_attachment;
using exporting::is_pdf_name;

// The note's file name without its last extension.
std::string note_title(const std::string& path);

} // namespace tn::commands
