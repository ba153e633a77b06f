#pragma once

// The protected files' key in the desktop's Secret Service through
// libsecret. Needs a session bus only; no display.

#include "src/platform/protected_data.h"

#include <memory>

namespace tn::platform::linux_desktop {

// Does not answer (an error) when the session has no bus to ask, so the key
// file is used instead; never starts a bus of its own.
std::shared_ptr<SecretKeyStore> make_libsecret_key_store();

} // namespace tn::platform::linux_desktop
