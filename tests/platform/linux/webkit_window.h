#pragma once

// A real window for tests of the WebKitGTK views: window "main" with its page
// in an overlay, the views installed, and a way to run bridge calls on a
// worker while this thread turns the main loop. Needs a display (Xvfb).

#include "src/platform/child_webviews.h"
#include "src/platform/linux/webkit_views.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <gtk/gtk.h>
#include <stdexcept>
#include <thread>
#include <webkit2/webkit2.h>

namespace tn::testing {

class WebKitWindow {
public:
    explicit WebKitWindow(const std::filesystem::path& staging_root)
    {
        if (!gtk_init_check(nullptr, nullptr))
            throw std::runtime_error("no display");
        // This thread is the toolkit's thread for the whole test.
        g_main_context_acquire(g_main_context_default());
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(m_window), 1200, 800);
        GtkWidget* overlay = gtk_overlay_new();
        m_main = WEBKIT_WEB_VIEW(webkit_web_view_new());
        gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(m_main));
        gtk_container_add(GTK_CONTAINER(m_window), overlay);
        platform::linux_desktop::install_webkit_views({ GTK_OVERLAY(overlay), m_main, staging_root, "", "", {} });
        webkit_web_view_load_html(m_main, "<html><body><input id=mine></body></html>", "https://main.test/");
        gtk_widget_show_all(m_window);
        gtk_widget_grab_focus(GTK_WIDGET(m_main));
    }
    ~WebKitWindow()
    {
        gtk_widget_destroy(m_window);
        pump_for(std::chrono::milliseconds(50));
    }

    GtkWidget* window() const { return m_window; }
    WebKitWebView* main_view() const { return m_main; }

    void pump_for(std::chrono::milliseconds duration)
    {
        auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end)
            turn();
    }
    // Runs the work on a worker and turns the main loop until it is done.
    template<typename F>
    auto run(F work) -> decltype(work())
    {
        auto future = std::async(std::launch::async, std::move(work));
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            turn();
        return future.get();
    }
    // Turns the main loop until the condition holds (at most `limit`).
    template<typename F>
    bool wait_until(F condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            turn();
        }
        return true;
    }

private:
    void turn()
    {
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    GtkWidget* m_window = nullptr;
    WebKitWebView* m_main = nullptr;
};

} // namespace tn::testing
