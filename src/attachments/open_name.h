#pragma once

// The plain file name a medium's copy gets when it is opened: whatever the
// note calls it, reduced to one safe name inside our own folder.

#include <string>
#include <string_view>

namespace tn::attachments {

// The part after the last "/" or "\", with control characters and
// < > : " / \ | ? * as "_", trimmed, without trailing dots and spaces;
// reserved device names and the empty name become "file …"; names over 120
// characters keep their first 100 and a short extension.
std::string open_file_name(std::string_view name);

// Whether a file of this final name is a program or script that opening
// would run (compared on the lower-cased extension).
bool is_runnable_name(std::string_view file_name);

} // namespace tn::attachments
