// The drag-follow thread with a fake pointer, chips and clock: the chip's
// geometry, when moves are reported, how a drag ends, and a newer drag
// superseding an older one.

#include "moodle_fixture.h"
#include "records/json/reader.h"
#include "src/moodle/drag.h"

namespace tn::moodle {
namespace {

using namespace std::chrono_literals;

// The pointer's x moves 1 px for every 10 ms of the shared test clock, starting at 100, while y
// stays at 50. The button counts as held until the clock reaches release_at. The pointer holds a
// reference to the clock so that each read sees the time advanced by the fake sleeps.
class FakePointer final : public platform::Pointer {
public:
    explicit FakePointer(const int64_t& now, int64_t release_at)
        : m_now(now)
        , m_release_at(release_at)
    {
    }
    std::optional<platform::PointerState> read() override
    {
        int32_t x = 100 + static_cast<int32_t>(m_now / 10);
        return platform::PointerState { x, 50, m_now < m_release_at };
    }
    std::optional<double> main_window_scale() override { return 2.0; }

private:
    const int64_t& m_now;
    int64_t m_release_at;
};

// This records how many chips were made and destroyed, each move together with its show flag, and
// the label of the last chip created.
struct ChipLog {
    int made = 0;
    int destroyed = 0;
    std::vector<std::pair<platform::ChipGeometry, bool>> moves;
    std::string label;
};

class FakeChip final : public platform::DragChip {
public:
    explicit FakeChip(ChipLog& log)
        : m_log(log)
    {
    }
    ~FakeChip() override { ++m_log.destroyed; }
    // Each move is only recorded, so the tests can check where the chip went and when it was
    // shown.
    void move(const platform::ChipGeometry& g, bool show) override { m_log.moves.push_back({ g, show }); }

private:
    ChipLog& m_log;
};

class FakeChips final : public platform::DragChips {
public:
    explicit FakeChips(ChipLog& log)
        : m_log(log)
    {
    }
    // The scale argument is ignored here, because geometry is tested directly through
    // chip_geometry.
    std::unique_ptr<platform::DragChip> create(const std::string& label, double) override
    {
        ++m_log.made;
        m_log.label = label;
        return std::make_unique<FakeChip>(m_log);
    }

private:
    ChipLog& m_log;
};

class MoodleDrag : public MoodleTest {
protected:
    // Runs a drag whose button is released at `release_at` ms; `during` runs at every sleep.
    void drag(int64_t release_at, const std::string& name = "Slides.pdf", std::function<void(int64_t)> during = {})
    {
        FakePointer pointer(clock_ms, release_at);
        FakeChips chips(log);
        // Time is start plus clock_ms, and each sleep adds its wait to clock_ms before running
        // `during`. A whole drag therefore runs at once on fake time.
        auto start = std::chrono::steady_clock::time_point(1000s);
        DragDevices devices { &pointer, &chips, [&] { return start + std::chrono::milliseconds(clock_ms); },
            [&](std::chrono::milliseconds wait) {
                clock_ms += wait.count();
                if (during)
                    during(clock_ms);
            } };
        // The drag takes the next number as an accepted drag would, so any later fetch_add marks
        // it as superseded.
        uint64_t number = drag_counter().fetch_add(1) + 1;
        drag_follow_loop(name, "https://moodle.university.example/f.pdf", 2.0, number, devices);
    }
    std::vector<std::string> types()
    {
        std::vector<std::string> seen;
        // Each event text starts with the 11 characters "moodle-msg ", which are cut off before
        // parsing.
        for (const std::string& event : app.take())
            seen.push_back(json::parse(event.substr(11)).value().find("type")->as_string());
        return seen;
    }
    int64_t clock_ms = 0;
    ChipLog log;
};

TEST(MoodleDragChip, GeometryFollowsTheLabelAndScale)
{
    // At scale 1 the chip sits 14 px right and 16 px below the point, and "abcde" gives a 92 × 32
    // chip. At scale 1.5 every figure grows by half: offsets of 21 and 24, and a 138 × 48 chip.
    auto g = chip_geometry("abcde", 1.0, 100, 200);
    EXPECT_EQ(std::tuple(g.x, g.y, g.w, g.h), std::tuple(114, 216, 92, 32));
    g = chip_geometry(std::string(100, 'n'), 1.0, 0, 0);
    EXPECT_EQ(std::tuple(g.w, g.h), std::tuple(364, 32));
    g = chip_geometry("abcde", 1.5, 100, 200);
    EXPECT_EQ(std::tuple(g.x, g.y, g.w, g.h), std::tuple(121, 224, 138, 48));
    g = chip_geometry("abcde", 0.0, 0, 0);
    EXPECT_EQ(std::tuple(g.w, g.h), std::tuple(92, 32)) << "a scale not above 0 counts as 1";
    // An enormous scale clamps the width to the int32 maximum instead of overflowing.
    g = chip_geometry("ä", 1e12, 0, 0);
    EXPECT_EQ(g.w, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(chip_text(""), "File");
    EXPECT_EQ(chip_text("a.pdf"), "a.pdf");
}

TEST_F(MoodleDrag, AReleaseAtOnceEndsWithoutAMove)
{
    drag(0);
    std::vector<std::string> events = app.take();
    ASSERT_EQ(events.size(), 1u);
    json::Value end = json::parse(events[0].substr(11)).value();
    EXPECT_EQ(end.find("type")->as_string(), "file-drag-end");
    // px is the raw pointer x, 100, and x is 100 / 2.0 = 50. The chip is made and destroyed
    // without ever being moved.
    EXPECT_EQ(end.find("px")->as_number(), 100.0);
    EXPECT_EQ(end.find("x")->as_number(), 50.0) << "divided by the main window's scale";
    EXPECT_EQ(std::tuple(log.made, log.destroyed, log.moves.size()), std::tuple(1, 1, 0u));
}

TEST_F(MoodleDrag, ADragOfOneSecondReportsAtMost21MovesAndShowsTheChipOnce)
{
    drag(1000, "");
    std::vector<std::string> seen = types();
    EXPECT_EQ(seen.size(), 22u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "file-drag-move"), 21);
    EXPECT_EQ(seen.back(), "file-drag-end");
    EXPECT_EQ(log.label, "File");
    ASSERT_FALSE(log.moves.empty());
    EXPECT_TRUE(log.moves.front().second);
    EXPECT_EQ(std::count_if(log.moves.begin(), log.moves.end(), [](const auto& m) { return m.second; }), 1);
    // The drag runs at scale 2.0, so the 14 px offset doubles to 28 beside a pointer still at x
    // 100.
    EXPECT_EQ(log.moves.front().first.x, 100 + 28);
    EXPECT_EQ(log.destroyed, 1);
}

TEST_F(MoodleDrag, AButtonHeldOver30SecondsEndsAt30)
{
    // The clock stops at exactly 30000 ms even though the button is still held, and the end is
    // still reported.
    drag(31'000);
    EXPECT_EQ(clock_ms, 30'000);
    std::vector<std::string> seen = types();
    EXPECT_EQ(seen.back(), "file-drag-end");
    EXPECT_LE(seen.size(), 627u);
}

TEST_F(MoodleDrag, ANewerDragEndsTheOlderSilently)
{
    // Bumping the counter at 200 ms marks this drag as superseded. The loop stops within the next
    // step, reports no end, and still destroys its chip.
    drag(5000, "old.pdf", [](int64_t now) {
        if (now == 200)
            drag_counter().fetch_add(1);
    });
    std::vector<std::string> seen = types();
    EXPECT_LT(clock_ms, 220);
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "file-drag-end"), 0);
    EXPECT_EQ(log.destroyed, 1);
}

} // namespace
} // namespace tn::moodle
