/*
 * Checks the Dispatcher, which routes a Request to its registered command body and sends the
 * result through the request's Responder. dispatch reports whether a name is known and leaves
 * unknown names unanswered, while handle always answers. Synchronous commands answer before the
 * call returns, but asynchronous ones answer from another thread, so tests wait on AnswerBox.
 * Tests swap single bodies into the full registry with registry.add to see whether, and on which
 * thread, a body ran.
 */
#include "records/json/reader.h"
#include "src/commands/bridge_message.h"
#include "src/commands/dispatcher.h"
#include "src/commands/shell/shell_flags.h"
#include "src/gnotebook/cancel_flag.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tn::commands {
namespace {

// Collects answers; an asynchronous answer is awaited with a time limit.
struct AnswerBox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Answer> answers;

    std::shared_ptr<Responder> responder()
    {
        // The callback can run on a worker thread, so answers are appended under the mutex and
        // waiters are woken.
        return std::make_shared<Responder>([this](const Answer& answer) {
            std::scoped_lock lock(mutex);
            answers.push_back(answer);
            arrived.notify_all();
        });
    }

    Answer wait_one()
    {
        std::unique_lock lock(mutex);
        // Waits at most ten seconds; on timeout the test fails and gets an error answer instead of
        // hanging.
        bool got = arrived.wait_for(lock, std::chrono::seconds(10), [this] { return !answers.empty(); });
        EXPECT_TRUE(got) << "no answer";
        // Returns the first answer and leaves it in the list, so tests clear answers between
        // calls.
        return got ? answers.front() : Answer::error("no answer");
    }
};

class CommandsDispatcher : public ::testing::Test {
protected:
    Request request(std::string name, std::string body, Sender sender = Sender::app_page())
    {
        // The body must be valid JSON; every request answers into this fixture's box.
        return Request { std::move(name), json::parse(body).release_value(), std::move(sender), box.responder() };
    }

    Dispatcher make(Registry registry) { return Dispatcher(std::move(registry), services, runtime); }

    Services services;
    runtime::Runtime runtime;
    AnswerBox box;
};

TEST_F(CommandsDispatcher, NamesMatchExactlyOrAreNotFound)
{
    auto dispatcher = make(Registry::with_all_commands().release_value());
    // Wrong case, a trailing space, a shorter name and the empty name are all unknown, so matching
    // is exact.
    for (std::string name : { "Exit_app", "exit_app ", "exit", "" }) {
        box.answers.clear();
        EXPECT_FALSE(dispatcher.dispatch(request(name, "{}"))) << name;
        EXPECT_TRUE(box.answers.empty()) << "dispatch answered an unknown name itself";
        dispatcher.handle(request(name, "{}"));
        ASSERT_EQ(box.answers.size(), 1u);
        EXPECT_FALSE(box.answers[0].ok);
        // The answer's JSON is a quoted string, hence the added quotes.
        EXPECT_EQ(box.answers[0].json, "\"Command " + name + " not found\"");
    }
}

TEST_F(CommandsDispatcher, SynchronousCommandsAnswerInsideTheCall)
{
    auto dispatcher = make(Registry::with_all_commands().release_value());
    // Both flags are process-wide, so they are reset before checking what the commands read and
    // write.
    force_quit_flag().store(false);
    gnotebook::cancel_flag().store(false);

    EXPECT_TRUE(dispatcher.dispatch(request("is_force_quit", "{}")));
    ASSERT_EQ(box.answers.size(), 1u);
    EXPECT_EQ(box.answers[0].json, "false");

    box.answers.clear();
    // The unknown key foo is ignored; the body sets the cancel flag and answers null.
    EXPECT_TRUE(dispatcher.dispatch(request("gnb_cancel", R"({"foo":1})")));
    ASSERT_EQ(box.answers.size(), 1u);
    EXPECT_TRUE(box.answers[0].ok);
    EXPECT_EQ(box.answers[0].json, "null");
    EXPECT_TRUE(gnotebook::cancel_flag().load());
}

TEST_F(CommandsDispatcher, PendingOpenIsHandedOutOnce)
{
    auto dispatcher = make(Registry::with_all_commands().release_value());
    // After replace, the first take hands out the path and the second finds nothing and answers
    // null.
    services.pending_open.replace("/notes/a.note");
    dispatcher.handle(request("take_pending_open", "{}"));
    dispatcher.handle(request("take_pending_open", "{}"));
    ASSERT_EQ(box.answers.size(), 2u);
    EXPECT_EQ(box.answers[0].json, "\"/notes/a.note\"");
    EXPECT_EQ(box.answers[1].json, "null");
}

TEST_F(CommandsDispatcher, ArgumentErrorsStopTheBodyFromRunning)
{
    Registry registry = Registry::with_all_commands().release_value();
    bool ran = false;
    ASSERT_TRUE(registry.add("set_update_ready", [&](CommandContext&) -> Result<json::Value> {
        ran = true;
        return json::Value();
    }));
    auto dispatcher = make(std::move(registry));
    dispatcher.handle(request("set_update_ready", R"({"ready":"yes"})"));
    ASSERT_EQ(box.answers.size(), 1u);
    // The text is JSON-encoded, so its inner quotes arrive escaped. ran stays false because
    // argument reading failed before the body.
    EXPECT_EQ(box.answers[0].json,
        "\"invalid args `ready` for command `set_update_ready`: invalid type: string \\\"yes\\\", expected a "
        "boolean\"");
    EXPECT_FALSE(ran);
}

TEST_F(CommandsDispatcher, AsynchronousCommandsRunOnTheRuntimeAndSurviveAThrow)
{
    Registry registry = Registry::with_all_commands().release_value();
    std::thread::id dispatching_thread = std::this_thread::get_id();
    std::promise<std::thread::id> ran_on;
    ASSERT_TRUE(registry.add("load_note", [&](CommandContext& context) -> Result<json::Value> {
        if (context.args.string("path") == "boom")
            throw std::runtime_error("disk on fire");
        ran_on.set_value(std::this_thread::get_id());
        return json::Value(context.args.string("path"));
    }));
    auto dispatcher = make(std::move(registry));

    // The thrown exception becomes an error answer quoting its message; the promise is set only on
    // the normal path.
    EXPECT_TRUE(dispatcher.dispatch(request("load_note", R"({"path":"boom"})")));
    Answer failed = box.wait_one();
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.json.find("panicked with message \\\"disk on fire\\\""), std::string::npos) << failed.json;

    box.answers.clear();
    // A second call still answers, so the throw did not stop later commands, and the body ran on a
    // thread other than the test's.
    dispatcher.handle(request("load_note", R"({"path":"a.note"})"));
    Answer answered = box.wait_one();
    EXPECT_EQ(answered.json, "\"a.note\"");
    EXPECT_NE(ran_on.get_future().get(), dispatching_thread);
}

TEST_F(CommandsDispatcher, UnbuiltCommandsSayTheyAreNotAvailable)
{
    // A table without any area's bodies: every command is unbuilt there.
    Registry registry = Registry::with_registrations({}).release_value();
    // One that takes no keyed arguments, so only its body answers.
    std::string name;
    // A command with keyed arguments or a bytes body could fail in argument reading first, so one
    // with neither is chosen; its answer then comes from the unbuilt body.
    for (const std::string& candidate : registry.unavailable()) {
        const CommandSpec* spec = find_command(candidate);
        if (spec && spec->args.empty() && !spec->bytes_body) {
            name = candidate;
            break;
        }
    }
    ASSERT_FALSE(name.empty());
    auto dispatcher = make(std::move(registry));
    dispatcher.handle(request(name, "{}"));
    Answer answer = box.wait_one();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, "\"" + not_available_text(name) + "\"");
}

TEST_F(CommandsDispatcher, RequestsFromOtherWebviewsAreRefusedAndRunNothing)
{
    Registry registry = Registry::with_all_commands().release_value();
    int runs = 0;
    ASSERT_TRUE(registry.add("gnb_cancel", [&](CommandContext&) -> Result<json::Value> {
        ++runs;
        return json::Value();
    }));
    auto dispatcher = make(std::move(registry));

    struct Case {
        bool main_view;
        const char* uri;
        bool allowed;
    };
    // Only a request from the main view with the app page's address is allowed. A side view, a
    // foreign site, a look-alike host and an empty address are refused, so runs ends at 1.
    for (const Case& c : { Case { false, "tessarine://app/index.html", false },
             Case { true, "https://moodle.example.org/login", false }, Case { true, "tessarine://app.evil/x", false },
             Case { true, "", false }, Case { true, "tessarine://app/index.html", true } }) {
        box.answers.clear();
        dispatcher.handle(request("gnb_cancel", "{}", classify_sender(c.main_view, c.uri)));
        ASSERT_EQ(box.answers.size(), 1u) << c.uri;
        EXPECT_EQ(box.answers[0].ok, c.allowed) << c.uri << " " << box.answers[0].json;
    }
    EXPECT_EQ(runs, 1);
}

TEST_F(CommandsDispatcher, ResponderAnswersOnlyOnce)
{
    int sent = 0;
    Responder responder([&](const Answer&) { ++sent; });
    // The second respond is dropped: a responder delivers at most one answer.
    responder.respond(Answer::value(json::Value(1)));
    responder.respond(Answer::error("late"));
    EXPECT_EQ(sent, 1);
}

} // namespace
} // namespace tn::commands
