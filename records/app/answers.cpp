/*
 * Implements every write_answer overload by encoding the record, or the list of records, with the
 * traits from answer_fields.h and args.h in compact style. Two helpers in an anonymous namespace
 * pick the JSON shape: a single record becomes an object through json::RecordOf, a vector becomes
 * an array of such objects. The map overload for home_recent spells its nested shape out directly.
 */
#include "records/app/answers.h"

#include "records/app/answer_fields.h"
#include "records/json/record_io.h"

namespace tn::app {

namespace {

template<typename R>
std::string compact(const R& record)
{
    return json::encode<json::RecordOf<R>>(record, json::Writer::Style::Compact);
}

// For a std::vector, partial ordering of templates prefers this overload over the single-record
// one, so every list answer comes out as a JSON array.
template<typename R>
std::string compact(const std::vector<R>& records)
{
    return json::encode<json::ListOf<json::RecordOf<R>>>(records, json::Writer::Style::Compact);
}

} // namespace

std::string write_answer(const SearchHit& hit)
{
    return compact(hit);
}
std::string write_answer(const std::vector<SearchHit>& hits)
{
    return compact(hits);
}
std::string write_answer(const RecentNote& note)
{
    return compact(note);
}
std::string write_answer(const PathKind& kind)
{
    return compact(kind);
}
std::string write_answer(const std::vector<PathKind>& kinds)
{
    return compact(kinds);
}
std::string write_answer(const RecoveryEntry& entry)
{
    return compact(entry);
}
std::string write_answer(const std::vector<RecoveryEntry>& entries)
{
    return compact(entries);
}
std::string write_answer(const AssistantEvent& event)
{
    return compact(event);
}
std::string write_answer(const QuickEvent& event)
{
    return compact(event);
}
std::string write_answer(const AreaShot& shot)
{
    return compact(shot);
}
std::string write_answer(const AreaRenderResult& result)
{
    return compact(result);
}
std::string write_answer(const NoteSummary& summary)
{
    return compact(summary);
}
std::string write_answer(const NotebookView& view)
{
    return compact(view);
}
std::string write_answer(const DetectProgress& progress)
{
    return compact(progress);
}
// DetectedItem is written with the table from args.h, so its keys are the same ones the detection
// readers accept.
std::string write_answer(const DetectedItem& item)
{
    return compact(item);
}
std::string write_answer(const std::vector<DetectedItem>& items)
{
    return compact(items);
}
std::string write_answer(const AttachResult& result)
{
    return compact(result);
}
std::string write_answer(const GoogleStatus& status)
{
    return compact(status);
}
std::string write_answer(const NoteCreated& created)
{
    return compact(created);
}
std::string write_answer(const ImportResult& result)
{
    return compact(result);
}
std::string write_answer(const NewNoteResult& result)
{
    return compact(result);
}
std::string write_answer(const GnbUploadResult& result)
{
    return compact(result);
}
std::string write_answer(const PrintJob& job)
{
    return compact(job);
}
std::string write_answer(const PrintNote& note)
{
    return compact(note);
}
std::string write_answer(const PrintSheet& sheet)
{
    return compact(sheet);
}
std::string write_answer(const PrintPage& page)
{
    return compact(page);
}
std::string write_answer(const PdfPageBox& box)
{
    return compact(box);
}
std::string write_answer(const std::vector<PdfPageBox>& boxes)
{
    return compact(boxes);
}
std::string write_answer(const GifResult& gif)
{
    return compact(gif);
}
std::string write_answer(const std::vector<GifResult>& gifs)
{
    return compact(gifs);
}
std::string write_answer(const FontSpec& font)
{
    return compact(font);
}
std::string write_answer(const GitSyncStatus& status)
{
    return compact(status);
}
std::string write_answer(const GitConflict& conflict)
{
    return compact(conflict);
}

// Each map key becomes a JSON member holding that path's notes as an array; std::map iterates in
// sorted key order, so members are written in that order rather than in request order.
std::string write_answer(const std::map<std::string, std::vector<RecentNote>>& recent)
{
    return json::encode<json::MapOf<json::ListOf<json::RecordOf<RecentNote>>>>(recent, json::Writer::Style::Compact);
}

} // namespace tn::app
