/*
 * Tests the updater from manifest parsing to replacing the program file. read_manifest is checked
 * alone on text; the UpdaterRoundTrip fixture then runs a LocalHttpServer, a ThrowawaySigner whose
 * key the settings trust and a program file in a TempFolder, and each test publishes a manifest
 * and package before calling check_for_update, download_update and install_update in that order.
 * The tests require that a refusal at any step leaves the old program as it was with no extra file
 * beside it, that the signed version is checked before the package is fetched, and that every
 * address and redirect is https apart from the loopback allowance.
 */
#include "src/updater/manifest.h"
#include "src/updater/minisign.h"
#include "src/updater/updater.h"

#include "support/temp_folder.h"
#include "updater/local_http_server.h"
#include "updater/throwaway_signer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tn::updater {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testing::ThrowawaySigner;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// release_value takes the parsed version out of the result; every text passed here is a valid
// version.
config::SemVer version(std::string_view text)
{
    return config::SemVer::parse(text).release_value();
}

TEST(UpdaterManifest, OffersOnlyNewerReleasesForThisPlatform)
{
    const auto current = version("1.3.28");
    const std::string platforms
        = R"({"version":"v1.4.0","notes":"Faster.","pub_date":"2025-02-01T10:00:00Z",)"
          R"("platforms":{"linux-x86_64":{"url":"https://u/p","signature":"sig"},"windows-x86_64":{"url":"w","signature":"s"}}})";
    // The leading "v" in "v1.4.0" is dropped, and only the linux-x86_64 entry of platforms is
    // used.
    auto offer = read_manifest(platforms, current, "linux-x86_64");
    ASSERT_TRUE(offer.is_ok()) << offer.error().text();
    ASSERT_TRUE(offer->has_value());
    EXPECT_EQ((*offer)->version, "1.4.0");
    EXPECT_EQ((*offer)->notes, "Faster.");
    EXPECT_EQ((*offer)->date, "2025-02-01T10:00:00Z");
    EXPECT_EQ((*offer)->url, "https://u/p");
    EXPECT_EQ((*offer)->signature, "sig");

    // Without platforms, url and signature sit at the top level; a missing notes field stays empty
    // rather than failing.
    auto flat = read_manifest(R"({"version":"1.3.29","url":"https://u/q","signature":"s"})", current, "linux-x86_64");
    ASSERT_TRUE(flat.is_ok() && flat->has_value());
    EXPECT_EQ((*flat)->url, "https://u/q");
    EXPECT_FALSE((*flat)->notes.has_value());

    // Equal, older and build-metadata-only versions give an ok result holding no offer; "+build.5"
    // does not make 1.3.28 newer.
    for (std::string same : { "1.3.28", "1.3.28+build.5", "1.3.27", "1.3.29-rc.1x" }) {
        auto none
            = read_manifest(R"({"version":")" + same + R"(","url":"u","signature":"s"})", current, "linux-x86_64");
        // 1.3.29-rc.1x sorts below 1.3.29 but above 1.3.28, so it is offered.
        if (same == "1.3.29-rc.1x") {
            // A pre-release of a higher version is newer.
            ASSERT_TRUE(none.is_ok() && none->has_value()) << same;
            continue;
        }
        ASSERT_TRUE(none.is_ok()) << same;
        EXPECT_FALSE(none->has_value()) << same;
    }
}

TEST(UpdaterManifest, BrokenManifestsAreErrors)
{
    const auto current = version("1.3.28");
    // Not JSON, not an object, no version, an unparseable version, no url, and platforms lacking
    // this platform: each is an error, not an empty offer.
    for (std::string text : { "not json", "[]", R"({"url":"u","signature":"s"})",
             R"({"version":"one","url":"u","signature":"s"})", R"({"version":"2.0.0","signature":"s"})",
             R"({"version":"2.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})" }) {
        auto result = read_manifest(text, current, "linux-x86_64");
        ASSERT_TRUE(result.is_error()) << text;
        // rfind from position 0 can only match at the start, so this checks that the text begins
        // with the prefix.
        EXPECT_EQ(result.error().text().rfind("The update manifest is not valid: ", 0), 0u) << result.error().text();
    }
}

class UpdaterRoundTrip : public ::testing::Test {
protected:
    UpdaterRoundTrip()
    {
        // The updater fills the placeholders; with these settings the tests expect
        // /updates/linux/x86_64/1.3.28.
        settings.endpoint = server.origin() + "/updates/{{target}}/{{arch}}/{{current_version}}";
        settings.public_key = signer.public_key_config();
        settings.current_version = version("1.3.28");
        settings.arch = "x86_64";
        settings.allow_loopback_http = true;
        program = folder / "tessarine";
        std::ofstream(program) << old_program;
        // Mode 0750, which the install test later expects to find on the replaced file.
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // The "version:" entry names the version the signature vouches for; download_update compares
    // it with the offer and with the current version.
    static std::string comment_naming(std::string_view version)
    {
        return "timestamp:1700000000\tfile:tessarine\tversion:" + std::string(version);
    }

    // Serves a manifest offering version `offered` whose package is
    // `package` at `package_path`, signed by `by` over `signed_bytes` with a
    // trusted comment naming `signed_as`.
    void publish(const std::string& package, const ThrowawaySigner& by, const std::string& signed_bytes,
        std::string_view signed_as = "1.4.0", std::string_view offered = "1.4.0",
        const std::string& package_path = "/pkg")
    {
        // The package always sits at /pkg; package_path only changes the address the manifest
        // gives, so a redirect can lead from there to /pkg.
        server.set("/pkg", { 200, package });
        // The manifest carries the whole signature file as base64, on top of the base64 lines
        // inside it.
        std::string signature = text::base64_encode(
            by.signature_file(signed_bytes, ThrowawaySigner::Form::Prehashed, comment_naming(signed_as)));
        server.set("/updates/linux/x86_64/1.3.28",
            { 200,
                R"({"version":")" + std::string(offered) + R"(","notes":"New.","platforms":{"linux-x86_64":{"url":")"
                    + server.origin() + package_path + R"(","signature":")" + signature + R"("}}})" });
    }

    // Checks, downloads and installs what the server offers.
    Result<void> update()
    {
        auto offer = TRY(check_for_update(settings));
        // An ok check with nothing offered becomes an error, so callers see a single failure path.
        if (!offer)
            return Error("no offer");
        auto package = TRY(download_update(*offer, settings));
        return install_update(package, program);
    }

    bool package_was_asked() const
    {
        auto asked = server.requested();
        // True if any request was for /pkg, showing whether the package itself was fetched.
        return std::find(asked.begin(), asked.end(), "/pkg") != asked.end();
    }

    std::vector<fs::path> folder_entries() const
    {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            entries.push_back(entry.path().filename());
        return entries;
    }

    LocalHttpServer server;
    ThrowawaySigner signer;
    testing::TempFolder folder;
    UpdaterSettings settings;
    fs::path program;
    // Both programs begin with the ELF magic bytes; install_update accepts these and refuses the
    // HTML page in a later test.
    const std::string old_program = "\x7f"
                                    "ELF old version";
    const std::string new_program = "\x7f"
                                    "ELF new version";
};

TEST_F(UpdaterRoundTrip, ASignedPackageIsDownloadedAndInstalled)
{
    publish(new_program, signer, new_program);
    auto offer = check_for_update(settings);
    ASSERT_TRUE(offer.is_ok()) << offer.error().text();
    ASSERT_TRUE(offer->has_value());
    EXPECT_EQ((*offer)->version, "1.4.0");
    // The first request the server saw is the manifest address with all placeholders filled.
    EXPECT_EQ(server.requested().front(), "/updates/linux/x86_64/1.3.28");

    auto package = download_update(**offer, settings);
    ASSERT_TRUE(package.is_ok()) << package.error().text();
    auto installed = install_update(package.value(), program);
    ASSERT_TRUE(installed.is_ok()) << installed.error().text();

    EXPECT_EQ(read_file(program), new_program);
    struct stat info { };
    ASSERT_EQ(::stat(program.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u); // the old file's permissions
    EXPECT_EQ(folder_entries(), std::vector<fs::path> { "tessarine" }); // no temporary file left
}

TEST_F(UpdaterRoundTrip, APackageThatDoesNotVerifyIsRefusedAndNothingIsReplaced)
{
    ThrowawaySigner stranger;
    struct Case {
        std::string name;
        const ThrowawaySigner* by;
        std::string signed_bytes;
        std::string_view text;
    };
    // A signature from another key, and a valid signature from the trusted key over different
    // bytes; download_update must fail with the verifier's own error text for each.
    const Case cases[] = {
        { "signed by another key", &stranger, new_program, kOtherKey },
        { "signature of other bytes", &signer, new_program + " (as it was before tampering)", kSignatureMismatch },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // publish overwrites the server's entries, so each case starts from its own manifest.
        publish(new_program, *c.by, c.signed_bytes);
        auto offer = check_for_update(settings);
        ASSERT_TRUE(offer.is_ok() && offer->has_value());
        auto package = download_update(**offer, settings);
        ASSERT_TRUE(package.is_error());
        EXPECT_EQ(package.error().text(), c.text);
        EXPECT_EQ(read_file(program), old_program);
        EXPECT_EQ(folder_entries(), std::vector<fs::path> { "tessarine" });
    }
}

TEST_F(UpdaterRoundTrip, UpdatesOnlyMoveForwardToTheVersionTheSignatureNames)
{
    struct Case {
        const char* name;
        std::string signed_as;
        std::string offered;
        std::string text;
    };
    const Case cases[] = {
        { "an older build offered as newer", "1.3.20", "1.4.0",
            "The update is signed as version 1.3.20, but the server offered it as 1.4.0; it was not installed." },
        { "a signature that names no version", "", "1.4.0",
            "The update's signature does not name its version (\"version:\" in the trusted comment); it was not "
            "installed." },
        { "this very version", "1.3.28", "1.3.28",
            "The update is signed as version 1.3.28, which is not newer than this version (1.3.28); it was not "
            "installed." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publish(new_program, signer, new_program, c.signed_as, c.offered);
        // A manifest never offers what is not newer; the offer is made by hand.
        UpdateOffer offer { c.offered, std::nullopt, std::nullopt, server.origin() + "/pkg",
            text::base64_encode(signer.signature_file(new_program, ThrowawaySigner::Form::Prehashed,
                c.signed_as.empty() ? "file:tessarine" : comment_naming(c.signed_as))) };
        auto package = download_update(offer, settings);
        ASSERT_TRUE(package.is_error());
        EXPECT_EQ(package.error().text(), c.text);
        // The signed version is read from the signature before the package address is requested.
        EXPECT_FALSE(package_was_asked()) << "refused before the download";
        EXPECT_EQ(read_file(program), old_program);
        EXPECT_EQ(folder_entries(), std::vector<fs::path> { "tessarine" });
    }
    // Through the manifest, the older build is refused the same way.
    publish(new_program, signer, new_program, "1.3.20", "1.4.0");
    auto refused = update();
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().text(),
        "The update is signed as version 1.3.20, but the server offered it as 1.4.0; it was not installed.");
    EXPECT_EQ(read_file(program), old_program);
}

TEST_F(UpdaterRoundTrip, EveryAddressAndEveryRedirectIsHttps)
{
    // A redirect to plain http is refused and its address never asked.
    publish(new_program, signer, new_program, "1.4.0", "1.4.0", "/moved");
    // Same port but the host name localhost, so it is plain http to a host the loopback allowance
    // does not cover.
    std::string plain = "http://localhost:" + server.origin().substr(server.origin().rfind(':') + 1) + "/pkg";
    server.redirect("/moved", 302, plain);
    auto refused = update();
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().text(), "The update server redirected to an address that is not https: " + plain);
    // The redirect target was never fetched.
    EXPECT_FALSE(package_was_asked());
    EXPECT_EQ(read_file(program), old_program);

    // Without the tests' allowance, plain http on 127.0.0.1 is refused as well.
    settings.allow_loopback_http = false;
    auto manifest = check_for_update(settings);
    ASSERT_TRUE(manifest.is_error());
    EXPECT_EQ(manifest.error().text(),
        "Updates are only fetched over https; refused " + server.origin() + "/updates/linux/x86_64/1.3.28");
    // The refused check sent no request: the count is still the manifest and /moved from the first
    // update.
    EXPECT_EQ(server.requested().size(), 2u) << "only the two asks of the first update";

    // A redirect the rule allows is followed (here a relative one).
    settings.allow_loopback_http = true;
    // A relative Location is resolved against the current address, staying on the allowed origin.
    server.redirect("/moved", 301, "/pkg");
    auto followed = update();
    ASSERT_TRUE(followed.is_ok()) << followed.error().text();
    EXPECT_EQ(read_file(program), new_program);
}

TEST_F(UpdaterRoundTrip, NoUpdateAndServerFailures)
{
    // Status 204 means no update, as does a manifest offering the current version.
    server.set("/updates/linux/x86_64/1.3.28", { 204, "" });
    auto none = check_for_update(settings);
    ASSERT_TRUE(none.is_ok()) << none.error().text();
    EXPECT_FALSE(none->has_value());

    server.set("/updates/linux/x86_64/1.3.28", { 200, R"({"version":"1.3.28","url":"u","signature":"s"})" });
    none = check_for_update(settings);
    ASSERT_TRUE(none.is_ok());
    EXPECT_FALSE(none->has_value());

    server.set("/updates/linux/x86_64/1.3.28", { 500, "oops" });
    auto failed = check_for_update(settings);
    ASSERT_TRUE(failed.is_error());
    // A failing status becomes an error naming the address and the code.
    EXPECT_EQ(failed.error().text(), server.origin() + "/updates/linux/x86_64/1.3.28: status code 500");
}

TEST_F(UpdaterRoundTrip, TheCheckKeepsItsTimeLimit)
{
    // The server waits 3 seconds, so with a 300 ms limit the check must fail well within 2
    // seconds. The server's delay loop watches its stop flag, so the fixture's teardown does not
    // wait out the rest.
    server.set("/updates/linux/x86_64/1.3.28", { 204, "", 3s });
    auto started = std::chrono::steady_clock::now();
    auto late = check_for_update(settings, 300ms);
    EXPECT_TRUE(late.is_error());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST_F(UpdaterRoundTrip, ASignedFileThatIsNoProgramIsNotInstalled)
{
    std::string page = "<html>maintenance</html>";
    // The page is properly signed, so the download succeeds and only the install step refuses it.
    publish(page, signer, page);
    auto offer = check_for_update(settings);
    ASSERT_TRUE(offer.is_ok() && offer->has_value());
    auto package = download_update(**offer, settings);
    ASSERT_TRUE(package.is_ok());
    auto installed = install_update(package.value(), program);
    ASSERT_TRUE(installed.is_error());
    EXPECT_EQ(installed.error().text(), "The update package is not a program for this computer.");
    EXPECT_EQ(read_file(program), old_program);
}

TEST(UpdaterAddress, PlaceholdersAreFilled)
{
    // Uses the built-in endpoint; the test expects no placeholder left and the address to end in
    // /1.3.28.
    UpdaterSettings settings = UpdaterSettings::built_in();
    std::string address = manifest_address(settings);
    EXPECT_EQ(address.find("{{"), std::string::npos) << address;
    EXPECT_NE(address.find("/updates/linux/"), std::string::npos) << address;
    EXPECT_EQ(address.substr(address.rfind('/')), "/1.3.28");
}

} // namespace
} // namespace tn::updater
