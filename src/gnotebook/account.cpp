/*
 * Remembers which account the notebook pane should open on. It stores the account encrypted in one
 * file and caches it in memory after the first read. The file holds the trimmed account,
 * optionally followed by a newline and the authuser index. read_gnb_account_file accepts it only
 * if it decrypts to UTF-8 and the account has an '@' and no white space.
 * sync_gnb_account_from_page compares the page's account with the remembered one and either adopts
 * it or, once per pane run, loads the remembered account's home page instead. Two flags shared
 * across calls drive that choice, and reset_gnb_account_flags clears them.
 */
#include "src/gnotebook/account.h"

#include "records/text/utf8.h"
#include "records/text/white_space.h"
#include "src/gnotebook/address.h"
#include "src/moodle/dpapi_store.h"
#include "src/platform/child_webviews.h"
#include "src/state/app_paths.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace tn::gnotebook {

namespace {

struct Cache {
    std::mutex mutex;
    bool loaded = false;
    std::optional<GnbAccount> value;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

// g_followed means the page's account has been adopted this run, after which a differing account
// is simply stored. g_switched_back means the run's single switch-back has been claimed.
std::atomic<bool> g_followed { false };
std::atomic_flag g_switched_back = ATOMIC_FLAG_INIT;

std::optional<std::string> read_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error partway through gives nothing instead of a partial file.
    if (in.bad())
        return std::nullopt;
    return bytes;
}

Result<void> write_gnb_account_file(
    const state::AppState& paths, const std::string& account, std::optional<uint32_t> authuser_index)
{
    TRY(state::ensure_app_dirs(paths));
    std::string text(text::trim_white_space(account));
    if (authuser_index)
        text += "\n" + std::to_string(*authuser_index);
    std::string box = TRY(moodle::dpapi_protect(text));
    return moodle::dpapi_store_write(gnb_account_file(paths.root), box);
}

} // namespace

std::filesystem::path gnb_account_file(const std::filesystem::path& app_root)
{
    return app_root / "gemini_account.dpapi";
}

std::optional<GnbAccount> read_gnb_account_file(const std::filesystem::path& app_root)
{
    auto box = read_bytes(gnb_account_file(app_root));
    if (!box)
        return std::nullopt;
    auto plain = moodle::dpapi_unprotect(*box);
    if (!plain || !text::is_valid_utf8(*plain))
        return std::nullopt;
    std::string_view text = *plain;
    size_t feed = text.find('\n');
    GnbAccount found;
    found.account = std::string(text::trim_white_space(text.substr(0, feed)));
    if (feed != std::string_view::npos) {
        std::string_view rest = text.substr(feed + 1);
        // Only the text up to the next newline is the index. A value that is not a number leaves
        // the index empty but keeps the account.
        found.authuser_index = read_u32_decimal(rest.substr(0, rest.find('\n')));
    }
    // Checked after parsing, so a file with a bad account is rejected even when its index is
    // valid.
    if (found.account.find('@') == std::string::npos || holds_white_space(found.account))
        return std::nullopt;
    return found;
}

std::optional<GnbAccount> gnb_account()
{
    Cache& c = cache();
    std::scoped_lock lock(c.mutex);
    // The file is read at most once until the cache is reset. A missing or rejected file is cached
    // as nothing.
    if (!c.loaded) {
        c.value = read_gnb_account_file(state::app_paths().root);
        c.loaded = true;
    }
    return c.value;
}

void store_gnb_account(const std::string& account, std::optional<uint32_t> authuser_index)
{
    (void)write_gnb_account_file(state::app_paths(), account, authuser_index);
    Cache& c = cache();
    std::scoped_lock lock(c.mutex);
    c.value = GnbAccount { account, authuser_index };
    c.loaded = true;
}

void gnb_set_account(const std::string& account)
{
    std::string trimmed(text::trim_white_space(account));
    auto remembered = gnb_account();
    // Compared after trimming, so repeating the same account does not rewrite the file. Storing a
    // new one drops any remembered index.
    if (remembered && remembered->account == trimmed)
        return;
    store_gnb_account(trimmed, std::nullopt);
}

void sync_gnb_account_from_page(const json::Value& state, bool may_navigate)
{
    const json::Value* page_account = state.find("account");
    // A state without a text account containing '@', or with signedOut true, changes nothing.
    if (!page_account || !page_account->is_string() || page_account->as_string().find('@') == std::string::npos)
        return;
    const json::Value* signed_out = state.find("signedOut");
    if (signed_out && signed_out->is_bool() && signed_out->as_bool())
        return;
    const std::string& account = page_account->as_string();
    std::optional<uint32_t> index;
    const json::Value* url = state.find("url");
    if (url && url->is_string())
        index = authuser_index_of(url->as_string());

    auto remembered = gnb_account();
    if (!remembered) {
        g_followed = true;
        store_gnb_account(account, index);
        return;
    }
    if (remembered->account == account) {
        g_followed = true;
        // For the same account, the index is rewritten only when the URL gave one that differs.
        if (index && remembered->authuser_index != index)
            store_gnb_account(account, index);
        return;
    }
    // The switch-back is considered only when nothing has been followed yet this run, the
    // remembered account has an index, and no switch-back has been claimed.
    if (!g_followed && remembered->authuser_index && !g_switched_back.test()) {
        // While another command works on the page, the pane is not sent
        // away under it; a later state read decides.
        if (!may_navigate)
            return;
        // test_and_set claims the single attempt atomically, so two concurrent state reads cannot
        // both navigate.
        if (!g_switched_back.test_and_set()) {
            std::string home = gnb_home_address() + "?authuser=" + std::to_string(*remembered->authuser_index);
            // A home address that fails to parse, or an attempt already claimed elsewhere, falls
            // through to adopting the page's account. With index 1 the address ends in
            // "?authuser=1".
            if (check_address(home)) {
                if (auto views = platform::child_webviews())
                    (void)views->load(kPaneLabel, home);
                // Returns without storing, so the remembered account stays as it is while the pane
                // loads.
                return;
            }
        }
    }
    // Every remaining case adopts the page's account and its index, replacing the remembered one.
    g_followed = true;
    store_gnb_account(account, index);
}

void reset_gnb_account_flags()
{
    g_followed = false;
    g_switched_back.clear();
}

std::string gnb_start_address()
{
    auto remembered = gnb_account();
    // With nothing remembered, the home address is returned unchanged. The authuser value is the
    // account text, not the index.
    return with_authuser(
        gnb_home_address(), remembered ? std::optional<std::string>(remembered->account) : std::nullopt);
}

void reset_gnb_account_cache_for_tests()
{
    Cache& c = cache();
    std::scoped_lock lock(c.mutex);
    c.loaded = false;
    c.value.reset();
    reset_gnb_account_flags();
}

} // namespace tn::gnotebook
