// Lecture PDFs shaped to hurt the stamping: each is refused (or stamped)
// within bounds of time and memory, in a child process so that a crash, a
// hang or a runaway allocation shows as such and the peak is the child's own.

#include "src/media/media_registry.h"
#include "src/pdfstamp/stamp.h"
#include "src/platform/process.h"
#include "support/lecture_pdf.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tn::pdfstamp {
namespace {

namespace fs = std::filesystem;
using tn::testing::printed_pdf;

app::Stamp slide_stamp(const std::string& key, uint32_t page)
{
    return app::Stamp { 0, key, page, 40, 80, 714, 535.5, { 40, 40, 714, 1043 } };
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Resident memory of this process now, in kB.
long resident_kb()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Outcome {
    // "stamped", the stamping's error, or how the child ended.
    std::string text;
    // Wall-clock time, and the processor time, which a busy machine inflates less.
    double seconds = 0;
    double cpu_seconds = 0;
    // Peak resident memory above what the child started with, in MB.
    double peak_mb = 0;
};

double cpu_seconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The stamping in a forked child, stopped after 60 s.
Outcome stamp_in_child(const std::string& printed, const std::vector<app::Stamp>& stamps)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return { "no pipe" };
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        alarm(60);
        long start_kb = resident_kb();
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        auto start = std::chrono::steady_clock::now();
        auto stamped = stamp_lecture_pages(printed, stamps);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        std::string report = std::to_string(took.count()) + " "
            + std::to_string(cpu_seconds(after) - cpu_seconds(before)) + " "
            + std::to_string(double(after.ru_maxrss - start_kb) / 1024) + "\n"
            + (stamped ? "stamped" : stamped.error().text());
        ssize_t written = write(pipe_ends[1], report.data(), report.size());
        _exit(written == ssize_t(report.size()) ? 0 : 1);
    }
    close(pipe_ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, size_t(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    if (WIFSIGNALED(status)) {
        outcome.text = "killed by signal " + std::to_string(WTERMSIG(status));
        return outcome;
    }
    size_t line = report.find('\n');
    if (line == std::string::npos) {
        outcome.text = "no report, exit status " + std::to_string(WEXITSTATUS(status));
        return outcome;
    }
    std::sscanf(report.c_str(), "%lf %lf %lf", &outcome.seconds, &outcome.cpu_seconds, &outcome.peak_mb);
    outcome.text = report.substr(line + 1);
    return outcome;
}

class HostileLectures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new tn::testing::TempFolder;
        auto run = platform::run_captured("python3",
            { std::string(TN_TEST_SOURCE_DIR) + "/../fixtures/lecture/make_hostile_lectures.py",
                (s_folder->path() / "pdf").string() },
            "/", {});
        auto* done = std::get_if<platform::CapturedRun>(&run);
        ASSERT_TRUE(done && done->status == 0) << "the fixture script failed";
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    std::string store(const std::string& pdf)
    {
        auto stored = media::store_media_bytes(pdf, "pdf");
        EXPECT_TRUE(stored) << stored.error().chain_text();
        return stored ? stored->key : std::string();
    }

    static inline tn::testing::TempFolder* s_folder = nullptr;
    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
};

TEST_F(HostileLectures, EachShapeIsRefusedQuicklyWithinTwoHundredMegabytes)
{
    struct Case {
        const char* file;
        std::string error;
    };
    const std::vector<Case> cases = {
        { "deep-tree.pdf", "a lecture PDF's page tree is too deep" },
        { "object-chain.pdf", "a lecture page uses too many objects" },
        { "huge-content.pdf", "a lecture page's content is too large" },
        { "encrypted.pdf", "a lecture PDF is encrypted" },
        { "no-size.pdf", "page has no MediaBox" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string key = store(read_file(s_folder->path() / "pdf" / c.file));
        Outcome outcome = stamp_in_child(printed_pdf(1), { slide_stamp(key, 1), slide_stamp(key, 2) });
        std::printf("%-18s %-40s %6.3f s (processor %6.3f s)  peak %6.1f MB\n", c.file, outcome.text.c_str(),
            outcome.seconds, outcome.cpu_seconds, outcome.peak_mb);
        EXPECT_EQ(outcome.text, c.error);
        // The time is printed for a person to read on a quiet machine (about a
        // second each under the sanitizers); a busy or slow one stretches it, so
        // the test only guards against a runaway, which the memory bound also catches.
        EXPECT_LT(outcome.cpu_seconds, 20.0);
        EXPECT_LT(outcome.peak_mb, 200.0);
    }
}

TEST_F(HostileLectures, TheBoundsAreKeptWhereTheySit)
{
    using tn::testing::assemble_pdf;
    std::string lecture = store(tn::testing::two_slide_lecture());
    std::string looped = store(assemble_pdf({ "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 1 /MediaBox [0 0 720 540] >>",
        "<< /Type /Page /Parent 2 0 R >>" }));
    // Each slide's content is 40 bytes; its resources reach Helvetica alone.
    struct Case {
        const char* name;
        std::string key;
        StampLimits limits;
        std::string error;
    };
    const std::vector<Case> cases = {
        { "within every bound", lecture, { 2, 1, 40, 80 }, "" },
        { "a tree one level too deep", lecture, { 1, 1, 40, 80 }, "a lecture PDF's page tree is too deep" },
        { "a tree that loops", looped, {}, "a lecture PDF's page tree is not a tree" },
        { "one object too many", lecture, { 2, 0, 40, 80 }, "a lecture page uses too many objects" },
        { "a page's content one byte over", lecture, { 2, 1, 39, 80 }, "a lecture page's content is too large" },
        { "the second page over the stamping's bound", lecture, { 2, 1, 40, 79 },
            "the lecture pages' content is too large" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stamped = stamp_lecture_pages(printed_pdf(1), { slide_stamp(c.key, 1), slide_stamp(c.key, 2) }, c.limits);
        EXPECT_EQ(stamped ? std::string() : stamped.error().text(), c.error);
    }
}

} // namespace
} // namespace tn::pdfstamp
