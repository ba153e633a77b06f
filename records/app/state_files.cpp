/*
 * Reads and writes the small state files through two local helpers that pass each record type to
 * its RecordOf codec. Most public functions are a single call to one of them, and each fixes the
 * text style its file uses. Manifest alone accepts a second input form: a bare list of texts is
 * tried before the record itself. When that older form decodes, the list lands in legacy and files
 * and files_added stay empty. PrintTo gives MoodleLogin a printed form that leaves the password
 * out.
 */
#include "records/app/state_files.h"

#include "records/json/record_io.h"

#include <ostream>

namespace tn::app {

namespace {

template<typename R>
Result<R> read_text(std::string_view text)
{
    return json::decode_text<json::RecordOf<R>>(text);
}

template<typename R>
std::string write(const R& record, json::Writer::Style style)
{
    return json::encode<json::RecordOf<R>>(record, style);
}

constexpr auto pretty = json::Writer::Style::Pretty;
constexpr auto compact = json::Writer::Style::Compact;

} // namespace

// Writes the user text as it is, with no escaping, and a fixed placeholder in place of pass, so
// test output and debug prints never carry the password.
void PrintTo(const MoodleLogin& login, std::ostream* out)
{
    *out << "MoodleLogin{user: \"" << login.user << "\", pass: <hidden>}";
}

Ignored default_ignored()
{
    return Ignored {};
}

Result<Ignored> read_ignored(std::string_view text)
{
    return read_text<Ignored>(text);
}

std::string write_ignored_pretty(const Ignored& ignored)
{
    return write(ignored, pretty);
}

UpdateLog default_update_log()
{
    return UpdateLog {};
}

Result<UpdateLog> read_update_log(std::string_view text)
{
    return read_text<UpdateLog>(text);
}

std::string write_update_log_pretty(const UpdateLog& log)
{
    return write(log, pretty);
}

Result<UpdateNote> read_update_note(std::string_view text)
{
    return read_text<UpdateNote>(text);
}

std::string write_update_note_compact(const UpdateNote& note)
{
    return write(note, compact);
}

std::string write_update_notes_compact(const std::vector<UpdateNote>& notes)
{
    return json::encode<json::ListOf<json::RecordOf<UpdateNote>>>(notes, compact);
}

std::string write_update_announcement(const std::optional<UpdateNote>& note)
{
    return json::encode<json::Opt<json::RecordOf<UpdateNote>>>(note, compact);
}

Result<ChecklistDoc> read_checklist(std::string_view text)
{
    return read_text<ChecklistDoc>(text);
}

std::string write_checklist_pretty(const ChecklistDoc& checklist)
{
    return write(checklist, pretty);
}

std::string write_checklist_compact(const ChecklistDoc& checklist)
{
    return write(checklist, compact);
}

Result<MailboxFile> read_mailbox_file(std::string_view text)
{
    return read_text<MailboxFile>(text);
}

std::string write_mailbox_file_compact(const MailboxFile& mailbox)
{
    return write(mailbox, compact);
}

Result<Stored> read_stored(std::string_view text)
{
    return read_text<Stored>(text);
}

std::string write_stored_pretty(const Stored& stored)
{
    return write(stored, pretty);
}

Result<MoodleLogin> read_moodle_login(std::string_view text)
{
    return read_text<MoodleLogin>(text);
}

std::string write_moodle_login_compact(const MoodleLogin& login)
{
    return write(login, compact);
}

Result<PresetManifest> read_preset_manifest(std::string_view text)
{
    return read_text<PresetManifest>(text);
}

Result<Manifest> read_manifest(std::string_view text)
{
    // The older file form is a plain array of texts. If it fails to decode for any reason, its
    // error is dropped and the record decode below gives the result.
    auto legacy = json::decode_text<codec::TextSet>(text);
    if (legacy.is_ok()) {
        Manifest manifest;
        // Takes the decoded set out of the result; files and files_added keep their empty
        // defaults.
        manifest.legacy = legacy.release_value();
        return manifest;
    }
    return read_text<Manifest>(text);
}

std::string write_manifest_compact(const Manifest& manifest)
{
    return write(manifest, compact);
}

} // namespace tn::app
