/*
 * Checks the minisign reader and verifier against signatures made at test time and against the
 * minisign command-line tool. The check helper follows the full path a caller takes: parse the
 * public key, parse the signature file, then verify the message, returning the first error met.
 * The tests cover both signature algorithms, the three ways a key can be written, each kind of
 * alteration with the exact error text it must give, and agreement in both directions with the
 * tool when it is installed.
 */
#include "config/update_server.h"
#include "src/platform/process.h"
#include "src/updater/minisign.h"

#include "support/temp_folder.h"
#include "updater/throwaway_signer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tn::updater {
namespace {

using testing::ThrowawaySigner;

// Reads the whole file in binary mode; a missing file yields an empty string.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// TRY returns a parse error at once, so a bad key is reported before the signature is looked at.
Result<void> check(const std::string& key_text, const std::string& signature_text, std::string_view message)
{
    MinisignPublicKey key = TRY(parse_public_key(key_text));
    MinisignSignature signature = TRY(parse_signature(signature_text));
    return verify(key, signature, message);
}

TEST(UpdaterMinisign, BothSignatureFormsVerify)
{
    ThrowawaySigner signer;
    // Prehashed signs a hash of the message and Legacy the message itself; both must verify.
    for (auto form : { ThrowawaySigner::Form::Prehashed, ThrowawaySigner::Form::Legacy }) {
        auto result = check(signer.public_key_config(), signer.signature_file("package bytes", form), "package bytes");
        EXPECT_TRUE(result.is_ok()) << result.error().text();
    }
}

TEST(UpdaterMinisign, KeysAreReadInEachForm)
{
    ThrowawaySigner signer;
    std::string file = signer.public_key_file();
    // Drops the first, untrusted comment line and keeps the base64 key line with its newline.
    std::string line = file.substr(file.find('\n') + 1);
    auto from_config = parse_public_key(signer.public_key_config());
    ASSERT_TRUE(from_config.is_ok());
    for (const std::string& form : { file, line }) {
        auto key = parse_public_key(form);
        ASSERT_TRUE(key.is_ok()) << form;
        // The configuration form is base64 of the whole file; all three forms must give the same
        // key bytes and key id.
        EXPECT_EQ(key->key, from_config->key);
        EXPECT_EQ(key->key_id, from_config->key_id);
    }
    // The program's own key is well formed.
    EXPECT_TRUE(parse_public_key(config::update_public_key()).is_ok());
    EXPECT_EQ(parse_public_key("not a key").error().text(), kBadPublicKey);
}

TEST(UpdaterMinisign, AnythingChangedIsRefused)
{
    ThrowawaySigner signer;
    ThrowawaySigner stranger;
    std::string key = signer.public_key_config();
    std::string signature = signer.signature_file("release");

    struct Case {
        std::string name;
        std::string key;
        std::string signature;
        std::string message;
        std::string_view text;
    };
    std::string comment_changed = signature;
    // Changes one letter inside the 14-character file entry of the trusted comment, leaving every
    // signature byte as it was.
    comment_changed.replace(comment_changed.find("file:tessarine"), 14, "file:tesserine");
    // Same key id, another key: what an attacker who copied the id would make.
    std::string forged_key_file = stranger.public_key_file();
    // The other signer's key id is random, so its signature is refused as coming from another key,
    // not as a mismatch.
    const Case cases[] = {
        { "changed file", key, signature, "releasE", kSignatureMismatch },
        { "another key", key, stranger.signature_file("release"), "release", kOtherKey },
        { "changed trusted comment", key, comment_changed, "release", kSignatureMismatch },
        { "not a signature", key, "hello", "release", kBadSignature },
        { "truncated", key, signature.substr(0, signature.rfind("trusted")), "release", kBadSignature },
    };
    for (const Case& c : cases) {
        auto result = check(c.key, c.signature, c.message);
        ASSERT_TRUE(result.is_error()) << c.name;
        EXPECT_EQ(result.error().text(), c.text) << c.name;
    }

    auto parsed = parse_signature(signature);
    auto other = parse_public_key(stranger.public_key_config());
    ASSERT_TRUE(parsed.is_ok() && other.is_ok());
    // With the id copied the key id check passes, so the refusal has to come from the signature
    // itself.
    other->key_id = parsed->key_id;
    EXPECT_EQ(verify(other.value(), parsed.value(), "release").error().text(), kSignatureMismatch);
}

// The real tool's files, both ways: its signatures verify here, and the
// signatures these tests make verify with it, so the format is minisign's.
TEST(UpdaterMinisign, AgreesWithTheMinisignTool)
{
    auto& processes = *platform::posix_processes();
    // Skipped rather than failed where the tool is not installed.
    if (!processes.can_run("minisign"))
        GTEST_SKIP() << "minisign is not installed";
    testing::TempFolder folder;
    auto pub = folder / "key.pub";
    auto sec = folder / "key.sec";
    auto file = folder / "package";
    std::ofstream(file) << "the new program";
    std::chrono::seconds limit(30);
    // -G makes a key pair without a password (-W); -S then writes package.minisig beside the
    // signed file. Each run is given 30 seconds.
    ASSERT_EQ(processes.run("minisign", { "-G", "-W", "-p", pub.string(), "-s", sec.string() }, limit).value(), 0);
    ASSERT_EQ(processes.run("minisign", { "-S", "-s", sec.string(), "-m", file.string() }, limit).value(), 0);
    auto result = check(read_file(pub), read_file(folder / "package.minisig"), "the new program");
    EXPECT_TRUE(result.is_ok()) << result.error().text();
    // One changed letter in the message must make verification fail.
    EXPECT_TRUE(check(read_file(pub), read_file(folder / "package.minisig"), "the new programme").is_error());

    ThrowawaySigner signer;
    std::ofstream(folder / "ours.pub") << signer.public_key_file();
    for (auto form : { ThrowawaySigner::Form::Prehashed, ThrowawaySigner::Form::Legacy }) {
        // trunc overwrites the tool's signature with ours; -V -q then verifies quietly against our
        // public key file, and exit status 0 means accepted.
        std::ofstream(folder / "package.minisig", std::ios::trunc) << signer.signature_file("the new program", form);
        auto verified = processes.run(
            "minisign", { "-V", "-q", "-p", (folder / "ours.pub").string(), "-m", file.string() }, limit);
        ASSERT_TRUE(verified.is_ok());
        EXPECT_EQ(verified.value(), 0) << "minisign refused our signature";
    }
}

} // namespace
} // namespace tn::updater
