/*
 * Gives each answer record its JSON field table by specializing json::RecordTraits, so
 * json::RecordOf<R> can write the record either inside a larger document or through write_answer.
 * Each table entry pairs a key string, a codec and a member pointer, and the order of entries is
 * the order the keys are written. Members under optional are left out when they hold nothing,
 * while those under app::codec::nullable are written as null, matching the comments in answers.h.
 * DetectedItem gets no table here because args.h already declares one.
 */
#pragma once

// The field tables of the answer records, for code that writes them inside
// a larger document of its own (json::RecordOf<R> with a json::Writer).

#include "records/app/answers.h"
#include "records/app/codecs.h"
#include "records/json/fields.h"

namespace tn::json {

// Expands to one RecordTraits specialization: name is the stringized type argument, array_form is
// false, unlike the argument records in args.h, and fields() builds the tuple from the remaining
// arguments once, on its first call, as a function-local static, then hands back a reference to
// it. Inside the arguments T names the app type, so each &T::member points into the right struct.
// The macro is undefined before the namespace closes so it does not reach code that includes this
// header.
#define TN_ANSWER_TRAITS(Type, ...)                                                                                    \
    template<>                                                                                                         \
    struct RecordTraits<app::Type> {                                                                                   \
        static constexpr std::string_view name = #Type;                                                                \
        static constexpr bool array_form = false;                                                                      \
        static const auto& fields()                                                                                    \
        {                                                                                                              \
            using T = app::Type;                                                                                       \
            static const auto table = std::make_tuple(__VA_ARGS__);                                                    \
            return table;                                                                                              \
        }                                                                                                              \
    };

// Key strings are the wire names and need not match member names: PrintNote and PrintPage use
// camelCase keys such as displayTitle, emptyNamed, pdfSlots and titleBlock, while PdfPageBox
// writes the same slots as pdf_slots. A record used as a nested member (AreaShot, NoteSummary,
// PrintNote, PrintSheet, PrintPage, GitConflict) is specialized above the record that contains it,
// because a template specialization has to be declared before RecordOf instantiates it; keep that
// order when adding or moving entries.
TN_ANSWER_TRAITS(SearchHit, required<Text>("note_path", &T::note_path), required<Text>("note_title", &T::note_title),
    required<Text>("notebook_name", &T::notebook_name), app::codec::nullable<Text>("notebook_path", &T::notebook_path),
    required<Text>("snippet", &T::snippet), required<U32>("score", &T::score), optional<Text>("pdf_key", &T::pdf_key),
    optional<U32>("pdf_page", &T::pdf_page))

TN_ANSWER_TRAITS(RecentNote, required<Text>("path", &T::path), required<Text>("title", &T::title),
    required<app::codec::I64>("modified", &T::modified))

TN_ANSWER_TRAITS(PathKind, required<Text>("path", &T::path), required<Text>("kind", &T::kind))

TN_ANSWER_TRAITS(RecoveryEntry, required<Text>("key", &T::key), required<Text>("path", &T::path),
    required<Text>("title", &T::title), required<Text>("written", &T::written), required<Bool>("exists", &T::exists),
    required<Bool>("folder", &T::folder))

TN_ANSWER_TRAITS(AssistantEvent, required<Text>("host", &T::host), required<Text>("kind", &T::kind),
    required<Text>("detail", &T::detail))

TN_ANSWER_TRAITS(QuickEvent, required<U64>("id", &T::id), required<Text>("text", &T::text),
    required<Bool>("done", &T::done), app::codec::nullable<Text>("error", &T::error),
    app::codec::nullable<Text>("url", &T::url), app::codec::nullable<Text>("thinking", &T::thinking))

TN_ANSWER_TRAITS(AreaShot, required<Text>("path", &T::path), required<Text>("png_b64", &T::png_b64),
    required<F64>("x", &T::x), required<F64>("y", &T::y), required<F64>("w", &T::w), required<F64>("h", &T::h),
    required<U32>("px_w", &T::px_w), required<U32>("px_h", &T::px_h), required<Bool>("overview", &T::overview))

TN_ANSWER_TRAITS(AreaRenderResult, required<ListOf<RecordOf<app::AreaShot>>>("shots", &T::shots),
    app::codec::nullable<Text>("map_path", &T::map_path))

TN_ANSWER_TRAITS(NoteSummary, required<Text>("path", &T::path), required<Text>("title", &T::title),
    required<Text>("display_title", &T::display_title), required<Text>("created", &T::created),
    required<Text>("modified", &T::modified), required<Bool>("empty_named", &T::empty_named))

TN_ANSWER_TRAITS(NotebookView, required<Text>("path", &T::path), required<Text>("name", &T::name),
    app::codec::nullable<Text>("description", &T::description),
    app::codec::nullable<Text>("cover_png_base64", &T::cover_png_base64),
    required<ListOf<RecordOf<app::NoteSummary>>>("notes", &T::notes),
    required<RecordOf<app::Separators>>("separators", &T::separators),
    optional<Text>("gemini_notebook_url", &T::gemini_notebook_url))

TN_ANSWER_TRAITS(DetectProgress, required<U64>("walked", &T::walked), required<U64>("found", &T::found),
    required<Text>("path", &T::path))

TN_ANSWER_TRAITS(AttachResult, required<ListOf<Text>>("files", &T::files), required<Bool>("found_box", &T::found_box),
    required<Bool>("attached", &T::attached), required<Bool>("sent", &T::sent), optional<Text>("notice", &T::notice))

TN_ANSWER_TRAITS(GoogleStatus, required<Bool>("linked", &T::linked), required<Bool>("pending", &T::pending),
    required<Text>("email", &T::email))

TN_ANSWER_TRAITS(NoteCreated, required<Text>("path", &T::path), required<Text>("title", &T::title),
    required<Bool>("empty_named", &T::empty_named), required<Text>("created", &T::created),
    required<Text>("modified", &T::modified), optional<RecordOf<note::DiskStamp>>("disk_stamp", &T::disk_stamp),
    optional<Text>("changed_on_disk_copy", &T::changed_on_disk_copy))

TN_ANSWER_TRAITS(ImportResult, required<Text>("path", &T::path), required<ListOf<Text>>("warnings", &T::warnings))

TN_ANSWER_TRAITS(NewNoteResult, required<Text>("path", &T::path), app::codec::nullable<Text>("notebook", &T::notebook))

TN_ANSWER_TRAITS(GnbUploadResult, required<U64>("uploaded", &T::uploaded), required<U64>("replaced", &T::replaced),
    required<U64>("skipped", &T::skipped), app::codec::nullable<Text>("notice", &T::notice),
    required<Bool>("cancelled", &T::cancelled))

TN_ANSWER_TRAITS(PrintNote, required<Text>("path", &T::path), required<Text>("title", &T::title),
    required<Text>("displayTitle", &T::display_title), required<Bool>("emptyNamed", &T::empty_named),
    required<Text>("created", &T::created), required<Text>("modified", &T::modified),
    required<RecordOf<note::NoteDocument>>("doc", &T::doc),
    required<MapOf<RecordOf<note::MediaInfo>>>("media", &T::media))

TN_ANSWER_TRAITS(PrintSheet, required<F64>("w", &T::w), required<F64>("h", &T::h), required<F64>("margin", &T::margin))

TN_ANSWER_TRAITS(PrintPage, required<F64>("x", &T::x), required<F64>("y", &T::y), required<F64>("w", &T::w),
    required<F64>("h", &T::h), required<F64>("scale", &T::scale), required<F64>("ox", &T::ox),
    required<F64>("oy", &T::oy), required<Bool>("clip", &T::clip), optional<ListOf<Text>>("ids", &T::ids),
    optional<ListOf<app::codec::Numbers<4>>>("pdfSlots", &T::pdf_slots), optional<Text>("title", &T::title),
    required<F64>("titleBlock", &T::title_block), required<U64>("number", &T::number),
    required<U64>("total", &T::total))

TN_ANSWER_TRAITS(PrintJob, required<RecordOf<app::PrintNote>>("payload", &T::payload),
    required<RecordOf<app::PrintSheet>>("sheet", &T::sheet),
    required<ListOf<RecordOf<app::PrintPage>>>("pages", &T::pages))

TN_ANSWER_TRAITS(PdfPageBox, required<F64>("x", &T::x), required<F64>("y", &T::y), required<F64>("w", &T::w),
    required<F64>("h", &T::h), required<F64>("scale", &T::scale), required<F64>("ox", &T::ox),
    required<F64>("oy", &T::oy), required<Bool>("clip", &T::clip), optional<ListOf<Text>>("ids", &T::ids),
    optional<ListOf<app::codec::Numbers<4>>>("pdf_slots", &T::pdf_slots))

TN_ANSWER_TRAITS(GifResult, required<Text>("id", &T::id), required<Text>("preview", &T::preview),
    required<Text>("url", &T::url), required<U32>("w", &T::w), required<U32>("h", &T::h))

TN_ANSWER_TRAITS(FontSpec, required<Text>("font", &T::font), required<F64>("size", &T::size))

TN_ANSWER_TRAITS(GitConflict, required<Text>("path", &T::path), required<Text>("name", &T::name),
    app::codec::nullable<Text>("mine", &T::mine), app::codec::nullable<Text>("theirs", &T::theirs),
    required<Bool>("is_note", &T::is_note))

TN_ANSWER_TRAITS(GitSyncStatus, required<Text>("state", &T::state), required<Text>("code", &T::code),
    required<Text>("detail", &T::detail), app::codec::nullable<Text>("at", &T::at),
    required<ListOf<RecordOf<app::GitConflict>>>("conflicts", &T::conflicts))

#undef TN_ANSWER_TRAITS

} // namespace tn::json
