#pragma once

// What the backend sends to the front end and to the pages it serves:
// command answers, event payloads and the print job. Only ever written,
// compact, members in declared order. An optional member is either left out
// or written as null, as each table says; a number that is not finite is
// written as null.

#include "records/app/args.h"
#include "records/app/codecs.h"
#include "records/app/notebook_data.h"
#include "records/note/document.h"
#include "records/note/payload.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tn::app {

struct SearchHit {
    std::string note_path;
    std::string note_title;
    std::string notebook_name;
    // Null for a loose note.
    std::optional<std::string> notebook_path;
    std::string snippet;
    uint32_t score = 0;
    // Both present when the hit is in a PDF's page text; left out otherwise.
    std::optional<std::string> pdf_key;
    std::optional<uint32_t> pdf_page;
};

struct RecentNote {
    std::string path;
    std::string title;
    // Milliseconds since 1970; 0 for times before.
    int64_t modified = 0;
};

struct PathKind {
    std::string path;
    // "note", "notebook", "folder", "missing" or "other".
    std::string kind;
};

struct RecoveryEntry {
    std::string key;
    std::string path;
    std::string title;
    std::string written;
    bool exists = false;
    bool folder = false;
};

// Payload of the event "assistant".
struct AssistantEvent {
    std::string host;
    std::string kind;
    std::string detail;
};

// Payload of the event "quick".
struct QuickEvent {
    uint64_t id = 0;
    std::string text;
    bool done = false;
    std::optional<std::string> error;
    std::optional<std::string> url;
    std::optional<std::string> thinking;
};

struct AreaShot {
    std::string path;
    std::string png_b64;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    uint32_t px_w = 0;
    uint32_t px_h = 0;
    bool overview = false;
};

struct AreaRenderResult {
    std::vector<AreaShot> shots;
    std::optional<std::string> map_path;
};

struct NoteSummary {
    std::string path;
    std::string title;
    std::string display_title;
    std::string created;
    std::string modified;
    bool empty_named = false;
};

struct NotebookView {
    std::string path;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> cover_png_base64;
    std::vector<NoteSummary> notes;
    Separators separators;
    std::optional<std::string> gemini_notebook_url;
};

// Payload of the event "detect-progress".
struct DetectProgress {
    uint64_t walked = 0;
    uint64_t found = 0;
    std::string path;
};

struct AttachResult {
    std::vector<std::string> files;
    bool found_box = false;
    bool attached = false;
    bool sent = false;
    std::optional<std::string> notice;
};

// Answer of `google_status`: the linked Google account.
struct GoogleStatus {
    bool linked = false;
    bool pending = false;
    std::string email;
};

struct NoteCreated {
    std::string path;
    std::string title;
    bool empty_named = false;
    std::string created;
    std::string modified;
    // Of a save: the written file, for the next save's comparison.
    std::optional<note::DiskStamp> disk_stamp;
    // Of a save that found the file changed on disk since the note was read:
    // where that version was kept.
    std::optional<std::string> changed_on_disk_copy;
};

struct ImportResult {
    std::string path;
    std::vector<std::string> warnings;
};

struct NewNoteResult {
    std::string path;
    // The folder when it is a notebook; null otherwise.
    std::optional<std::string> notebook;
};

struct GnbUploadResult {
    uint64_t uploaded = 0;
    uint64_t replaced = 0;
    uint64_t skipped = 0;
    std::optional<std::string> notice;
    bool cancelled = false;
};

// The note the print page draws.
struct PrintNote {
    std::string path;
    std::string title;
    std::string display_title;
    bool empty_named = false;
    std::string created;
    std::string modified;
    note::NoteDocument doc;
    note::MediaTable media;
};

// The paper sheet, in CSS pixels.
struct PrintSheet {
    double w = 0;
    double h = 0;
    double margin = 0;
};

// A slot a PDF object is cut to: x, y, width, height in canvas units.
using PdfSlot = std::array<double, 4>;

struct PrintPage {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double scale = 0;
    double ox = 0;
    double oy = 0;
    bool clip = false;
    std::optional<std::vector<std::string>> ids;
    std::optional<std::vector<PdfSlot>> pdf_slots;
    std::optional<std::string> title;
    double title_block = 0;
    uint64_t number = 0;
    uint64_t total = 0;
};

struct PrintJob {
    PrintNote payload;
    PrintSheet sheet;
    std::vector<PrintPage> pages;
};

struct PdfPageBox {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double scale = 0;
    double ox = 0;
    double oy = 0;
    bool clip = false;
    std::optional<std::vector<std::string>> ids;
    std::optional<std::vector<PdfSlot>> pdf_slots;
};

struct GifResult {
    std::string id;
    std::string preview;
    std::string url;
    uint32_t w = 0;
    uint32_t h = 0;
};

struct FontSpec {
    std::string font;
    double size = 0;
};

struct GitConflict {
    std::string path;
    std::string name;
    std::optional<std::string> mine;
    std::optional<std::string> theirs;
    bool is_note = false;
};

struct GitSyncStatus {
    std::string state;
    std::string code;
    std::string detail;
    std::optional<std::string> at;
    std::vector<GitConflict> conflicts;
};

// One compact writer per record, and per list the commands answer.
std::string write_answer(const SearchHit& hit);
std::string write_answer(const std::vector<SearchHit>& hits);
std::string write_answer(const RecentNote& note);
// The answer of home_recent: each requested path to its notes.
std::string write_answer(const std::map<std::string, std::vector<RecentNote>>& recent);
std::string write_answer(const PathKind& kind);
std::string write_answer(const std::vector<PathKind>& kinds);
std::string write_answer(const RecoveryEntry& entry);
std::string write_answer(const std::vector<RecoveryEntry>& entries);
std::string write_answer(const AssistantEvent& event);
std::string write_answer(const QuickEvent& event);
std::string write_answer(const AreaShot& shot);
std::string write_answer(const AreaRenderResult& result);
std::string write_answer(const NoteSummary& summary);
std::string write_answer(const NotebookView& view);
std::string write_answer(const DetectProgress& progress);
std::string write_answer(const DetectedItem& item);
std::string write_answer(const std::vector<DetectedItem>& items);
std::string write_answer(const AttachResult& result);
std::string write_answer(const GoogleStatus& status);
std::string write_answer(const NoteCreated& created);
std::string write_answer(const ImportResult& result);
std::string write_answer(const NewNoteResult& result);
std::string write_answer(const GnbUploadResult& result);
std::string write_answer(const PrintJob& job);
std::string write_answer(const PrintNote& note);
std::string write_answer(const PrintSheet& sheet);
std::string write_answer(const PrintPage& page);
std::string write_answer(const PdfPageBox& box);
std::string write_answer(const std::vector<PdfPageBox>& boxes);
std::string write_answer(const GifResult& gif);
std::string write_answer(const std::vector<GifResult>& gifs);
std::string write_answer(const FontSpec& font);
std::string write_answer(const GitSyncStatus& status);
std::string write_answer(const GitConflict& conflict);

} // namespace tn::app
