/*
 * Builds the application context at start-up: configuration, package information, the embedded
 * frontend and the default window icon. build_app_context fills the configuration with product
 * identity, the main window, the content security policy, build paths, bundle icons and updater
 * plugin settings, each made by a helper here. The version constant is kept as text in the
 * configuration and parsed into a SemVer for the package, where a malformed constant aborts the
 * process. The context takes ownership of the configuration and package by moving them.
 */
#include "config/app_context.h"

#include "config/content_policy.h"
#include "config/origins.h"
#include "config/update_server.h"

#include <cstdio>
#include <cstdlib>

namespace tn::config {

namespace {

// The constants below always parse; a failure is a broken build, reported
// as the fatal error it is rather than carried as a result nobody can handle.
SemVer parse_constant_version(std::string_view text)
{
    Result<SemVer> version = SemVer::parse(text);
    if (version.is_error()) {
        std::fprintf(stderr, "fatal: built-in version: %s\n", version.error().text().c_str());
        std::abort();
    }
    return version.release_value();
}

SecuritySettings security_settings()
{
    SecuritySettings security;
    security.content_security_policy = content_security_policy();
    return security;
}

} // namespace

WindowRecord main_window_record()
{
    WindowRecord window;
    window.label = "main";
    window.page = "index.html";
    window.title = "Tessarine";
    window.size = { 1280, 800 };
    window.min_size = LogicalSize { 900, 600 };
    // The origin is copied into a string from the kAppOrigin constant, which is shared with other
    // configuration code.
    window.origin = std::string(kAppOrigin);
    return window;
}

json::Value updater_settings()
{
    json::Object windows;
    // The Windows install mode sits in its own nested object inside the updater settings.
    windows.set("installMode", "quiet");

    json::Object updater;
    // Endpoints is an array holding the one update URL template.
    updater.set("endpoints", json::Array { json::Value(update_endpoint_template()) });
    updater.set("pubkey", update_public_key());
    updater.set("windows", std::move(windows));
    return updater;
}

AppContext build_app_context(EmbeddedFrontend frontend)
{
    Configuration config;
    config.product_name = "Tessarine";
    config.main_binary_name = "Tessarine";
    config.version = std::string(kAppVersion);
    config.identifier = "com.vardo.tessarine";
    config.windows.push_back(main_window_record());
    config.security = security_settings();
    config.build.frontend_dist = "../dist";
    config.build.dev_url = "http://localhost:1420/";
    config.bundle.icons = {
        "icons/32x32.png",
        "icons/128x128.png",
        "icons/128x128@2x.png",
        "icons/icon.icns",
        "icons/icon.ico",
    };
    // The updater settings are stored under the plugin key "updater".
    config.plugins.emplace("updater", updater_settings());

    PackageInfo package;
    package.name = "Tessarine";
    package.version = parse_constant_version(kAppVersion);
    package.authors = "Vardo";
    package.description = "Tessarine \xE2\x80\x94 local-first note-taking";
    package.package_name = "tessarine-app";

    AppContext context;
    context.config = std::move(config);
    context.frontend = frontend;
    // The default window icon is loaded as part of building the context, every time it is built.
    context.default_window_icon = load_default_window_icon();
    context.package = std::move(package);
    return context;
}

} // namespace tn::config
