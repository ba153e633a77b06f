#pragma once

// The permission manifests of the framework plugins the program enables: for
// each plugin, the permissions that allow or deny its commands and the
// default set that groups what the plugin grants by default. Fixed when the
// program is built; nothing here is read from disk.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::config::permissions {

// One named rule. Every permission we carry names exactly one command, bare
// (the manifest says whose command it is), and carries no scope values,
// platform list, version or description.
struct Permission {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
};

// An ordered list of references: a bare identifier names a permission of the
// same manifest; "plugin:identifier" (divided at the last colon, since plugin
// names hold colons) names a set or permission of another manifest.
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
};

struct Manifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, Permission> permissions; // by identifier, byte order
    std::map<std::string, PermissionSet> named_sets; // empty in every manifest
};

// Plugin name ("core:window", "dialog", ...) to its manifest, byte order.
using ManifestTable = std::map<std::string, Manifest>;

// The fourteen manifests, built once.
const ManifestTable& manifest_table();

// "allow-" / "deny-" + the command with underscores turned into hyphens.
std::string allow_identifier(std::string_view command);
std::string deny_identifier(std::string_view command);

// The "core:app" command that reports the desktop toolkit's version.
inline constexpr std::string_view kToolkitVersionCommand = "toolkit_version";

} // namespace tn::config::permissions
