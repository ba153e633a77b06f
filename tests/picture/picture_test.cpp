// The picture decoders on small pictures of every format, and the
// reproducers fuzzing found, through every road that decodes pictures from
// outside: export, Markdown import and notebook covers.

#include "records/text/base64.h"
#include "src/export/pdf/images.h"
#include "src/md_import/geometry_readback.h"
#include "src/notebook/notebook_folder.h"
#include "src/notebook/notebook_ops.h"
#include "src/notebook/picture.h"
#include "src/picture/picture.h"
#include "src/state/app_paths.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn;

namespace {

const fs::path fuzz_dir = TN_FUZZ_DIR;

std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Sample {
    const char* file;
    picture::Format format;
    uint32_t width;
    uint32_t height;
    // The first pixel, RGBA, or -1 to leave it unchecked (lossy formats).
    int first[4];
};

const Sample kSamples[] = {
    { "rgba.png", picture::Format::Png, 3, 2, { 0, 40, 80, 120 } },
    { "grey.png", picture::Format::Png, 3, 3, { 0, 0, 0, 255 } },
    { "small.jpg", picture::Format::Jpeg, 8, 6, { -1, -1, -1, 255 } },
    { "progressive.jpg", picture::Format::Jpeg, 16, 9, { -1, -1, -1, 255 } },
    { "gray.jpg", picture::Format::Jpeg, 5, 5, { -1, -1, -1, 255 } },
    { "small.gif", picture::Format::Gif, 2, 2, { 0, 0, 0, 255 } },
    { "interlaced.gif", picture::Format::Gif, 2, 2, { 0, 0, 0, 255 } },
    { "small.webp", picture::Format::Webp, 4, 4, { -1, -1, -1, -1 } },
    { "lossless.webp", picture::Format::Webp, 4, 4, { 0, 4, 8, 12 } },
    { "rgb24.bmp", picture::Format::Bmp, 2, 2, { 0x90, 0x80, 0x70, 255 } },
    { "palette8.bmp", picture::Format::Bmp, 2, 1, { 255, 0, 0, 255 } },
    { "fields32.bmp", picture::Format::Bmp, 1, 2, { 3, 2, 1, 255 } },
};

TEST(Pictures, EveryFormatIsSniffedSizedAndDecoded)
{
    for (const Sample& sample : kSamples) {
        std::string bytes = read_bytes(fuzz_dir / "corpus" / "picture" / sample.file);
        ASSERT_FALSE(bytes.empty()) << sample.file;
        EXPECT_EQ(picture::sniff(bytes), sample.format) << sample.file;
        auto size = picture::read_size(bytes);
        ASSERT_TRUE(size) << sample.file << ": " << size.error().text();
        EXPECT_EQ(size->width, sample.width) << sample.file;
        EXPECT_EQ(size->height, sample.height) << sample.file;
        auto pixels = picture::decode_rgba(bytes, 1000);
        ASSERT_TRUE(pixels) << sample.file << ": " << pixels.error().text();
        EXPECT_EQ(pixels->rgba.size(), size_t { sample.width } * sample.height * 4) << sample.file;
        for (int c = 0; c < 4; ++c)
            if (sample.first[c] >= 0)
                EXPECT_EQ(pixels->rgba[c], sample.first[c]) << sample.file << " channel " << c;
        // One pixel fewer than the picture has is refused before decoding.
        auto refused = picture::decode_rgba(bytes, uint64_t { sample.width } * sample.height - 1);
        ASSERT_TRUE(refused.is_error()) << sample.file;
        EXPECT_EQ(refused.error().text(), "picture too large") << sample.file;
    }
    // The GIF's pixels are palette entries 0 (black) and 1, its transparent index.
    auto gif = picture::decode_rgba(read_bytes(fuzz_dir / "corpus" / "picture" / "small.gif"), 100);
    ASSERT_TRUE(gif);
    EXPECT_EQ(std::vector<uint8_t>(gif->rgba.begin(), gif->rgba.begin() + 8),
        (std::vector<uint8_t> { 0, 0, 0, 255, 0, 0, 0, 0 }));
    EXPECT_EQ(picture::sniff("not a picture"), picture::Format::Unknown);
    EXPECT_EQ(picture::decode_rgba("not a picture", 100).error().text(), "not a picture this program reads");
}

// Every reproducer of the fuzzer, through the export, the Markdown import
// and the notebook covers: a clean error or a correct picture, never a
// crash (the sanitizers watch this test).
TEST(Pictures, ReproducersAreRefusedCleanlyEverywhere)
{
    tn::testing::TempFolder folder;
    tn::testing::ScopedEnv appdata("APPDATA", (folder / "ad").string());
    state::AppState paths = state::app_paths();
    fs::create_directories(folder / "nb");
    ASSERT_TRUE(notebook::ensure_notebook_data(folder / "nb"));
    for (const auto& entry : fs::directory_iterator(fuzz_dir / "regressions" / "picture")) {
        std::string bytes = read_bytes(entry.path());
        std::string name = entry.path().filename().string();
        auto exported = pdf::decode_image(bytes);
        auto cover = notebook::set_notebook_cover(paths, folder / "nb", text::base64_encode(bytes));
        md_import::MediaMap media;
        auto imported = md_import::store_image_data(text::base64_encode(bytes), media);
        ASSERT_TRUE(imported) << name; // the import keeps the bytes; it only reads the size
        if (name == "empty-first-idat.png") {
            // A valid picture whose first data chunk is empty.
            ASSERT_TRUE(exported) << exported.error().text();
            EXPECT_EQ(exported->width, 3u);
            EXPECT_TRUE(cover) << cover.error().text();
            EXPECT_EQ(imported->pixels, std::make_pair(3u, 2u));
            continue;
        }
        ASSERT_TRUE(exported.is_error()) << name;
        EXPECT_TRUE(exported.error().text().starts_with("decode image: ")) << exported.error().text();
        ASSERT_TRUE(cover.is_error()) << name;
        EXPECT_EQ(cover.error().text(), "decode cover image") << name;
    }
}

TEST(Pictures, CoversKeepTheirChannelsAndPngsRoundTrip)
{
    std::vector<uint8_t> rgb { 10, 20, 30, 40, 50, 60 };
    auto png = picture::encode_png(2, 1, 3, rgb.data());
    ASSERT_TRUE(png);
    auto cover = notebook::decode_picture(png.value());
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->channels, 3u); // opaque: no alpha channel
    EXPECT_EQ(cover->pixels, rgb);
    std::vector<uint8_t> rgba { 10, 20, 30, 128 };
    auto clear = notebook::decode_picture(picture::encode_png(1, 1, 4, rgba.data()).value());
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->channels, 4u);
    EXPECT_EQ(clear->pixels, rgba);
    EXPECT_TRUE(picture::encode_png(0, 1, 4, rgba.data()).is_error());
}

} // namespace
