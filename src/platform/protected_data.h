#pragma once

// Protecting small secrets for the current user (the saved sign-in, the
// two-factor key): a libsodium secret box whose 32-byte key lives in the
// desktop's secret store when one answers, else in
// $XDG_DATA_HOME/tessarine/protect.key (0600 in a 0700 folder).
//
// Errors read "<message> (0x%08X)" with the system's text and number; a box
// that does not open (no key, another key, changed bytes) is
// "Bad message (0x0000004A)". No secret is ever written to a log.

#include "records/result.h"

#include <memory>
#include <optional>
#include <string>

namespace tn::platform {

// Where the key may live besides the key file (libsecret on Linux).
class SecretKeyStore {
public:
    virtual ~SecretKeyStore() = default;
    // The key, nothing when none is stored, or an error when the store does not answer.
    virtual Result<std::optional<std::string>> lookup() = 0;
    virtual Result<void> store(const std::string& key) = 0;
};

class ProtectedData {
public:
    virtual ~ProtectedData() = default;
    // A key is created only here, when none exists yet.
    virtual Result<std::string> protect(const std::string& plain) = 0;
    virtual Result<std::string> unprotect(const std::string& box) = 0;
};

// "<strerror> (0x%08X)".
std::string errno_text(int error_number);

// The installed implementation, else the secret box over the key file and
// the installed SecretKeyStore (if any).
std::shared_ptr<ProtectedData> protected_data();

} // namespace tn::platform
