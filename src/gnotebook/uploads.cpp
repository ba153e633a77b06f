/*
 * Runs the two add commands and the added query while holding page_gate. Each one rereads the
 * record and reconciles it against the page first. gnb_add_notes exports notes to PDFs through the
 * given exporter, skips notes whose file hash is already recorded, deletes older same-named
 * sources and uploads the rest under folder-prefixed names. gnb_add_media copies each media item
 * to a staged PDF, plans by content hash and name, and marks the planned names in files_added. The
 * cancel flag is cleared at each add's start and checked between notes and batches.
 */
#include "src/gnotebook/uploads.h"

#include "records/text/ascii.h"
#include "src/atomic/atomic_write.h"
#include "src/chat_model/prepare.h"
#include "src/gnotebook/cancel_flag.h"
#include "src/gnotebook/frame.h"
#include "src/media/media_store.h"
#include "src/naming/text_case.h"
#include "src/runtime/runtime.h"
#include "src/state/app_paths.h"
#include "src/state/folders.h"

#include <set>
#include <unistd.h>

namespace tn::gnotebook {

namespace fs = std::filesystem;

namespace {

// A job on the runtime's blocking pool, awaited; a job that throws gives
// the runtime's text for it.
template<typename Job>
auto on_blocking_pool(Job job) -> Result<decltype(job())>
{
    // get() rethrows an exception the job threw, and it becomes an Error here instead of leaving
    // the function.
    auto future = runtime::Runtime::process().blocking(std::move(job));
    try {
        return future.get();
    } catch (const std::exception& failure) {
        return Error(std::string(failure.what()));
    } catch (...) {
        return Error("the blocking task failed");
    }
}

// Every recorded hash, legacy or named, including the empty hash of unlisted uploads.
std::set<std::string> known_content(const Manifest& record)
{
    std::set<std::string> known = record.legacy;
    for (const auto& [name, hash] : record.files)
        known.insert(hash);
    return known;
}

// Only named entries count, not legacy hashes, so a note whose hash is only in legacy is exported
// and sent again.
bool hash_is_recorded(const Manifest& record, const std::string& hash)
{
    for (const auto& [name, recorded] : record.files) {
        if (recorded == hash)
            return true;
    }
    return false;
}

// The unlisted text follows any existing notice after one space; with no notice it stands alone.
std::optional<std::string> join_notice(std::optional<std::string> notice, uint64_t unlisted)
{
    if (unlisted == 0)
        return notice;
    std::string extra = unlisted_notice(unlisted);
    return notice ? *notice + " " + extra : extra;
}

} // namespace

Result<ExportedNote> export_note_pdf(const std::string& note_path)
{
    // If the pool job itself fails, the generic text is given; an error from prepare_attachments
    // passes through TRY instead.
    auto prepared = on_blocking_pool(
        [note_path] { return chat_model::prepare_attachments({ note_path }, chat_model::AttachmentSet::PdfOnly); });
    if (!prepared)
        return Error("Couldn't prepare the notes.");
    chat_model::PreparedAttachments files = TRY(std::move(*prepared));
    return ExportedNote { std::move(files.files), std::move(files.names), std::move(files.notice) };
}

Result<app::GnbUploadResult> gnb_add_notes(
    platform::AppHandle* app, const std::vector<std::string>& note_paths, const NoteExporter& exporter)
{
    // The hold keeps other page commands out for the whole add. Clearing the flag means a cancel
    // from before this call has no effect.
    PageGate::Hold hold(page_gate());
    cancel_flag().store(false);
    ReadyPane ready = TRY(gnb_pane_ready());
    Manifest record = read_gnb_record(ready.id);
    TRY(gnb_reconcile_sources(ready.pane, ready.id, record));

    app::GnbUploadResult result;
    const uint64_t total = note_paths.size();
    std::vector<UploadItem> plan;
    std::set<std::string> old_names;
    for (size_t i = 0; i < note_paths.size(); ++i) {
        if (cancel_flag().load()) {
            result.cancelled = true;
            break;
        }
        fs::path note(note_paths[i]);
        // The stem drops only the last extension: "a.b.md" gives "a.b".
        std::string stem = naming::lossy_text(note.filename().has_extension() ? note.stem() : note.filename());
        emit_gnb_progress(app, i, total, "preparing " + stem);
        std::string markdown = stem + ".md";
        // A <stem>.md source sent by this program, and not from the media list, is deleted
        // (failure ignored) and dropped from the record before the PDF is planned.
        if (record.files.count(markdown) && !record.files_added.count(markdown)) {
            TRY(gnb_show_tab(ready.pane, Tab::Sources));
            (void)gnb_delete_source(ready.pane, markdown);
            record.files.erase(markdown);
            write_gnb_record(ready.id, record);
        }
        // A note that can't be read gets no hash and is never skipped; its PDFs are then recorded
        // by their own hash.
        auto note_hash = file_sha256_hex(note);
        if (note_hash && hash_is_recorded(record, *note_hash)) {
            ++result.skipped;
            continue;
        }
        ExportedNote exported = TRY(exporter(note_paths[i]));
        if (exported.notice)
            result.notice = exported.notice;
        std::string folder = naming::lossy_text(note.parent_path().filename());
        for (size_t f = 0; f < exported.files.size(); ++f) {
            const std::string& display = exported.names[f];
            // Names carry the parent folder: a note in "Trip" exporting "Day 1.pdf" is sent as
            // "Trip - Day 1.pdf". An older source under the bare display name, not from the media
            // list, is queued for deletion.
            std::string name = folder.empty() ? display : folder + " - " + display;
            if (record.files.count(display) && !record.files_added.count(display))
                old_names.insert(display);
            std::string hash;
            if (note_hash)
                hash = *note_hash;
            else if (auto pdf_hash = file_sha256_hex(exported.files[f]))
                hash = *pdf_hash;
            // replace is set when the prefixed name is already recorded, so gnb_upload_sources
            // deletes that source before sending.
            plan.push_back(UploadItem { exported.files[f], name, hash, record.files.count(name) > 0 });
        }
    }
    uint64_t unlisted = 0;
    // Nothing is deleted or sent when the plan is empty or a cancel came during preparation.
    if (!plan.empty() && !cancel_flag().load()) {
        if (!old_names.empty()) {
            TRY(gnb_show_tab(ready.pane, Tab::Sources));
            for (const std::string& name : old_names) {
                (void)gnb_delete_source(ready.pane, name);
                record.files.erase(name);
            }
            write_gnb_record(ready.id, record);
        }
        UploadCounts counts = TRY(gnb_upload_sources(app, ready.pane, ready.id, record, plan));
        result.uploaded += counts.uploaded;
        result.replaced += counts.replaced;
        unlisted = counts.unlisted;
    }
    // A cancel during the batches is reported even though earlier batches were sent. skipped
    // counts notes, while uploaded counts files.
    if (cancel_flag().load())
        result.cancelled = true;
    result.notice = join_notice(std::move(result.notice), unlisted);
    emit_gnb_progress(app, total, total, "");
    return result;
}

// Keeps the first staged file of each content and of each name ignoring case. Unreadable files and
// files whose hash is already known are left out. Two items "A.pdf" and "a.pdf" with different
// contents send only the first.
std::vector<UploadItem> plan_media_upload(const std::vector<StagedMedia>& staged, const Manifest& record)
{
    std::set<std::string> known = known_content(record);
    std::set<std::string> names;
    std::vector<UploadItem> plan;
    for (const StagedMedia& entry : staged) {
        auto hash = file_sha256_hex(entry.file);
        if (!hash)
            continue;
        if (!known.insert(*hash).second)
            continue;
        if (!names.insert(text::ascii_lower(entry.name)).second)
            continue;
        plan.push_back(UploadItem { entry.file, entry.name, *hash, record.files.count(entry.name) > 0 });
    }
    return plan;
}

Result<app::GnbUploadResult> gnb_add_media(platform::AppHandle* app, const std::vector<app::MediaSource>& items)
{
    PageGate::Hold hold(page_gate());
    cancel_flag().store(false);
    ReadyPane ready = TRY(gnb_pane_ready());
    Manifest record = read_gnb_record(ready.id);
    TRY(gnb_reconcile_sources(ready.pane, ready.id, record));

    const uint64_t n = items.size();
    fs::path folder = state::cache_dir("gnb");
    std::vector<StagedMedia> staged;
    for (size_t i = 0; i < items.size(); ++i) {
        emit_gnb_progress(app, i, n, items[i].name);
        std::string key = items[i].key;
        // The outer result fails when the pool job fails; an empty inner value means the item is
        // gone.
        auto read = on_blocking_pool([key] { return media::read_media_range(key, 0, media::kToEnd); });
        if (!read)
            return read.error();
        if (!*read)
            return Error(items[i].name + " is no longer available. Download it again.");
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            return Error(state::os_error_text(error.value()));
        // Copies are named by their index in this call, so items with the same display name don't
        // overwrite each other; the display name travels in StagedMedia.
        fs::path copy = folder / ("src-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".pdf");
        if (auto written = atomic::write_file_atomic(copy, **read, atomic::Backup::No); !written)
            return Error(written.error().message());
        staged.push_back(StagedMedia { copy, pdf_source_name(items[i].name) });
    }
    std::vector<UploadItem> plan = plan_media_upload(staged, record);
    app::GnbUploadResult result;
    // skipped counts every item left out of the plan, whether by known hash, repeated name or an
    // unreadable copy.
    result.skipped = n - plan.size();
    if (!plan.empty()) {
        UploadCounts counts = TRY(gnb_upload_sources(app, ready.pane, ready.id, record, plan));
        result.uploaded = counts.uploaded;
        result.replaced = counts.replaced;
        result.notice = join_notice(std::nullopt, counts.unlisted);
        // Planned names join files_added, marking them as media-list sources so gnb_add_notes
        // never deletes them as old names.
        for (const UploadItem& item : plan)
            record.files_added.insert(item.name);
        write_gnb_record(ready.id, record);
    }
    result.cancelled = cancel_flag().load();
    emit_gnb_progress(app, n, n, "");
    return result;
}

std::vector<std::string> gnb_added(const std::vector<std::string>& keys)
{
    // If no pane is ready, the answer is an empty list. Reconcile errors are ignored so the record
    // is still read.
    PageGate::Hold hold(page_gate());
    auto ready = gnb_pane_ready();
    if (!ready)
        return {};
    Manifest record = read_gnb_record(ready->id);
    (void)gnb_reconcile_sources(ready->pane, ready->id, record);
    std::set<std::string> prefixes;
    // Each recorded hash's first 16 hex digits are compared with a key's stem, the text after
    // "media/" up to the first dot. "media/0123456789abcdef.pdf" matches a hash that starts with
    // 0123456789abcdef; hashes shorter than 16, such as the empty one, never match.
    for (const std::string& hash : known_content(record)) {
        if (hash.size() >= 16)
            prefixes.insert(hash.substr(0, 16));
    }
    std::vector<std::string> answer;
    for (const std::string& key : keys) {
        // Keys outside "media/" never match.
        if (key.rfind("media/", 0) != 0)
            continue;
        std::string stem
            = key.substr(6, key.find('.', 6) == std::string::npos ? std::string::npos : key.find('.', 6) - 6);
        if (prefixes.count(stem))
            answer.push_back(key);
    }
    return answer;
}

} // namespace tn::gnotebook
