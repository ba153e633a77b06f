// The protected files' key and the desktop's secret store: a session that
// cannot answer leaves the key in the key file, and protecting still works.

#include "src/platform/installed.h"
#include "src/platform/linux/secret_key_store.h"
#include "src/platform/protected_data.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using namespace tn::platform;

namespace {

void expect_round_trip_through_the_key_file(const fs::path& data)
{
    auto box = protected_data()->protect("correct horse");
    ASSERT_TRUE(box) << box.error().text();
    EXPECT_TRUE(fs::exists(data / "tessarine/protect.key"));
    auto plain = protected_data()->unprotect(box.value());
    ASSERT_TRUE(plain) << plain.error().text();
    EXPECT_EQ(plain.value(), "correct horse");
}

} // namespace

TEST(SecretKeyStore, WithoutASessionBusTheKeyFileHoldsTheKey)
{
    tn::testing::TempFolder folder;
    fs::create_directories(folder / "run");
    // No bus address and no bus socket in the runtime folder: nothing to ask,
    // and no bus is started to ask one.
    tn::testing::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "");
    tn::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (folder / "run").string());
    tn::testing::ScopedEnv data("XDG_DATA_HOME", (folder / "data").string());
    auto store = tn::platform::linux_desktop::make_libsecret_key_store();
    EXPECT_FALSE(store->lookup());
    EXPECT_FALSE(store->store(std::string(32, 'k')));
    ScopedInstall<SecretKeyStore> installed(store);
    expect_round_trip_through_the_key_file(folder / "data");
}

TEST(SecretKeyStore, ABusWithoutASecretServiceDoesNotAnswer)
{
    if (!fs::exists("/usr/bin/dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is not installed";
    tn::testing::TempFolder folder;
    FILE* started = popen("/usr/bin/dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    ASSERT_NE(started, nullptr);
    char address[512] = {}, pid[32] = {};
    bool read = fgets(address, sizeof(address), started) && fgets(pid, sizeof(pid), started);
    pclose(started);
    ASSERT_TRUE(read);
    std::string bus(address);
    bus.erase(bus.find_last_not_of('\n') + 1);
    tn::testing::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus);
    tn::testing::ScopedEnv data("XDG_DATA_HOME", (folder / "data").string());
    auto store = tn::platform::linux_desktop::make_libsecret_key_store();
    auto looked_up = store->lookup();
    EXPECT_FALSE(looked_up);
    {
        ScopedInstall<SecretKeyStore> installed(store);
        expect_round_trip_through_the_key_file(folder / "data");
    }
    ::kill(std::atoi(pid), SIGTERM);
}
