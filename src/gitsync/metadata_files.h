#pragma once

// The program's own state files in the synced folder: each notebook's
// ".notebook_data" and the managed ".gitignore" and ".gitattributes". They
// are never offered as conflicts and never get conflict copies: a merge
// settles them by one fixed rule, and copies named after them stay out of
// the repository.

#include <string>
#include <vector>

namespace tn::gitsync {

// By file name, in any folder of the repository ("/" separated, relative).
bool is_metadata_file(const std::string& relative);
// A file named as a copy of one: ".notebook_data (my edits)" and the like.
bool is_metadata_copy(const std::string& relative);

// Settles the conflicted metadata files of the open merge: a side that holds
// the file wins over a side that deleted it; when both hold it, this
// computer's version stays (changed on both sides, ".notebook_data" is
// merged by keeping this computer's version already). Answers the
// conflicted files that are left for the user.
std::vector<std::string> settle_metadata_conflicts(const std::string& top, const std::vector<std::string>& conflicted);

// Tracked files named as copies of metadata files leave the index; the
// files themselves stay on this computer (ignored from then on).
void untrack_metadata_copies(const std::string& top);

// Brings back, from this computer's last synced version (HEAD), the
// ".notebook_data" of each folder above `relative` that lost it, so that a
// note kept against a deletion on the other computer still lies in a
// notebook. Answers the full paths restored.
std::vector<std::string> restore_notebook_data(const std::string& top, const std::string& relative);

} // namespace tn::gitsync
