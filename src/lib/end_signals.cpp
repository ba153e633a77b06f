// Stopping the program the way a desktop session does (logout, shutdown:
// SIGTERM; a closed terminal: SIGHUP) runs the session's end instead of
// ending the process where it stands, so no typed line is lost. The signals
// arrive on the main loop, where the page and the window live.

#include "src/lib/desktop_host.h"

#include <csignal>
#include <glib-unix.h>

namespace tn::lib {

namespace {

gboolean on_end_signal(gpointer data)
{
    static_cast<DesktopHost*>(data)->session_ending();
    return G_SOURCE_CONTINUE;
}

} // namespace

void DesktopHost::watch_end_signals()
{
    for (int signal : { SIGTERM, SIGHUP })
        g_unix_signal_add(signal, on_end_signal, this);
}

} // namespace tn::lib
