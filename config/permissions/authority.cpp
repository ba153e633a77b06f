/*
 * Resolves a capability's permission references against plugin manifests into allow and deny
 * tables keyed by command, then decides whether a command may run for a given window, webview and
 * page origin. resolve builds one CommandGrant from the capability and hands it to an Expander,
 * which follows default sets, named sets and single permissions recursively, recording that grant
 * under each command they allow or deny. main_window_permissions resolves the main capability once
 * and aborts if it fails. check_command consults denials before allowances, and refuses a plugin
 * command that matches neither.
 */
#include "config/permissions/authority.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace tn::config::permissions {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

struct Reference {
    std::string manifest;
    std::string identifier;
};

// A qualified reference divides at its last colon, because manifest names
// such as "core:path" hold one themselves.
Reference split_reference(std::string_view reference, std::string_view own_manifest)
{
    // Example: "core:window:allow-close" splits into manifest "core:window" and identifier
    // "allow-close"; an unqualified "allow-show" inside manifest m resolves to m.
    size_t colon = reference.rfind(':');
    if (colon == std::string_view::npos)
        return { std::string(own_manifest), std::string(reference) };
    return { std::string(reference.substr(0, colon)), std::string(reference.substr(colon + 1)) };
}

class Expander {
public:
    Expander(const ManifestTable& manifests, CommandGrant grant, ResolvedPermissions& out)
        : m_manifests(manifests)
        , m_grant(std::move(grant))
        , m_out(out)
    {
    }

    Result<void> follow(std::string_view reference, std::string_view own_manifest)
    {
        Reference target = split_reference(reference, own_manifest);
        std::string full = target.manifest + ":" + target.identifier;
        // The visited set lives for the whole resolve, so a permission reached through several
        // sets, or a set that includes itself, is expanded once and recursion cannot loop.
        if (!m_visiting.insert(full).second)
            return {}; // already expanded (or a cycle): nothing new to grant
        auto manifest = m_manifests.find(target.manifest);
        if (manifest == m_manifests.end())
            return Error("permission " + std::string(reference) + " names an unknown plugin " + target.manifest);

        const Manifest& source = manifest->second;
        // Lookup order is the default set (only for "default", and only if the manifest has one),
        // then named sets, then single permissions.
        if (target.identifier == "default" && source.default_set)
            return follow_set(*source.default_set, target.manifest);
        if (auto set = source.named_sets.find(target.identifier); set != source.named_sets.end())
            return follow_set(set->second, target.manifest);
        if (auto permission = source.permissions.find(target.identifier); permission != source.permissions.end()) {
            grant(permission->second, target.manifest);
            return {};
        }
        return Error("permission " + std::string(reference) + " is not defined by " + target.manifest);
    }

private:
    Result<void> follow_set(const PermissionSet& set, const std::string& manifest)
    {
        // Members are resolved against the set's own manifest, so unqualified members name its
        // siblings; TRY stops at the first error.
        for (const std::string& member : set.members)
            TRY(follow(member, manifest));
        return {};
    }

    void grant(const Permission& permission, const std::string& manifest)
    {
        // Keys come from command_key, so manifest "core:window" with command "close" is recorded
        // as "plugin:window|close".
        for (const std::string& command : permission.allowed_commands)
            add(m_out.allowed[command_key(manifest, command)]);
        for (const std::string& command : permission.denied_commands)
            add(m_out.denied[command_key(manifest, command)]);
    }

    // One capability gives one grant per key, however many of its sets reach it.
    void add(std::vector<CommandGrant>& grants)
    {
        // Every grant from one Expander is the same, so only the first is kept per key.
        if (grants.empty())
            grants.push_back(m_grant);
    }

    const ManifestTable& m_manifests;
    CommandGrant m_grant;
    ResolvedPermissions& m_out;
    std::set<std::string> m_visiting;
};

bool grant_applies(
    const CommandGrant& grant, std::string_view window_label, std::string_view webview_label, PageOrigin origin)
{
    // The page origin must match the capability's local or remote kind; then one matching webview
    // pattern or one matching window pattern is enough.
    if (grant.context != origin)
        return false;
    for (const std::string& pattern : grant.webview_patterns) {
        if (glob_match(pattern, webview_label))
            return true;
    }
    for (const std::string& pattern : grant.window_patterns) {
        if (glob_match(pattern, window_label))
            return true;
    }
    return false;
}

bool any_applies(const std::map<std::string, std::vector<CommandGrant>>& table, std::string_view key,
    std::string_view window_label, std::string_view webview_label, PageOrigin origin)
{
    auto entry = table.find(std::string(key));
    if (entry == table.end())
        return false;
    for (const CommandGrant& grant : entry->second) {
        if (grant_applies(grant, window_label, webview_label, origin))
            return true;
    }
    return false;
}

} // namespace

Capability main_capability()
{
    Capability capability;
    capability.identifier = "main-window";
    capability.description = "What the pages of the main window may ask of the framework.";
    capability.windows = { "main" };
    capability.local = true;
    capability.permissions = { "core:default", "autostart:default", "dialog:default", "process:default",
        "updater:default", "core:window:allow-close", "core:window:allow-destroy", "core:window:allow-hide",
        "core:window:allow-maximize", "core:window:allow-set-fullscreen", "core:window:allow-set-position",
        "core:window:allow-set-size", "core:window:allow-show" };
    return capability;
}

Result<ResolvedPermissions> resolve(const Capability& capability, const ManifestTable& manifests)
{
    CommandGrant grant;
    grant.context = capability.local ? PageOrigin::Local : PageOrigin::Remote;
    grant.window_patterns = capability.windows;
    grant.webview_patterns = capability.webviews;

    ResolvedPermissions resolved;
    Expander expander(manifests, std::move(grant), resolved);
    for (const std::string& permission : capability.permissions) {
        // Top-level references must contain ":", so the empty own-manifest passed below is never
        // used for them.
        if (permission.find(':') == std::string::npos)
            return Error("permission " + permission + " of the capability names no plugin");
        TRY(expander.follow(permission, ""));
    }
    return resolved;
}

const ResolvedPermissions& main_window_permissions()
{
    static const ResolvedPermissions table = [] {
        auto resolved = resolve(main_capability(), manifest_table());
        if (!resolved) {
            // The tables are constants; reaching this is a build fault.
            std::fprintf(stderr, "the main window's permissions do not resolve: %s\n", resolved.error().text().c_str());
            std::abort();
        }
        return resolved.release_value();
    }();
    return table;
}

std::string command_key(std::string_view manifest_name, std::string_view command)
{
    constexpr std::string_view core_prefix = "core:";
    // "core:window" becomes "window", while the plain "core" manifest has no "core:" prefix and
    // keys as "plugin:core|...".
    if (manifest_name.substr(0, core_prefix.size()) == core_prefix)
        manifest_name.remove_prefix(core_prefix.size());
    return std::string(kPluginPrefix) + std::string(manifest_name) + "|" + std::string(command);
}

bool glob_match(std::string_view pattern, std::string_view text)
{
    // Iterative wildcard match with one backtrack point for the last "*".
    size_t p = 0, t = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars can match nothing, so "main*" matches "main".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string refused_text(std::string_view command_key)
{
    return "Command " + std::string(command_key) + " not allowed by ACL";
}

Result<void> check_command(const ResolvedPermissions& table, std::string_view window_label,
    std::string_view webview_label, std::string_view key, PageOrigin origin)
{
    // Keys without the "plugin:" prefix are not governed by these tables and pass unchecked.
    if (key.substr(0, kPluginPrefix.size()) != kPluginPrefix)
        return {};
    if (any_applies(table.denied, key, window_label, webview_label, origin))
        return Error(refused_text(key));
    if (any_applies(table.allowed, key, window_label, webview_label, origin))
        return {};
    return Error(refused_text(key));
}

Result<void> check_framework_command(std::string_view window_label, std::string_view key, PageOrigin origin)
{
    // The window label doubles as the webview label, so webview patterns are matched against it
    // too.
    return check_command(main_window_permissions(), window_label, window_label, key, origin);
}

} // namespace tn::config::permissions
