/*
 * Tests that the first start of a profile becomes the primary and that later starts of that
 * profile hand their arguments and working folder to it over a socket under the runtime folder.
 * They also check that different profiles each get their own primary, that a released primary's
 * socket is taken over by the next start, and that a runtime subfolder others can reach is
 * refused. Each test points XDG_RUNTIME_DIR at a fresh temporary folder, so no claim ever meets a
 * real running instance.
 */
#include "src/platform/single_instance.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace tn::platform {
namespace {

TEST(PlatformSingleInstance, ALaterStartHandsItsArgumentsOver)
{
    testing::TempFolder runtime;
    testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    // The primary's callback may run on another thread. The promise carries the forwarded start
    // back, so the test can wait with a timeout instead of hanging.
    std::promise<ForwardedStart> received;
    auto first = SingleInstance::claim(
        "/profile/a", { { "tessarine" }, "/" }, [&](ForwardedStart start) { received.set_value(std::move(start)); });
    ASSERT_TRUE(first) << first.error().text();
    EXPECT_EQ(first->first, SingleInstance::Role::Primary);

    // The second argument holds quotes and a space, so comparing the lists shows that arguments
    // arrive unchanged and are not split again.
    ForwardedStart later { { "/usr/bin/tessarine", "\"/n/a b.note\"" }, "/home/x" };
    // A forwarded start never receives starts itself, so this callback fails the test if it is
    // ever called.
    auto second = SingleInstance::claim("/profile/a", later, [](ForwardedStart) { FAIL() << "not the primary"; });
    ASSERT_TRUE(second) << second.error().text();
    EXPECT_EQ(second->first, SingleInstance::Role::Forwarded);
    auto future = received.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ForwardedStart got = future.get();
    EXPECT_EQ(got.arguments, later.arguments);
    EXPECT_EQ(got.working_folder, "/home/x");

    // The folder holding the socket is the user's alone.
    struct stat info { };
    ASSERT_EQ(stat((runtime.path() / "tessarine").c_str(), &info), 0);
    // Masking with 077 keeps only the group and other permission bits; any of them set would let
    // another user reach the socket.
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(PlatformSingleInstance, ProfilesRunSideBySideAndStaleSocketsAreTakenOver)
{
    testing::TempFolder runtime;
    testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    auto a = SingleInstance::claim("/profile/a", {}, [](ForwardedStart) {});
    auto b = SingleInstance::claim("/profile/b", {}, [](ForwardedStart) {});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->first, SingleInstance::Role::Primary);
    EXPECT_EQ(b->first, SingleInstance::Role::Primary);

    // An instance that ended takes its socket with it; a new start is primary.
    a->second.reset();
    auto again = SingleInstance::claim("/profile/a", {}, [](ForwardedStart) {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->first, SingleInstance::Role::Primary);
}

TEST(PlatformSingleInstance, RefusesAFolderOthersCanReach)
{
    testing::TempFolder runtime;
    testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    std::filesystem::create_directory(runtime / "tessarine");
    // Mode 0777 opens the folder to everyone, so the claim must fail with an error naming the
    // folder as not private.
    chmod((runtime / "tessarine").c_str(), 0777);
    auto claimed = SingleInstance::claim("/profile/a", {}, [](ForwardedStart) {});
    ASSERT_FALSE(claimed);
    EXPECT_NE(claimed.error().text().find("is not a private folder"), std::string::npos);
}

} // namespace
} // namespace tn::platform
