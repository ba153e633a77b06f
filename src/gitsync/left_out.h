#pragma once

// Files a pass leaves out of its commit (too big, or a note that does not
// open) while incoming commits change them too: git refuses a merge over
// local changes, so they are stashed for the merge and put back afterwards.

#include <string>
#include <utility>
#include <vector>

namespace tn::gitsync {

struct HeldAside {
    std::vector<std::string> paths; // relative, "/"
    bool stashed = false;
};

// Stashes the left-out files that are tracked and that the range HEAD..upstream changes.
HeldAside hold_left_out(const std::string& top, const std::vector<std::string>& excluded, const std::string& upstream);

// Puts the stashed files back. Git merges each with the incoming version
// (the note merge driver for notes); when that fails, the file gets this
// computer's version back unchanged and the incoming one is kept beside it
// as "<stem> (their edits).<ext>". The index is left at HEAD for them, so
// nothing left out is ever staged.
void put_back_left_out(const std::string& top, const HeldAside& held);

// Puts the held files back when it goes out of scope, whichever way the merge ended.
class HeldAsideForMerge {
public:
    HeldAsideForMerge(std::string top, HeldAside held)
        : m_top(std::move(top))
        , m_held(std::move(held))
    {
    }
    ~HeldAsideForMerge() { put_back_left_out(m_top, m_held); }
    HeldAsideForMerge(const HeldAsideForMerge&) = delete;
    HeldAsideForMerge& operator=(const HeldAsideForMerge&) = delete;

private:
    std::string m_top;
    HeldAside m_held;
};

} // namespace tn::gitsync
