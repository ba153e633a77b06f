/*
 * Tests attachment handling: sanitising names for files opened outside the program, opening stored
 * media through an installed opener, saving and importing media with short error codes, and
 * turning clipboard bitmaps into stored PNGs. The fixture points LOCALAPPDATA and TMPDIR into a
 * temporary folder and installs a recording opener. Media stored by media_put_task and the
 * per-user open folder therefore both live there, and every open or show request is captured
 * instead of launching anything. The clipboard tests build a tiny 32-bit DIB by hand and check the
 * PNG, BMP and pixel-offset conversions on it.
 */
#include "src/atomic/sha256.h"
#include "src/attachments/attachments.h"
#include "src/attachments/clipboard_png.h"
#include "src/attachments/open_name.h"
#include "src/media/media_registry.h"
#include "src/picture/picture.h"
#include "src/platform/clipboard.h"
#include "src/platform/installed.h"
#include "src/platform/opener.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tn;
using namespace tn::attachments;

namespace {

// Records every path instead of handing it to the desktop, and reports success.
class RecordingOpener final : public platform::Opener {
public:
    Result<void> open_file(const fs::path& path) override
    {
        opened.push_back(path);
        return {};
    }
    Result<void> show_file(const fs::path& path) override
    {
        shown.push_back(path);
        return {};
    }
    std::vector<fs::path> opened;
    std::vector<fs::path> shown;
};

// Hands back `picture` as the clipboard PNG; the writing methods return an error.
class FakeClipboard final : public platform::Clipboard {
public:
    std::optional<std::string> read_clipboard_png() override { return picture; }
    std::optional<std::string> read_clipboard_text() override { return std::nullopt; }
    Result<void> set_clipboard_files(const std::vector<std::string>&) override { return Error("not used here"); }
    Result<void> set_clipboard_text(const std::string&) override { return Error("not used here"); }
    std::optional<std::string> picture;
};

class Attachments : public ::testing::Test {
protected:
    // Stores the bytes in the media cache under LOCALAPPDATA and returns the media key.
    std::string store(const std::string& bytes, const std::string& extension)
    {
        return media_put_task(bytes, extension).value().key;
    }
    // The open folder the code is expected to use: TMPDIR, then a per-user folder named with the
    // uid, then "Tessarine open files".
    fs::path open_root() const
    {
        return m_folder / "tmp" / ("tessarine-" + std::to_string(::getuid())) / "Tessarine open files";
    }

    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    tn::testing::ScopedEnv m_tmp { "TMPDIR", (m_folder / "tmp").string() };
    std::shared_ptr<RecordingOpener> m_opener = std::make_shared<RecordingOpener>();
    // Installed for the fixture's lifetime; declared after m_opener, which it needs.
    platform::ScopedInstall<platform::Opener> m_install { m_opener };

    // TMPDIR must exist before any open.
    void SetUp() override { fs::create_directories(m_folder / "tmp"); }
};

// A bottom-up 32-bit DIB of 2 x 1 pixels, every alpha 0.
std::string dib_32(uint32_t compression)
{
    // A 40-byte info header: size 40, width 2, height 1, one plane at offset 12, 32 bits per pixel
    // at 14 and the compression code at 16; the other fields stay zero.
    std::string dib(40, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(0, 40);
    put32(4, 2);
    put32(8, 1);
    dib[12] = 1;
    dib[14] = 32;
    put32(16, compression);
    // Code 3 is followed by three 4-byte colour masks, which move the pixels 12 bytes further on.
    if (compression == 3) {
        dib += std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 12); // R, G, B masks
    }
    dib += std::string("\x10\x20\x30\x00\x40\x50\x60\x00", 8); // B G R A, twice
    return dib;
}

} // namespace

// Reserved device names get a "file " prefix, which com10 does not; only the last path part is
// kept; '?', tab, '|' and '*' become '_'; trailing dots and spaces go, and a name left empty
// becomes "file". The stem is cut to 100 characters: 99 n, two spaces and 30 x cut to 99 n and a
// space, whose trailing space is then trimmed. An over-long extension is dropped entirely. In the
// last case the first two-byte sequence survives and the second becomes one underscore.
TEST(OpenFileName, ReducesNamesToOnePlainName)
{
    std::string long_stem(130, 'n');
    std::string spaced_stem(99, 'n');
    const std::pair<std::string, std::string> cases[] = {
        { "report.pdf", "report.pdf" },
        { "con.txt", "file con.txt" },
        { "COM1.tar.gz", "file COM1.tar.gz" },
        { "com10.txt", "com10.txt" },
        { "a/b\\c.pdf", "c.pdf" },
        { "what?.pdf", "what_.pdf" },
        { "tab\there|x*.txt", "tab_here_x_.txt" },
        { " . . ", "file" },
        { "", "file" },
        { "notes.txt. . ", "notes.txt" },
        { "dir/", "file" },
        { long_stem + ".pdf", std::string(100, 'n') + ".pdf" },
        { spaced_stem + "  " + std::string(30, 'x') + ".pdf", spaced_stem + ".pdf" },
        { long_stem + ".averyveryverylongext", std::string(100, 'n') },
        { "caf\xC3\xA9\xC2\x85.txt", "caf\xC3\xA9_.txt" },
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(open_file_name(given), expected) << given;
}

// The extension test ignores case; a name that is only an extension (".sh") or has no dot ("exe")
// is not runnable.
TEST(OpenFileName, RunnableTypes)
{
    for (const char* name : { "setup.EXE", "start.desktop", "x.sh", "tool.AppImage", "a.jar", "s.py", "x.run" })
        EXPECT_TRUE(is_runnable_name(name)) << name;
    for (const char* name : { "report.pdf", "exe", ".sh", "photo.png", "shell.txt" })
        EXPECT_FALSE(is_runnable_name(name)) << name;
}

TEST_F(Attachments, OpensDocumentsAndOnlyShowsPrograms)
{
    std::string pdf = "%PDF-1.7 a report";
    std::string key = store(pdf, "pdf");
    // Each attachment gets a folder named by the 16-character hash prefix of its bytes.
    fs::path folder = open_root() / tn::atomic::sha256_prefix16(pdf);

    ASSERT_EQ(open_attachment_files(key, "report.pdf").value(), OpenHow::Opened);
    ASSERT_EQ(m_opener->opened, std::vector<fs::path> { folder / "report.pdf" });
    // The copy has no execute bits, and the per-user folder is 0700.
    struct stat info { };
    ASSERT_EQ(::stat((folder / "report.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u);
    ASSERT_EQ(::stat(open_root().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Opened again: the same file, not rewritten.
    auto before = fs::last_write_time(folder / "report.pdf");
    // The file is aged by an hour before reopening; an unchanged time proves the existing copy was
    // reused, not rewritten.
    fs::last_write_time(folder / "report.pdf", before - std::chrono::hours(1));
    ASSERT_TRUE(open_attachment_files(key, "report.pdf"));
    EXPECT_EQ(fs::last_write_time(folder / "report.pdf"), before - std::chrono::hours(1));

    // Runnable names are only revealed in the file manager: each lands in shown, while opened
    // stays at the two document opens.
    for (const char* program : { "setup.EXE", "start.desktop", "x.sh" }) {
        EXPECT_EQ(open_attachment_files(key, program).value(), OpenHow::Shown) << program;
        EXPECT_EQ(m_opener->shown.back(), folder / program);
    }
    EXPECT_EQ(m_opener->opened.size(), 2u);

    // A copy that somehow carries an executable bit is never opened.
    fs::permissions(folder / "report.pdf", fs::perms::owner_exec, fs::perm_options::add);
    // An execute bit added by hand makes even a .pdf be shown rather than opened.
    EXPECT_EQ(open_attachment_files(key, "report.pdf").value(), OpenHow::Shown);

    // The names written to disk follow open_file_name.
    for (const auto& [name, written] :
        { std::pair { "con.txt", "file con.txt" }, { "a/b\\c.pdf", "c.pdf" }, { "what?.pdf", "what_.pdf" } }) {
        ASSERT_TRUE(open_attachment_files(key, name)) << name;
        EXPECT_TRUE(fs::is_regular_file(folder / written)) << written;
    }
    // An unknown key gives the code "file-open-failed".
    EXPECT_EQ(open_attachment_files("media/0000000000000000.pdf", "a.pdf").error().text(), "file-open-failed");
}

// The per-user open folder is replaced by a link to another folder; the open is refused, nothing
// is written through the link, and the opener is not called.
TEST_F(Attachments, RefusesAPlantedTemporaryFolder)
{
    std::string key = store("planted", "txt");
    fs::create_directories(m_folder / "elsewhere");
    fs::create_directory_symlink(m_folder / "elsewhere", open_root().parent_path());
    EXPECT_EQ(open_attachment_files(key, "a.txt").error().text(), "file-open-failed");
    EXPECT_TRUE(fs::is_empty(m_folder / "elsewhere"));
    EXPECT_TRUE(m_opener->opened.empty());
}

// An unknown key fails without creating the destination. A longer existing destination is replaced
// whole, and no backup or temporary is left beside it. A destination under a regular file fails
// with "file-save-failed".
TEST_F(Attachments, SaveAsWritesWholeMediaOrNothing)
{
    fs::path missing_dest = m_folder / "o.png";
    EXPECT_EQ(media_save_as_task("media/0000000000000000.png", missing_dest).error().text(), "file-save-failed");
    EXPECT_FALSE(fs::exists(missing_dest));

    std::string key = store("saved bytes", "txt");
    fs::path dest = m_folder / "out.txt";
    std::ofstream(dest) << "older and longer content";
    ASSERT_TRUE(media_save_as_task(key, dest));
    std::ifstream in(dest);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved bytes");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.path()), {}), 3); // la, tmp, out.txt: no backup
    EXPECT_EQ(media_save_as_task(key, dest / "x.txt").error().text(), "file-save-failed");
}

// The size limit is inclusive: a file of exactly kMediaLimit bytes imports, and one byte more is
// refused.
TEST_F(Attachments, ImportAnswersShortCodes)
{
    EXPECT_EQ(import_media_path(m_folder / "none.pdf").error().text(), "file-missing");
    EXPECT_EQ(import_media_path(m_folder.path()).error().text(), "file-folder");
    fs::path big = m_folder / "big.bin";
    std::ofstream(big).close();
    fs::resize_file(big, kMediaLimit + 1);
    EXPECT_EQ(import_media_path(big).error().text(), "file-too-large");
    fs::resize_file(big, kMediaLimit);
    EXPECT_EQ(import_media_path(big).value().size, kMediaLimit);

    fs::path text = m_folder / "x.txt";
    std::ofstream(text) << "hello";
    auto imported = import_media_path(text);
    ASSERT_TRUE(imported);
    // The import answer carries the content-derived key with the file's extension, a text mime
    // with charset, the size and the original name.
    EXPECT_EQ(write_stored_media(imported.value()),
        R"({"key":"media/2cf24dba5fb0a30e.txt","mime":"text/plain; charset=utf-8","size":5,"name":"x.txt"})");

    fs::path unreadable = m_folder / "locked.txt";
    std::ofstream(unreadable) << "secret";
    fs::permissions(unreadable, fs::perms::none);
    if (::access(unreadable.c_str(), R_OK) != 0) { // root reads anything
        EXPECT_EQ(import_media_path(unreadable).error().text(), "file-unreadable");
    }
}

// Without an installed clipboard, and with one that holds no picture, the task succeeds with no
// stored media; a picture is stored as image/png with an empty name.
TEST_F(Attachments, ClipboardPicturesBecomeStoredPng)
{
    EXPECT_FALSE(clipboard_image_task().value()); // nothing installed
    auto clipboard = std::make_shared<FakeClipboard>();
    platform::ScopedInstall<platform::Clipboard> install(clipboard);
    EXPECT_FALSE(clipboard_image_task().value());

    clipboard->picture = png_from_dib(dib_32(0));
    ASSERT_TRUE(clipboard->picture);
    auto stored = clipboard_image_task();
    ASSERT_TRUE(stored.value());
    EXPECT_EQ(stored.value()->mime, "image/png");
    EXPECT_TRUE(stored.value()->key.ends_with(".png"));
    EXPECT_EQ(stored.value()->name, "");
}

// Both DIB layouts give the same pixels: B G R is reordered to R G B, and because every alpha byte
// is 0 the result is made fully opaque.
TEST(ClipboardPng, DibBecomesOpaquePng)
{
    for (uint32_t compression : { 0u, 3u }) {
        auto png = png_from_dib(dib_32(compression));
        ASSERT_TRUE(png) << compression;
        auto pixels = picture::decode_rgba(*png, 100);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, 2u);
        EXPECT_EQ(pixels->height, 1u);
        EXPECT_EQ(std::vector<int>(pixels->rgba.begin(), pixels->rgba.end()),
            (std::vector<int> { 0x30, 0x20, 0x10, 255, 0x60, 0x50, 0x40, 255 }))
            << compression;
    }
}

TEST(ClipboardPng, PixelOffsets)
{
    // The 14-byte file header that the BMP form adds, the 40-byte info header and, for code 3, 12
    // bytes of masks all come before the pixels.
    EXPECT_EQ(dib_pixel_offset(dib_32(0)), 14u + 40u);
    EXPECT_EQ(dib_pixel_offset(dib_32(3)), 14u + 40u + 12u);
    // At 8 bits per pixel a palette of 256 four-byte entries follows the header, unless the
    // colours-used field gives a smaller count.
    std::string palette8 = dib_32(0);
    palette8[14] = 8;
    EXPECT_EQ(dib_pixel_offset(palette8), 14u + 40u + 4u * 256u);
    palette8[32] = 16; // colours used
    EXPECT_EQ(dib_pixel_offset(palette8), 14u + 40u + 4u * 16u);
    // A header shorter than 40 bytes has no offset.
    EXPECT_FALSE(dib_pixel_offset(std::string(39, '\0')));
    auto bmp = bmp_from_dib(dib_32(3));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->substr(0, 2), "BM");
    // Byte 2 is the low byte of the file size, 14 + 60, since dib_32(3) is 40 + 12 + 8 bytes; byte
    // 10 is the pixel offset 14 + 40 + 12 = 66.
    EXPECT_EQ(static_cast<uint8_t>((*bmp)[2]), 14 + 60);
    EXPECT_EQ(static_cast<uint8_t>((*bmp)[10]), 66);

    // Partly transparent pictures keep their alpha; garbage decodes to nothing.
    auto kept = png_from_rgba(1, 2, std::string("\x01\x02\x03\x00\x01\x02\x03\x80", 8));
    auto pixels = picture::decode_rgba(*kept, 100);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->rgba[3], 0);
    EXPECT_EQ(pixels->rgba[7], 0x80);
    EXPECT_FALSE(png_from_bmp("BMnot a bitmap at all"));
}
