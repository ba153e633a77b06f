#pragma once

// Which framework commands the pages of window "main" may call. The main
// capability names permission sets of the manifests; resolving it gives a
// table from command key ("plugin:window|hide") to the grants that allow it.
// The host judges every framework command against that table; the program's
// own commands are never looked up here.

#include "config/permissions/manifest.h"
#include "records/result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::config::permissions {

// Where the calling page comes from: one the program serves itself, or an
// outside site.
enum class PageOrigin { Local, Remote };

struct Capability {
    std::string identifier;
    std::string description;
    std::vector<std::string> windows; // glob patterns over window labels
    std::vector<std::string> webviews; // glob patterns over webview labels
    bool local = true; // local pages only, no remote address
    std::vector<std::string> permissions;
};

struct CommandGrant {
    PageOrigin context = PageOrigin::Local;
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    std::optional<uint64_t> scope;
};

struct ResolvedPermissions {
    std::map<std::string, std::vector<CommandGrant>> allowed; // by command key, byte order
    std::map<std::string, std::vector<CommandGrant>> denied;
    // Scopes are never granted; the members are kept so that the table has
    // the shape the judging rules speak of.
    std::map<uint64_t, std::vector<std::string>> command_scopes;
    std::map<std::string, std::vector<std::string>> global_scopes;
    bool app_command_check = false;
};

// The capability of window "main".
Capability main_capability();

// Expands a capability over the manifests. An unknown manifest, set or
// permission is a build fault and is answered as an error naming it.
Result<ResolvedPermissions> resolve(const Capability& capability, const ManifestTable& manifests);

// The resolved table of window "main", built once.
const ResolvedPermissions& main_window_permissions();

// "plugin:" + the manifest name without a leading "core:" + "|" + command.
std::string command_key(std::string_view manifest_name, std::string_view command);

// Glob match of a window or webview label: "*" any run, "?" one character,
// everything else literally and case-sensitively.
bool glob_match(std::string_view pattern, std::string_view text);

// "Command <key> not allowed by ACL"
std::string refused_text(std::string_view command_key);

// Judges one call against a table. A name that does not begin "plugin:" is
// one of the program's own commands and passes unlooked-at.
Result<void> check_command(const ResolvedPermissions& table, std::string_view window_label,
    std::string_view webview_label, std::string_view command_key, PageOrigin origin);

// Judges a call from a page of the window labelled `window_label` against
// the table of window "main" (the webview carries the window's label).
Result<void> check_framework_command(
    std::string_view window_label, std::string_view command_key, PageOrigin origin = PageOrigin::Local);

} // namespace tn::config::permissions
