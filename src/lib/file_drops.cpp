#include "src/lib/file_drops.h"

#include "src/platform/file_drop.h"

#include <deque>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace tn::lib {

namespace {

using platform::DragDropKind;
using platform::PhysicalPoint;

// What the view's drag handlers share for the one drag at a time.
struct DropState {
    platform::AppHandle* host = nullptr;
    GtkTargetList* targets = nullptr;
    bool inside = false; // an outside file drag is over the view
    // What each data request still outstanding is for, in the order asked;
    // the toolkit answers them in that order.
    std::deque<DragDropKind> waiting;
    PhysicalPoint position;
    guint leave_source = 0;

    ~DropState()
    {
        if (leave_source)
            g_source_remove(leave_source);
        if (targets)
            gtk_target_list_unref(targets);
    }
};

void send(DropState* state, DragDropKind kind, const std::vector<std::string>& paths)
{
    state->host->emit(platform::kDragDropEvent, platform::drag_drop_payload(kind, paths, state->position),
        platform::EventTarget::MainWindow);
}

// Drags that start inside the view (text, pictures of the page) stay the
// page's own; only file lists from other programs are taken here.
GdkAtom outside_file_list(GtkWidget* widget, GdkDragContext* context, DropState* state)
{
    if (gtk_drag_get_source_widget(context))
        return GDK_NONE;
    return gtk_drag_dest_find_target(widget, context, state->targets);
}

void request(
    GtkWidget* widget, GdkDragContext* context, GdkAtom target, guint time, DropState* state, DragDropKind kind)
{
    state->waiting.push_back(kind);
    gtk_drag_get_data(widget, context, target, time);
}

// A motion or drop cancels a pending leave (the toolkit sends one just
// before each) and keeps the pointer's position in physical pixels.
void note_position(GtkWidget* widget, DropState* state, gint x, gint y)
{
    if (state->leave_source) {
        g_source_remove(state->leave_source);
        state->leave_source = 0;
    }
    state->position = platform::physical_point(x, y, gtk_widget_get_scale_factor(widget));
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
{
    auto* state = static_cast<DropState*>(data);
    GdkAtom target = outside_file_list(widget, context, state);
    if (target == GDK_NONE)
        return FALSE;
    note_position(widget, state, x, y);
    if (!state->inside) {
        state->inside = true;
        request(widget, context, target, time, state, DragDropKind::Enter);
    } else {
        send(state, DragDropKind::Over, {});
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE; // handled: the view's own drop handling never sees it
}

gboolean send_leave(gpointer data)
{
    auto* state = static_cast<DropState*>(data);
    state->leave_source = 0;
    state->inside = false;
    send(state, DragDropKind::Leave, {});
    return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data)
{
    auto* state = static_cast<DropState*>(data);
    if (!state->inside)
        return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // The toolkit sends a leave just before a drop; only a leave that no
    // drop follows is a real one.
    if (!state->leave_source)
        state->leave_source = g_idle_add(send_leave, state);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
{
    auto* state = static_cast<DropState*>(data);
    GdkAtom target = outside_file_list(widget, context, state);
    if (target == GDK_NONE)
        return FALSE;
    note_position(widget, state, x, y);
    request(widget, context, target, time, state, DragDropKind::Drop);
    return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
    gpointer data)
{
    auto* state = static_cast<DropState*>(data);
    if (state->waiting.empty())
        return; // the page's own drag
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    DragDropKind kind = state->waiting.front();
    state->waiting.pop_front();
    std::vector<std::string> paths;
    const guchar* bytes = gtk_selection_data_get_data(selection);
    gint length = gtk_selection_data_get_length(selection);
    if (bytes && length > 0)
        paths = platform::paths_from_uri_list(std::string_view(reinterpret_cast<const char*>(bytes), length));
    if (kind == DragDropKind::Drop) {
        state->inside = false;
        send(state, DragDropKind::Drop, paths);
        gtk_drag_finish(context, !paths.empty(), FALSE, time);
    } else {
        send(state, DragDropKind::Enter, paths);
    }
}

// Whatever else happens, the main view never loads a local file in place
// of the application.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction* action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri && g_ascii_strncasecmp(uri, "file:", 5) == 0) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

} // namespace

void connect_file_drops(WebKitWebView* view, platform::AppHandle& host)
{
    auto* state = new DropState;
    state->host = &host;
    state->targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(state->targets, 0);
    // The state lives as long as the view.
    g_object_set_data_full(
        G_OBJECT(view), "tn-file-drops", state, [](gpointer p) { delete static_cast<DropState*>(p); });
    GtkWidget* widget = GTK_WIDGET(view);
    g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), state);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), state);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), state);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), state);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

} // namespace tn::lib
