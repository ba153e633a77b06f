#pragma once

// Notes (exported as PDFs) and media-store files given to the AI notebook
// open in the pane as sources: new ones uploaded, unchanged ones skipped by
// content hash, changed ones taking the place of their older source.

#include "records/app/answers.h"
#include "records/app/args.h"
#include "records/result.h"
#include "src/gnotebook/record.h"
#include "src/gnotebook/sources.h"
#include "src/platform/app_handle.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tn::gnotebook {

// One note's PDF export (display name ends in ".pdf") with an optional
// notice; the chat attachments' PDF-only road by default.
struct ExportedNote {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> names;
    std::optional<std::string> notice;
};
using NoteExporter = std::function<Result<ExportedNote>(const std::string& note_path)>;
Result<ExportedNote> export_note_pdf(const std::string& note_path);

Result<app::GnbUploadResult> gnb_add_notes(platform::AppHandle* app, const std::vector<std::string>& note_paths,
    const NoteExporter& exporter = export_note_pdf);
Result<app::GnbUploadResult> gnb_add_media(platform::AppHandle* app, const std::vector<app::MediaSource>& items);
std::vector<std::string> gnb_added(const std::vector<std::string>& keys);

struct StagedMedia {
    std::filesystem::path file;
    std::string name; // pdf_source_name of the item's name
};
std::vector<UploadItem> plan_media_upload(const std::vector<StagedMedia>& staged, const Manifest& record);

} // namespace tn::gnotebook
