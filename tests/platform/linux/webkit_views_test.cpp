// The WebKitGTK child views and DevTools adapter in a real window (run under
// Xvfb): the bridge's answers, trusted input, files for pages, screenshots,
// and the page libraries running in a real page.

#include "chat_model/fake_clock.h"
#include "platform/linux/webkit_window.h"
#include "records/json/reader.h"
#include "records/json/writer.h"
#include "records/text/base64.h"
#include "src/chat_model/bridge.h"
#include "src/chat_model/page_scripts.h"
#include "src/platform/devtools.h"
#include "support/temp_folder.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>

namespace tn::chat_model {
namespace {

using namespace std::chrono_literals;

// Embeds the HTML in a base64 data: address, so the page needs no file on disk.
std::string data_address(const std::string& html)
{
    return "data:text/html;base64," + text::base64_encode(html);
}

class WebKitViews : public ::testing::Test {
protected:
    WebKitViews() { std::filesystem::create_directories(staging()); }

    // Files staged for pages go under <temp>/cache/chat; see staged().
    std::filesystem::path staging() const { return m_folder.path() / "cache"; }

    // Opens a child view on the page and waits for it to load.
    WebView open(const std::string& label, const std::string& html, platform::ViewRect rect = { 0, 0, 800, 600 })
    {
        bool loaded = false;
        platform::ChildViewSpec spec;
        spec.label = label;
        spec.address = data_address(html);
        spec.profile_folder = m_folder.path() / "profile";
        spec.rect = rect;
        spec.on_load = [&loaded](platform::LoadPhase phase, const std::string&) {
            loaded = loaded || phase == platform::LoadPhase::Finished;
        };
        // The error text is read only when create failed; on success an empty string is streamed.
        auto created = platform::child_webviews()->create(spec);
        EXPECT_TRUE(created) << (created ? "" : created.error().text());
        EXPECT_TRUE(m_window.wait_until([&] { return loaded; }));
        m_window.pump_for(100ms);
        return *find_webview(label);
    }

    // page_eval runs inside m_window.run, on the window's event loop, and the result comes back
    // here.
    Result<json::Value> eval(const WebView& view, const std::string& expression)
    {
        return m_window.run([&] { return page_eval(view, expression); });
    }
    // Success becomes compact JSON and failure "error: " plus the text, so the cases below compare
    // one string each.
    std::string eval_text(const WebView& view, const std::string& expression)
    {
        auto value = eval(view, expression);
        return value ? json::write_compact(value.value()) : "error: " + value.error().text();
    }
    // Writes the bytes to cache/chat/<name>, creating the folders first, and returns the path for
    // set_file_input_files.
    std::filesystem::path staged(const std::string& name, const std::string& bytes)
    {
        std::filesystem::path path = staging() / "chat" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // m_folder is declared first, so its path exists when m_window is built on staging().
    testing::TempFolder m_folder;
    testing::WebKitWindow m_window { staging() };
};

// Values come back as JSON, undefined as null, and a settled promise is awaited. A throw, a
// rejection and a script that does not parse all fail with one and the same text.
TEST_F(WebKitViews, EvaluationAnswersValuesAndOneTextForFailures)
{
    WebView view = open("page", "<script>window.pageValue = 7;</script>");
    struct Case {
        const char* expression;
        const char* answer;
    };
    const Case cases[] = {
        { "Promise.resolve(41 + 1)", "42" },
        { "undefined", "null" },
        { "window.pageValue", "7" },
        { "({ a: [1, 'b'] })", R"({"a":[1,"b"]})" },
        { "(() => { throw new Error('no'); })()", "error: The chat page couldn't take that step." },
        { "Promise.reject(new Error('no'))", "error: The chat page couldn't take that step." },
        { "this is not a script", "error: The chat page couldn't take that step." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval_text(view, c.expression), c.answer) << c.expression;

    // document.body asked for through Runtime.evaluate comes back as a remote object, with a
    // string objectId and the subtype "node".
    auto remote = m_window.run([&] {
        return devtools_call(view, "Runtime.evaluate", json::parse(R"({"expression":"document.body"})").value());
    });
    ASSERT_TRUE(remote);
    EXPECT_TRUE(remote->find("result")->find("objectId")->is_string());
    EXPECT_EQ(remote->find("result")->find("subtype")->as_string(), "node");

    // A DevTools method the adapter does not provide fails with a text naming it.
    auto unknown = m_window.run([&] { return devtools_call(view, "Network.enable", json::Value(json::Object())); });
    EXPECT_EQ(unknown.error().text(), "'Network.enable' wasn't found");
}

// A promise that never settles fails with "did not answer"; the wait lasts at least the 700 ms
// given to FakeClock and less than 5 s. A call to a label with no view fails the same way in under
// 500 ms.
TEST_F(WebKitViews, SilenceEndsAtTheLimitAndADroppedCallAtOnce)
{
    WebView view = open("page", "<p>quiet</p>");
    ScopedClock clock(std::make_shared<testing::FakeClock>(700ms));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(eval_text(view, "new Promise(() => {})"), "error: The chat page did not answer.");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 700ms);
    EXPECT_LT(waited, 5s);

    start = std::chrono::steady_clock::now();
    // The label "closed-meanwhile" belongs to no view, while the devtools object is the real one.
    WebView gone { view.devtools, "closed-meanwhile" };
    auto dropped = m_window.run([&] { return page_eval(gone, "1"); });
    EXPECT_EQ(dropped.error().text(), "The chat page did not answer.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

// click_at and Input.dispatchKeyEvent reach the page as trusted events, even when the view is
// moved off screen or hidden. The window's focus stays on the main view throughout.
TEST_F(WebKitViews, ClicksAndKeysAreTrustedAndLeaveTheUsersFocus)
{
    WebView view = open("page",
        "<button id=b style='position:absolute;left:100px;top:60px;width:120px;height:40px'>go</button>"
        "<textarea id=t style='position:absolute;left:100px;top:200px'></textarea><script>"
        "window.clicks = []; document.getElementById('b').addEventListener('click', (e) => clicks.push(e.isTrusted));"
        "window.keys = []; document.getElementById('t').addEventListener('keydown', (e) => keys.push(e.key + ':' + "
        "e.isTrusted));</script>");
    GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(m_window.window()));
    // The focus is asserted to be on the main view at the start, so the later comparisons show
    // that it never moved.
    ASSERT_EQ(focused, GTK_WIDGET(m_window.main_view()));

    m_window.run([&] {
        // The button spans x 100 to 220 and y 60 to 100, so the point (160, 80) lies inside it.
        click_at(view, 160, 80);
        return 0;
    });
    // Waits up to 5 s, polling the page, for the second click handler to run. Each click adds one
    // entry, so the expected count rises from 1 to 3.
    EXPECT_TRUE(m_window.wait_until([&] { return eval_text(view, "clicks.length") == "1"; }, 5s));
    EXPECT_EQ(eval_text(view, "clicks"), "[true]");

    // A view out of sight (as the quick views are) takes input too.
    ASSERT_TRUE(platform::child_webviews()->move("page", -6000, -6000, platform::Units::Logical));
    m_window.pump_for(50ms);
    m_window.run([&] {
        click_at(view, 160, 80);
        return 0;
    });
    EXPECT_TRUE(m_window.wait_until([&] { return eval_text(view, "clicks.length") == "2"; }, 5s));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(m_window.window())), focused);

    // A hidden view takes input too.
    ASSERT_TRUE(platform::child_webviews()->hide("page"));
    m_window.pump_for(50ms);
    m_window.run([&] {
        click_at(view, 160, 80);
        return 0;
    });
    EXPECT_TRUE(m_window.wait_until([&] { return eval_text(view, "clicks.length") == "3"; }, 5s));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(m_window.window())), focused);

    ASSERT_TRUE(platform::child_webviews()->show("page"));
    ASSERT_TRUE(platform::child_webviews()->move("page", 0, 0, platform::Units::Logical));
    // The comma expression focuses the textarea and then answers 1, so the focus is in place
    // before the keys are sent.
    ASSERT_EQ(eval_text(view, "(document.getElementById('t').focus(), 1)"), "1");
    m_window.run([&] {
        // A keyDown and a keyUp with the text "\r" produce exactly one keydown event in the page,
        // with key "Enter".
        for (const char* type : { "keyDown", "keyUp" })
            (void)devtools_call(view, "Input.dispatchKeyEvent",
                json::parse(std::string(R"({"key":"Enter","code":"Enter","windowsVirtualKeyCode":13,"type":")") + type
                    + R"(","text":"\r"})")
                    .value());
        return 0;
    });
    EXPECT_TRUE(m_window.wait_until([&] { return eval_text(view, "keys.length") == "1"; }, 5s));
    EXPECT_EQ(eval_text(view, "keys"), R"(["Enter:true"])");
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(m_window.window())), focused);
}

// Counts each DevTools call before passing it to the wrapped instance, so a test can see how many
// calls one operation made.
struct CountingDevTools final : platform::DevTools {
    void call(std::string_view label, std::string method, std::string params, Done done) override
    {
        ++calls;
        inner->call(label, std::move(method), std::move(params), std::move(done));
    }
    std::shared_ptr<platform::DevTools> inner;
    std::atomic<int> calls { 0 };
};

// set_file_input_files accepts only regular files under cache/chat. A file outside, a symlink
// inside that points outside, and the folder itself are each refused with a text naming the path.
// Accepted files arrive with their names, types and bytes.
TEST_F(WebKitViews, FileInputsTakeOnlyFilesStagedInTheCache)
{
    WebView page = open("page",
        "<input type=file id=f multiple><script>window.changes = 0;"
        "document.getElementById('f').addEventListener('change', () => changes++);</script>");
    auto counting = std::make_shared<CountingDevTools>();
    counting->inner = page.devtools;
    WebView view { counting, page.label };

    // With the finder "null" the result is ok(false) after one call and not an error naming
    // /etc/hostname, so the element is looked up before the paths are judged.
    auto none = m_window.run([&] { return set_file_input_files(view, { "/etc/hostname" }, "null"); });
    ASSERT_TRUE(none);
    EXPECT_FALSE(none.value());
    EXPECT_EQ(counting->calls.load(), 1);

    std::string finder = "document.getElementById('f')";
    std::filesystem::path outside = m_folder.path() / "elsewhere.pdf";
    std::ofstream(outside) << "%PDF-secret";
    std::filesystem::path link = staging() / "chat" / "link.pdf";
    std::filesystem::create_directories(link.parent_path());
    // The link lies inside cache/chat but points to a file outside it. It must be refused like the
    // file itself.
    std::filesystem::create_symlink(outside, link);
    for (const auto& refused : { outside, link, staging() / "chat" }) {
        auto error = m_window.run([&] { return set_file_input_files(view, { refused.string() }, finder); });
        ASSERT_FALSE(error) << refused;
        EXPECT_NE(error.error().text().find(refused.string()), std::string::npos) << error.error().text();
    }
    // The input is still empty, so no refused path reached the page.
    EXPECT_EQ(eval_text(page, "document.getElementById('f').files.length"), "0");

    std::filesystem::path pdf = staged("Week 1 1.pdf", "%PDF-1.4 staged");
    std::filesystem::path markdown = staged("Week 1 1.md", "# Week 1");
    auto set = m_window.run([&] { return set_file_input_files(view, { pdf.string(), markdown.string() }, finder); });
    ASSERT_TRUE(set) << set.error().text();
    EXPECT_TRUE(set.value());
    // Two files set in one call raise one change event.
    EXPECT_EQ(eval_text(page, "changes"), "1");
    // Each file keeps its name, gets a type from its extension (application/pdf, text/markdown)
    // and has exactly the staged bytes.
    EXPECT_EQ(eval_text(page,
                  "Promise.all(Array.from(document.getElementById('f').files).map(async (f) => f.name + '|' + f.type "
                  "+ '|' + (await f.text())))"),
        R"(["Week 1 1.pdf|application/pdf|%PDF-1.4 staged","Week 1 1.md|text/markdown|# Week 1"])");
}

// Drag events dispatched with a file path reach the page. Enter and over show the "Files" type,
// and the drop delivers the file's name and its bytes.
TEST_F(WebKitViews, DroppedFilesArriveWithTheirBytes)
{
    WebView view = open("page",
        "<div id=box style='position:absolute;left:0;top:0;width:400px;height:300px'></div><script>"
        "window.seen = []; const box = document.getElementById('box');"
        "for (const type of ['dragenter', 'dragover']) box.addEventListener(type, (e) => { e.preventDefault(); "
        "seen.push(type + ':' + e.dataTransfer.types.includes('Files')); });"
        "box.addEventListener('drop', async (e) => { e.preventDefault(); const f = e.dataTransfer.files[0]; "
        "seen.push('drop:' + f.name + ':' + (await f.text())); });</script>");
    std::filesystem::path pdf = staged("notes.pdf", "%PDF-dropped");
    m_window.run([&] {
        for (const char* type : { "dragEnter", "dragOver", "drop" }) {
            json::Object data;
            data.set("items", json::Value(json::Array()));
            data.set("files", json::Value(json::Array { json::Value(pdf.string()) }));
            data.set("dragOperationsMask", json::Value(1));
            json::Object params;
            params.set("type", json::Value(type));
            // The point (50, 60) lies inside the 400 × 300 box at the top left.
            params.set("x", json::Value(50));
            params.set("y", json::Value(60));
            params.set("data", json::Value(std::move(data)));
            EXPECT_TRUE(devtools_call(view, "Input.dispatchDragEvent", json::Value(std::move(params))));
        }
        return 0;
    });
    EXPECT_TRUE(m_window.wait_until([&] { return eval_text(view, "seen.length") == "3"; }, 5s));
    EXPECT_EQ(eval_text(view, "seen"), R"(["dragenter:true","dragover:true","drop:notes.pdf:%PDF-dropped"])");
}

// A 100 × 50 clip at scale 2 gives a 200 × 100 PNG. In a PNG, bytes 16 and 20 hold the big-endian
// width and height of the IHDR chunk, after the 8-byte signature and the chunk's length and type.
TEST_F(WebKitViews, ScreenshotsAreClippedAndScaled)
{
    // Lets the main page run for 300 ms before it is captured.
    m_window.pump_for(300ms);
    WebView main { platform::devtools(), std::string(platform::kMainPageLabel) };
    auto shot = m_window.run([&] {
        return devtools_call(main, "Page.captureScreenshot",
            json::parse(R"({"format":"png","clip":{"x":0,"y":0,"width":100,"height":50,"scale":2}})").value());
    });
    ASSERT_TRUE(shot) << shot.error().text();
    std::string png = text::base64_decode(shot->find("data")->as_string()).value();
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Each byte goes through uint8_t before widening, so bytes above 127 do not sign-extend into
    // the upper bits.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16)
            | (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 200u);
    EXPECT_EQ(be32(20), 100u);
}

// The chat page scripts work on a small page that stands in for the chat, and on a sign-in page.
TEST_F(WebKitViews, PageLibrariesWorkInARealPage)
{
    WebView chat = open("chat",
        "<div style='height:40px'></div><textarea style='width:300px;height:60px'>draft</textarea>"
        "<input type=file id=f><button class=send-button disabled aria-label=Send>send</button>"
        "<button aria-label='Stop generating'>s</button>");
    auto box = eval(chat, find_box_script(json::parse(R"(["Week 1 1"])").value()));
    ASSERT_TRUE(box) << box.error().text();
    EXPECT_EQ(box->find("found")->as_bool(), true);
    EXPECT_EQ(json::write_compact(*box->find("before")), "[0]");
    EXPECT_GT(box->find("x")->as_number(), 60);

    // With false the text is added on a new line after the draft, "draft" becoming "draft\nhi".
    // With true it replaces everything, leaving "only".
    EXPECT_EQ(eval_text(chat, type_text_script("hi", false)), "true");
    EXPECT_EQ(eval_text(chat, "document.querySelector('textarea').value"), R"("draft\nhi")");
    EXPECT_EQ(eval_text(chat, type_text_script("only", true)), "true");
    EXPECT_EQ(eval_text(chat, "document.querySelector('textarea').value"), R"("only")");
    EXPECT_EQ(eval_text(chat, chat_status_script()), R"("in")");
    EXPECT_EQ(eval_text(chat, send_ready_script()), "false");
    // The send button is disabled, so the click script answers "disabled" and does not click.
    EXPECT_EQ(eval_text(chat, send_click_script()), R"("disabled")");
    EXPECT_EQ(eval_text(chat, click_stop_script()), "true");
    // file_input_finder() is a script expression, so ".id" can be appended to read the found
    // element's id.
    EXPECT_EQ(eval_text(chat, std::string(file_input_finder()) + ".id"), R"("f")");

    std::filesystem::path pdf = staged("Week 1 1.pdf", "%PDF");
    ASSERT_TRUE(m_window.run([&] { return set_file_input_files(chat, { pdf.string() }, file_input_finder()); }));
    // After the staged PDF is set on the input, the attach check answers true for the name "Week 1
    // 1".
    EXPECT_EQ(
        eval_text(chat,
            attach_check_script(json::parse(R"(["Week 1 1"])").value(), json::parse("[0]").value(), json::Value(0))),
        "true");

    // A page with a "Log in" button and no composer is read as signed out. find_box_script reports
    // signin, the status is "out" and no file input is found.
    WebView wall = open("wall", "<h1>Welcome back</h1><button style='width:100px;height:30px'>Log in</button>");
    auto signin = eval(wall, find_box_script(json::Value(json::Array())));
    ASSERT_TRUE(signin);
    EXPECT_EQ(json::write_compact(*signin->find("signin")), "true");
    EXPECT_EQ(eval_text(wall, chat_status_script()), R"("out")");
    EXPECT_EQ(eval_text(wall, std::string(file_input_finder())), "null");
}

// owStopButton and owSendButton are tried on small pages, one per row, each comparing the found
// button's id with the expected one.
TEST_F(WebKitViews, TheReplyLibraryFindsTheStopAndSendButtonsByTheirWords)
{
    // Each row: one page's buttons, and the ids the stop and send finders answer.
    struct Case {
        const char* buttons;
        const char* stop;
        const char* send;
    };
    const Case cases[] = {
        { "<button id=a aria-label='Stop generating'>x</button><button id=b aria-label=Send>y</button>", "a", "b" },
        { "<div role=button id=a data-testid=interrupt-reply>x</div><button id=b class=send-button>y</button>", "a",
            "b" },
        { "<button id=a aria-label='Leállítás'>x</button><button id=b aria-label='Üzenet küldése'>y</button>", "a",
            "b" },
        // Words inside longer words, or Hungarian labels with more after them, are no buttons of ours.
        { "<button id=a aria-label='Stopwatch'>x</button><button id=b aria-label='Send feedback'>y</button>", "", "" },
        { "<button id=a aria-label='Leállításhoz'>x</button>", "", "" },
        { "<button id=a aria-label='Válasz leállítása'>x</button>", "a", "" },
        // A send button that is the stop button is refused; a hidden one is not seen.
        { "<button id=a class='send-button stop'>x</button>"
          "<button id=b aria-label=Send style='display:none'>y</button>",
            "a", "" },
    };
    // Views are not closed between rows, so each row opens its own label: reply-0, reply-1 and so
    // on.
    int row = 0;
    for (const Case& c : cases) {
        // Declares UTF-8, so the Hungarian labels are read as the intended characters.
        WebView page = open("reply-" + std::to_string(row++), std::string("<meta charset=utf-8>") + c.buttons);
        std::string library(reply_library());
        // Runs the library and the finder in one function that answers the button's id, or "" when
        // no button is found. eval_text returns that as a JSON string, hence the quotes added
        // below.
        auto id_of = [&](const char* finder) {
            return eval_text(page, "(() => { " + library + " const b = " + finder + "(); return b ? b.id : ''; })()");
        };
        EXPECT_EQ(id_of("owStopButton"), "\"" + std::string(c.stop) + "\"") << c.buttons;
        EXPECT_EQ(id_of("owSendButton"), "\"" + std::string(c.send) + "\"") << c.buttons;
    }
}

} // namespace
} // namespace tn::chat_model
