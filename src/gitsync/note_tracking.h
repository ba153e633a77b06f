#pragma once

// Which notes changed and which are open, the big-note warning, and one
// delayed pass after the last change of a note that is not open. The note
// operations reach this through the hooks of src/note/git_sync_hooks.h.

#include "records/result.h"

#include <memory>
#include <string>

namespace tn::gitsync {

void git_sync_note_written(const std::string& path);
void git_sync_note_deleted(const std::string& path);
void git_sync_note_renamed(const std::string& old_path, const std::string& new_path);
void git_sync_note_opened(const std::string& path);
void git_sync_note_closed(const std::string& path);

// Empties the table of waiting delayed syncs (the exit command's last pass
// makes them pointless).
void clear_pending_syncs();

// Connects the note operations' hooks to this tracking. Idempotent.
void install_note_hooks();

// The PDF copy of a note beside the sync folder's notes. The git sync
// commands install the real one (src/pdf_copies); without them the default
// answers a clear error.
class PdfCopies {
public:
    virtual ~PdfCopies() = default;
    virtual Result<void> update_pdf_copy(const std::string& folder, const std::string& note_path, bool slides) = 0;
};
// Looked up through platform::Installed<PdfCopies>; falls back to the default.
std::shared_ptr<PdfCopies> pdf_copies();

// Forgets every tracked note and warning (tests).
void reset_note_tracking_for_tests();

} // namespace tn::gitsync
