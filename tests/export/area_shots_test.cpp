// Note areas as pictures: the shot plan, and the whole body on the built-in
// road (the browser road refuses in this build and under TESSARINE_RENDER=0).

#include "records/json/reader.h"
#include "records/text/base64.h"
#include "src/render_export/area_shots.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace tn::render_export {
namespace {

namespace fs = std::filesystem;

TEST(AreaShotPlan, OneShotOrAnOverviewAndTiles)
{
    struct Case {
        const char* what;
        double w, h, dpi;
        size_t shots;
        double first_scale;
        bool overview;
        double tile_w, tile_h, tile_scale;
    };
    // The scale for 175 dpi against the 96-dpi base, about 1.823.
    const double d175 = 175.0 / 96;
    for (const Case& c : std::initializer_list<Case> {
             { "fits at the asked scale", 500, 300, 175, 1, d175, false, 0, 0, 0 },
             { "fits at 2048 pixels", 1500, 1000, 175, 1, 2048.0 / 1500, false, 0, 0, 0 },
             { "four tiles in a row", 4000, 1000, 175, 5, 2048.0 / 4000, true, 1000, 1000, d175 },
             { "scale lowered to 3 x 2 tiles", 6000, 3000, 400, 7, 2048.0 / 6000, true, 2000, 1500,
                 400.0 / 96 * std::pow(0.9, 14) },
             { "already at the least scale", 20000, 500, 72, 9, 2048.0 / 20000, true, 2500, 500, 0.75 },
         }) {
        // The shot count is the tiles plus one overview. For example, 6000 x 3000 in 2000 x 1500
        // tiles gives 3 x 2 = 6 tiles and 7 shots. The tile scale there is 400/96 times 0.9
        // fourteen times, about 0.9532, so a tile is about 1906 pixels wide. At 72 dpi the scale
        // starts at 72/96 = 0.75 and stays there.
        auto plan = plan_area_shots(10, 20, c.w, c.h, c.dpi / 96);
        ASSERT_EQ(plan.size(), c.shots) << c.what;
        EXPECT_NEAR(plan[0].scale, c.first_scale, 1e-9) << c.what;
        EXPECT_EQ(plan[0].overview, c.overview) << c.what;
        EXPECT_EQ(plan[0].x, 10);
        EXPECT_EQ(plan[0].w, c.w);
        if (c.shots == 1)
            continue;
        EXPECT_NEAR(plan[1].scale, c.tile_scale, 1e-9) << c.what;
        EXPECT_EQ(plan[1].w, c.tile_w) << c.what;
        EXPECT_EQ(plan[1].h, c.tile_h) << c.what;
        // The last tile sits flush with the area's far corner, so the tiles reach its right and
        // bottom edges exactly.
        EXPECT_EQ(plan.back().x, 10 + c.w - c.tile_w) << c.what;
        EXPECT_EQ(plan.back().y, 20 + c.h - c.tile_h) << c.what;
        EXPECT_FALSE(plan.back().overview);
    }
    // Pins the worked tile scale as a plain number, so the case table is not checked only against
    // its own formula.
    EXPECT_NEAR(400.0 / 96 * std::pow(0.9, 14), 0.9532, 1e-4);
}

// Reads a whole file as bytes; a missing file gives an empty string.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class NoteAreaRender : public ::testing::Test {
protected:
    // Builds an area with one red 40 x 40 rectangle and an object of type 'wobble'. The renders
    // below still succeed with that object present.
    app::RenderAreaArgs area(double w, double h) const
    {
        app::RenderAreaArgs args;
        args.objects.push_back(
            *json::parse(R"({"type":"drawing","id":"r","x":10,"y":10,"z":1,"item":{"kind":"shape",)"
                         R"("shape":"rect","w":40,"h":40,"width":0,"color":"#f00","fill":"#f00"}})"));
        args.objects.push_back(*json::parse(R"({"type":"wobble","id":"w"})"));
        args.w = w;
        args.h = h;
        return args;
    }
    // Picture files go to the chat cache under LOCALAPPDATA, which the fixture points into its
    // temporary folder.
    fs::path chat() const { return m_folder / "la" / "Tessarine" / "cache" / "chat"; }

    tn::testing::TempFolder m_folder;
    // Members initialise in declaration order, so the temporary folder exists before LOCALAPPDATA
    // is pointed into it. TESSARINE_RENDER=0 turns the browser renderer off for every test here.
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    tn::testing::ScopedEnv m_render { "TESSARINE_RENDER", "0" };
};

TEST_F(NoteAreaRender, OnePictureAndItsMapFromTheBuiltInRenderer)
{
    app::RenderAreaArgs args = area(500, 300);
    args.note_key = "week-1";
    ::testing::internal::CaptureStderr();
    // This one stderr line is the only diagnostic expected before the built-in renderer takes
    // over.
    auto result = render_note_area_blocking(args);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "area render: tessarine-render is turned off; using the built-in renderer\n");
    ASSERT_TRUE(result) << result.error().text();
    ASSERT_EQ(result->shots.size(), 1u);
    const app::AreaShot& shot = result->shots[0];
    EXPECT_EQ(fs::path(shot.path).parent_path(), chat());
    EXPECT_TRUE(shot.path.ends_with(".png"));
    EXPECT_TRUE(fs::path(shot.path).filename().string().starts_with("analyze-"));
    // 500 at 175/96 is about 911.46, and the shot is 911 pixels wide.
    EXPECT_EQ(shot.px_w, 911u); // 500 at 175 dpi
    // The single shot carries its PNG inline as base64, and that must equal the file on disk.
    EXPECT_EQ(text::base64_encode(read_text(shot.path)), shot.png_b64);

    ASSERT_TRUE(result->map_path);
    std::string map_text = read_text(*result->map_path);
    // The map file ends without a newline.
    EXPECT_NE(map_text.back(), '\n');
    auto map = json::parse(map_text);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->find("note")->as_string(), "week-1");
    EXPECT_EQ(map->find("version")->as_number(), 1);
    const json::Value& listed = map->find("shots")->as_array().at(0);
    EXPECT_EQ(listed.find("file")->as_string(), fs::path(shot.path).filename().string());
    EXPECT_EQ(listed.find("px_w")->as_number(), 911);
    // Widths are written as decimals ('500.0') even when whole, with ': ' spacing.
    EXPECT_NE(map_text.find("\"w\": 500.0"), std::string::npos) << map_text;
}

TEST_F(NoteAreaRender, ATiledAreaTriesTheBrowserOnceAndNamesItsFiles)
{
    ::testing::internal::CaptureStderr();
    auto result = render_note_area_blocking(area(4000, 1000));
    std::string diagnostics = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(diagnostics, "area render: tessarine-render is turned off; using the built-in renderer\n");
    // 4000 x 1000 gives an overview 2048 pixels wide plus four 1000 x 1000 tiles.
    ASSERT_EQ(result->shots.size(), 5u);
    EXPECT_TRUE(result->shots[0].path.ends_with("-overview.png"));
    EXPECT_TRUE(result->shots[0].overview);
    EXPECT_EQ(result->shots[0].px_w, 2048u);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(result->shots[i].path.ends_with("-tile" + std::to_string(i) + ".png")) << result->shots[i].path;
        // Tiles carry an empty base64 field and are read from their files instead.
        EXPECT_EQ(result->shots[i].png_b64, "");
        EXPECT_TRUE(fs::exists(result->shots[i].path));
    }

    // Another call never reuses the names.
    ::testing::internal::CaptureStderr();
    auto again = render_note_area_blocking(area(500, 300));
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(again);
    // The second render writes its map under a new name, so the earlier map is not overwritten.
    EXPECT_NE(again->map_path, result->map_path);
}

TEST_F(NoteAreaRender, TheBrowserOnlyAsksForTheBrowserAndWritesNoMap)
{
    app::RenderAreaArgs args = area(500, 300);
    // engine_only rules out the built-in renderer, so with the browser renderer off the call
    // fails.
    args.engine_only = true;
    ::testing::internal::CaptureStderr();
    auto result = render_note_area_blocking(args);
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "The page renderer is not available.");
    // The failed call must leave no '.map.json' file in the chat folder.
    for (const auto& entry : fs::directory_iterator(chat()))
        EXPECT_FALSE(entry.path().string().ends_with(".map.json")) << entry.path();
}

} // namespace
} // namespace tn::render_export
