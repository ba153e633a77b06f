#pragma once

// The program's small state files and the side records other features keep
// in files of their own: ignored detection paths, update notes, the
// checklist, the feedback mailbox id, the linked Google account, the saved
// Moodle sign-in, a study preset's manifest and an AI notebook's upload
// record. None of them keeps keys it does not declare.

#include "records/app/codecs.h"
#include "records/json/value.h"
#include "records/result.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tn::app {

// ignored.json: paths that notebook detection reports as ignored.
struct Ignored {
    uint32_t version = 1;
    std::vector<std::string> paths;

    friend bool operator==(const Ignored&, const Ignored&) = default;
};

struct UpdateNote {
    std::string version;
    std::string notes;
    std::string date;

    friend bool operator==(const UpdateNote&, const UpdateNote&) = default;
};

// updates.json.
struct UpdateLog {
    std::optional<UpdateNote> pending;
    // Newest first.
    std::vector<UpdateNote> history;

    friend bool operator==(const UpdateLog&, const UpdateLog&) = default;
};

struct ChecklistItem {
    std::string id;
    std::string text;
    bool done = false;
    // A note line without a tick box.
    bool note = false;

    friend bool operator==(const ChecklistItem&, const ChecklistItem&) = default;
};

struct ChecklistDoc {
    uint32_t version = 1;
    std::vector<ChecklistItem> items;

    friend bool operator==(const ChecklistDoc&, const ChecklistDoc&) = default;
};

// mailbox.json.
struct MailboxFile {
    std::string id;

    friend bool operator==(const MailboxFile&, const MailboxFile&) = default;
};

// google.json: the linked account for the AI notebook pane.
struct Stored {
    std::string email;
    bool pending = false;

    friend bool operator==(const Stored&, const Stored&) = default;
};

// The saved Moodle sign-in. `pass` is the user's password: its text goes
// only into the protected-file store, and the record has no printed form
// that shows it (see PrintTo below).
struct MoodleLogin {
    std::string user;
    std::string pass;

    friend bool operator==(const MoodleLogin&, const MoodleLogin&) = default;
};
// What a test framework or a debug print shows: the user, never the password.
void PrintTo(const MoodleLogin& login, std::ostream* out);

// preset.json of a built-in study preset; only read.
struct PresetManifest {
    std::string id;
    std::string name;
    std::string root_default;
    std::optional<std::string> thumbnail;
    std::vector<std::string> notebooks;
    std::vector<std::string> folders;

    friend bool operator==(const PresetManifest&, const PresetManifest&) = default;
};

// The upload record of one AI notebook.
struct Manifest {
    std::map<std::string, std::string> files;
    std::set<std::string> legacy;
    std::set<std::string> files_added;

    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// Version 1, no paths.
Ignored default_ignored();
Result<Ignored> read_ignored(std::string_view text);
std::string write_ignored_pretty(const Ignored& ignored);

// No pending note, empty history.
UpdateLog default_update_log();
Result<UpdateLog> read_update_log(std::string_view text);
std::string write_update_log_pretty(const UpdateLog& log);
Result<UpdateNote> read_update_note(std::string_view text);
std::string write_update_note_compact(const UpdateNote& note);
// The answers of update_note_history (an array) and take_update_announcement
// (one note or null).
std::string write_update_notes_compact(const std::vector<UpdateNote>& notes);
std::string write_update_announcement(const std::optional<UpdateNote>& note);

Result<ChecklistDoc> read_checklist(std::string_view text);
std::string write_checklist_pretty(const ChecklistDoc& checklist);
std::string write_checklist_compact(const ChecklistDoc& checklist);

Result<MailboxFile> read_mailbox_file(std::string_view text);
std::string write_mailbox_file_compact(const MailboxFile& mailbox);

Result<Stored> read_stored(std::string_view text);
std::string write_stored_pretty(const Stored& stored);

Result<MoodleLogin> read_moodle_login(std::string_view text);
// The text to protect and store; never log it.
std::string write_moodle_login_compact(const MoodleLogin& login);

Result<PresetManifest> read_preset_manifest(std::string_view text);

// The older form (an array of texts, which become `legacy`) is tried first,
// then the record's own object or array form.
Result<Manifest> read_manifest(std::string_view text);
std::string write_manifest_compact(const Manifest& manifest);

} // namespace tn::app

namespace tn::json {

template<>
struct RecordTraits<app::Ignored> {
    static constexpr std::string_view name = "Ignored";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(
            required<U32>("version", &app::Ignored::version), required<ListOf<Text>>("paths", &app::Ignored::paths));
        return table;
    }
};

template<>
struct RecordTraits<app::UpdateNote> {
    static constexpr std::string_view name = "UpdateNote";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<Text>("version", &app::UpdateNote::version),
            required<Text>("notes", &app::UpdateNote::notes), required<Text>("date", &app::UpdateNote::date));
        return table;
    }
};

template<>
struct RecordTraits<app::UpdateLog> {
    static constexpr std::string_view name = "UpdateLog";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table
            = std::make_tuple(app::codec::nullable<RecordOf<app::UpdateNote>>("pending", &app::UpdateLog::pending),
                defaulted<ListOf<RecordOf<app::UpdateNote>>>("history", &app::UpdateLog::history, {}));
        return table;
    }
};

template<>
struct RecordTraits<app::ChecklistItem> {
    static constexpr std::string_view name = "ChecklistItem";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using I = app::ChecklistItem;
        static const auto table = std::make_tuple(required<Text>("id", &I::id), required<Text>("text", &I::text),
            required<Bool>("done", &I::done), defaulted<Bool>("note", &I::note, false, Emit::WhenTrue));
        return table;
    }
};

template<>
struct RecordTraits<app::ChecklistDoc> {
    static constexpr std::string_view name = "ChecklistDoc";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<U32>("version", &app::ChecklistDoc::version),
            required<ListOf<RecordOf<app::ChecklistItem>>>("items", &app::ChecklistDoc::items));
        return table;
    }
};

template<>
struct RecordTraits<app::MailboxFile> {
    static constexpr std::string_view name = "MailboxFile";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<Text>("id", &app::MailboxFile::id));
        return table;
    }
};

template<>
struct RecordTraits<app::Stored> {
    static constexpr std::string_view name = "Stored";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(defaulted<Text>("email", &app::Stored::email, ""),
            defaulted<Bool>("pending", &app::Stored::pending, false));
        return table;
    }
};

template<>
struct RecordTraits<app::MoodleLogin> {
    static constexpr std::string_view name = "MoodleLogin";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(
            required<Text>("user", &app::MoodleLogin::user), required<Text>("pass", &app::MoodleLogin::pass));
        return table;
    }
};

template<>
struct RecordTraits<app::PresetManifest> {
    static constexpr std::string_view name = "PresetManifest";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using P = app::PresetManifest;
        static const auto table = std::make_tuple(required<Text>("id", &P::id), required<Text>("name", &P::name),
            required<Text>("root_default", &P::root_default), optional<Text>("thumbnail", &P::thumbnail),
            required<ListOf<Text>>("notebooks", &P::notebooks), required<ListOf<Text>>("folders", &P::folders));
        return table;
    }
};

template<>
struct RecordTraits<app::Manifest> {
    static constexpr std::string_view name = "Manifest";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using M = app::Manifest;
        static const auto table = std::make_tuple(defaulted<MapOf<Text>>("files", &M::files, {}),
            defaulted<app::codec::TextSet>("legacy", &M::legacy, {}),
            defaulted<app::codec::TextSet>("files_added", &M::files_added, {}));
        return table;
    }
};

} // namespace tn::json
