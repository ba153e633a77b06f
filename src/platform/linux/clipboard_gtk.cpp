// The system clipboard through GTK: its picture and text read, files and text offered. The work
// is done on the main loop, where GTK's clipboard lives; a worker that asks
// waits briefly.

#include "src/platform/clipboard.h"
#include "src/platform/installed.h"

#include <chrono>
#include <functional>
#include <future>
#include <gtk/gtk.h>
#include <memory>
#include <vector>

namespace tn::platform::linux_desktop {

namespace {

constexpr auto kWaitLimit = std::chrono::milliseconds(250);

// One read of the clipboard, begun on the main loop; the callback that
// ends it fulfils the promise and frees the request.
struct ClipboardRead {
    std::promise<std::optional<std::string>> result;
    void (*start)(GtkClipboard* clipboard, ClipboardRead* request) = nullptr;
};

// A clipboard owner that does not answer in time counts as nothing read;
// the request still finishes (and frees itself) when it answers.
std::optional<std::string> read_on_main_loop(void (*start)(GtkClipboard*, ClipboardRead*))
{
    auto* request = new ClipboardRead { {}, start };
    auto future = request->result.get_future();
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
            auto* request = static_cast<ClipboardRead*>(data);
            request->start(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), request);
            return G_SOURCE_REMOVE;
        },
        request);
    if (future.wait_for(kWaitLimit) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

void on_image(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data)
{
    std::unique_ptr<ClipboardRead> request(static_cast<ClipboardRead*>(data));
    if (!pixbuf) {
        request->result.set_value(std::nullopt);
        return;
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr)) {
        if (error)
            g_error_free(error);
        request->result.set_value(std::nullopt);
        return;
    }
    request->result.set_value(std::string(buffer, size));
    g_free(buffer);
}

void on_text(GtkClipboard*, const gchar* text, gpointer data)
{
    std::unique_ptr<ClipboardRead> request(static_cast<ClipboardRead*>(data));
    request->result.set_value(text ? std::optional<std::string>(text) : std::nullopt);
}

// What the clipboard offers while it holds our files; freed when another
// owner takes the clipboard.
struct OfferedFiles {
    std::vector<std::string> uris;
    std::string copied_files; // "copy\n" and the addresses, one a line
    std::string plain; // the paths, one a line
};

enum OfferedAs : guint { kUriList, kCopiedFiles, kPlainText };

void give_files(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data)
{
    const auto* offered = static_cast<const OfferedFiles*>(data);
    if (info == kUriList) {
        std::vector<gchar*> uris;
        for (const std::string& uri : offered->uris)
            uris.push_back(const_cast<gchar*>(uri.c_str()));
        uris.push_back(nullptr);
        gtk_selection_data_set_uris(selection, uris.data());
    } else if (info == kCopiedFiles) {
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
            reinterpret_cast<const guchar*>(offered->copied_files.data()),
            static_cast<gint>(offered->copied_files.size()));
    } else {
        gtk_selection_data_set_text(selection, offered->plain.c_str(), static_cast<gint>(offered->plain.size()));
    }
}

void forget_files(GtkClipboard*, gpointer data)
{
    delete static_cast<OfferedFiles*>(data);
}

bool offer_files(std::unique_ptr<OfferedFiles> offered)
{
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(list, gdk_atom_intern_static_string("text/uri-list"), 0, kUriList);
    gtk_target_list_add(list, gdk_atom_intern_static_string("x-special/gnome-copied-files"), 0, kCopiedFiles);
    gtk_target_list_add_text_targets(list, kPlainText);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    OfferedFiles* data = offered.release();
    bool taken = gtk_clipboard_set_with_data(clipboard, targets, count, give_files, forget_files, data);
    gtk_target_table_free(targets, count);
    if (!taken)
        delete data;
    return taken;
}

// Runs the work on the main loop (at once when already there) and waits up
// to 5 s for its answer; false when it did not come.
bool on_main_loop(std::function<bool()> work)
{
    if (g_main_context_is_owner(g_main_context_default()))
        return work();
    using Job = std::pair<std::function<bool()>, std::shared_ptr<std::promise<bool>>>;
    auto done = std::make_shared<std::promise<bool>>();
    auto future = done->get_future();
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
            std::unique_ptr<Job> job(static_cast<Job*>(data));
            job->second->set_value(job->first());
            return G_SOURCE_REMOVE;
        },
        new Job(std::move(work), done));
    return future.wait_for(std::chrono::seconds(5)) == std::future_status::ready && future.get();
}

class GtkClipboardReader final : public Clipboard {
public:
    std::optional<std::string> read_clipboard_png() override
    {
        return read_on_main_loop([](GtkClipboard* clipboard, ClipboardRead* request) {
            gtk_clipboard_request_image(clipboard, on_image, request);
        });
    }

    std::optional<std::string> read_clipboard_text() override
    {
        return read_on_main_loop([](GtkClipboard* clipboard, ClipboardRead* request) {
            gtk_clipboard_request_text(clipboard, on_text, request);
        });
    }

    Result<void> set_clipboard_files(const std::vector<std::string>& paths) override
    {
        auto offered = std::make_unique<OfferedFiles>();
        offered->copied_files = "copy";
        for (const std::string& path : paths) {
            gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
            if (!uri)
                return Error("not an absolute path: " + path);
            offered->uris.emplace_back(uri);
            g_free(uri);
            offered->copied_files += "\n" + offered->uris.back();
            offered->plain += (offered->plain.empty() ? "" : "\n") + path;
        }
        auto* data = offered.release();
        if (!on_main_loop([data] { return offer_files(std::unique_ptr<OfferedFiles>(data)); }))
            return Error("the clipboard could not be taken");
        return {};
    }

    Result<void> set_clipboard_text(const std::string& text) override
    {
        bool set = on_main_loop([text] {
            gtk_clipboard_set_text(
                gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
            return true;
        });
        if (!set)
            return Error("the clipboard could not be taken");
        return {};
    }
};

} // namespace

std::shared_ptr<Clipboard> make_gtk_clipboard()
{
    return std::make_shared<GtkClipboardReader>();
}

} // namespace tn::platform::linux_desktop
