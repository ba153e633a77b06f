#include "src/commands/catalogue.h"
#include "src/commands/registry.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <span>

namespace tn::commands {
namespace {

TEST(CommandsCatalogue, HoldsEveryCommandOnceWithItsKind)
{
    const auto& specs = catalogue();
    std::set<std::string> names;
    size_t sync = 0;
    for (const CommandSpec& spec : specs) {
        EXPECT_TRUE(names.insert(spec.name).second) << "twice: " << spec.name;
        EXPECT_GE(spec.name.size(), 6u) << spec.name;
        EXPECT_LE(spec.name.size(), 25u) << spec.name;
        sync += spec.kind == CommandKind::Sync;
    }
    // The 147 of the front end's screens, and ten more its API offers: the
    // Google sign-in page's five, assistant_focus, moodle_open_external and
    // the AI notebook's gnb_account, gnb_set_account, gnb_goto_list and
    // gnb_audio_choose, and the sync panel's git_sync_damaged and
    // git_sync_restore_synced.
    EXPECT_EQ(specs.size(), 160u);
    // uninstall_app deletes files, and the feedback exchanges wait for a server,
    // so they run on a worker like the asynchronous ones.
    EXPECT_EQ(sync, 93u);
}

TEST(CommandsCatalogue, RegistryHasExactlyTheCatalogueCommands)
{
    Registry registry = Registry::with_all_commands().release_value();
    for (const CommandSpec& spec : catalogue())
        EXPECT_NE(registry.find(spec.name), nullptr) << spec.name;
    EXPECT_EQ(registry.find("not_a_command"), nullptr);
    EXPECT_FALSE(registry.add("not_a_command", [](CommandContext&) -> Result<json::Value> { return json::Value(); }));
    // The shell's own commands are built; replacing a body marks it built.
    auto unavailable = registry.unavailable();
    EXPECT_EQ(std::count(unavailable.begin(), unavailable.end(), "is_force_quit"), 0);
    if (!unavailable.empty()) {
        std::string name = unavailable.front();
        ASSERT_TRUE(registry.add(name, [](CommandContext&) -> Result<json::Value> { return json::Value(); }));
        auto after = registry.unavailable();
        EXPECT_EQ(std::count(after.begin(), after.end(), name), 0);
    }
}

TEST(CommandsCatalogue, AMistypedRegistrationFailsTheWholeTable)
{
    static constexpr Registration areas[] {
        [](Registry& registry) -> Result<void> {
            return registry.add("is_force_quit", [](CommandContext&) -> Result<json::Value> { return json::Value(); });
        },
        [](Registry& registry) -> Result<void> {
            return registry.add(
                "save_note_infos", [](CommandContext&) -> Result<json::Value> { return json::Value(); });
        },
    };
    auto registry = Registry::with_registrations(areas);
    ASSERT_FALSE(registry);
    EXPECT_EQ(registry.error().text(), "the command table registers save_note_infos, which is not in the catalogue");
    EXPECT_TRUE(Registry::with_registrations(std::span(areas, 1)));
}

// Every command of the table has its body.
TEST(CommandsCatalogue, EveryCommandIsBuilt)
{
    auto registry = Registry::with_all_commands();
    ASSERT_TRUE(registry) << registry.error().text();
    EXPECT_EQ(registry->unavailable(), std::vector<std::string> {});
}

TEST(CommandsCatalogue, TypesParseAndBadOnesAreRefused)
{
    auto type = parse_arg_type("record:Bounds[]?");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->base, ArgBase::Record);
    EXPECT_EQ(type->record, "Bounds");
    EXPECT_TRUE(type->list);
    EXPECT_TRUE(type->optional);
    EXPECT_FALSE(parse_arg_type("int"));
    EXPECT_FALSE(parse_arg_type("record:"));
    auto broken = parse_catalogue(R"({"commands":[{"name":"some_cmd","kind":"later"}]})");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().text(), "command some_cmd: kind must be sync or async");
}

} // namespace
} // namespace tn::commands
