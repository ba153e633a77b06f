#pragma once

// The remembered AI notebook account: which of the signed-in Google accounts
// the pane opens on. Kept in a process-wide cache loaded once from the
// protected file gemini_account.dpapi of the application folder, and kept in
// step with the account the page itself shows.

#include "records/json/value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tn::gnotebook {

struct GnbAccount {
    std::string account;
    std::optional<uint32_t> authuser_index;
    friend bool operator==(const GnbAccount&, const GnbAccount&) = default;
};

// <application folder>/gemini_account.dpapi.
std::filesystem::path gnb_account_file(const std::filesystem::path& app_root);

// Nothing for a missing, undecryptable, non-UTF-8 or malformed file.
std::optional<GnbAccount> read_gnb_account_file(const std::filesystem::path& app_root);

// The remembered account, loading the file on first use.
std::optional<GnbAccount> gnb_account();
// Writes the file (a failure is not reported) and replaces the cached value.
void store_gnb_account(const std::string& account, std::optional<uint32_t> authuser_index);
// Stores the trimmed text unless it already is the remembered account.
void gnb_set_account(const std::string& account);

// Follows the page's account (a page state of the library's "state()"):
// remembers it, or, once per run of the pane, sends the pane back to the
// remembered account's home page first. `may_navigate` false (page work is
// running) leaves the switch-back for a later state read.
void sync_gnb_account_from_page(const json::Value& state, bool may_navigate);

// A new run of the pane: the account-followed and switch-back flags clear.
void reset_gnb_account_flags();

// The pane's first address: the web app's home page for the remembered account.
std::string gnb_start_address();

// Forgets the cache so the next use reads the file again (tests only).
void reset_gnb_account_cache_for_tests();

} // namespace tn::gnotebook
