// The native file dialogs and message boxes the front end asks for
// ("plugin:dialog|open", "|save", "|message").
//
// Arguments: open {title?, filters?: [{name, extensions: [..]}], multiple?,
// directory?, defaultPath?} answers a path, a list of paths or null; save
// {title?, filters?, defaultPath?} a path or null; message {message, title?,
// kind?: "info"|"warning"|"error", buttons?: "ok"|"okCancel"|"yesNo"} true
// when the user accepted.

#include "src/lib/desktop_host_parts.h"

#include <filesystem>

namespace tn::lib {

namespace {

// Gives the member's text, or an empty string when it is missing or not a string, so callers treat
// an empty title or path as absent.
std::string text_member(const json::Value& body, std::string_view key)
{
    const json::Value* value = body.find(key);
    return value && value->is_string() ? value->as_string() : std::string();
}

// True only for a JSON boolean true; a missing member, the number 1 or the string "true" all count
// as false.
bool bool_member(const json::Value& body, std::string_view key)
{
    const json::Value* value = body.find(key);
    return value && value->is_bool() && value->as_bool();
}

// A missing or non-array "filters" adds no filter; each entry adds one named filter, even one with
// no usable extensions, in which case it has no patterns.
void add_filters(GtkFileChooser* chooser, const json::Value& body)
{
    const json::Value* filters = body.find("filters");
    if (!filters || !filters->is_array())
        return;
    for (const json::Value& entry : filters->as_array()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, text_member(entry, "name").c_str());
        if (const json::Value* extensions = entry.find("extensions"); extensions && extensions->is_array()) {
            for (const json::Value& extension : extensions->as_array()) {
                if (!extension.is_string())
                    continue;
                // Extensions match in any letter case, as users expect.
                std::string pattern = "*.";
                // Each letter becomes a bracket pair of both cases and other characters are
                // copied, so "md" gives "*.[mM][dD]" and "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]".
                for (char c : extension.as_string()) {
                    if (std::isalpha(static_cast<unsigned char>(c)))
                        pattern += std::string("[") + char(std::tolower(c)) + char(std::toupper(c)) + "]";
                    else
                        pattern += c;
                }
                gtk_file_filter_add_pattern(filter, pattern.c_str());
            }
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// An empty path leaves the chooser's own start folder; the error_code overloads make a failing
// filesystem check count as "not a directory" instead of throwing.
void set_default_path(GtkFileChooser* chooser, const std::string& path, bool saving)
{
    if (path.empty())
        return;
    std::error_code error;
    // An existing directory only sets the folder, with no file name, even when saving.
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    // For "/home/u/notes/a.md" when saving: the folder becomes "/home/u/notes" if it exists, and
    // the name "a.md" is preset even when that folder is missing.
    std::filesystem::path full(path);
    if (full.has_parent_path() && std::filesystem::is_directory(full.parent_path(), error))
        gtk_file_chooser_set_current_folder(chooser, full.parent_path().c_str());
    if (saving)
        gtk_file_chooser_set_current_name(chooser, full.filename().c_str());
}

json::Value chosen_files(GtkFileChooser* chooser, bool multiple)
{
    // The list and each string in it belong to the caller, hence the g_free of every entry and the
    // g_slist_free afterwards.
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    json::Array paths;
    for (GSList* item = files; item; item = item->next) {
        paths.emplace_back(std::string(static_cast<char*>(item->data)));
        g_free(item->data);
    }
    g_slist_free(files);
    // With `multiple` the answer is always an array, possibly empty; otherwise it is the first
    // path, or null when nothing was chosen.
    if (multiple)
        return json::Value(std::move(paths));
    return paths.empty() ? json::Value() : paths.front();
}

} // namespace

// Each dialog is modal to window "main" and gtk_native_dialog_run or gtk_dialog_run blocks until
// the user answers.
Result<json::Value> DesktopHost::run_dialog(const std::string& key, const json::Value& body)
{
    GtkWindow* parent = GTK_WINDOW(m_widgets->window);
    if (key == "plugin:dialog|open" || key == "plugin:dialog|save") {
        bool saving = key == "plugin:dialog|save";
        // "directory" and "multiple" are ignored for a save dialog.
        bool folder = !saving && bool_member(body, "directory");
        bool multiple = !saving && bool_member(body, "multiple");
        GtkFileChooserAction action = saving ? GTK_FILE_CHOOSER_ACTION_SAVE
            : folder                         ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                             : GTK_FILE_CHOOSER_ACTION_OPEN;
        std::string title = text_member(body, "title");
        GObjectPtr<GtkFileChooserNative> dialog(
            gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent, action, nullptr, nullptr));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
        gtk_file_chooser_set_select_multiple(chooser, multiple);
        // Saving over an existing file first asks the user to confirm.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        add_filters(chooser, body);
        set_default_path(chooser, text_member(body, "defaultPath"), saving);
        gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get()));
        // A cancelled or closed dialog answers null, not an error.
        if (response != GTK_RESPONSE_ACCEPT)
            return json::Value();
        return chosen_files(chooser, multiple);
    }
    if (key == "plugin:dialog|message") {
        std::string kind = text_member(body, "kind");
        std::string buttons = text_member(body, "buttons");
        // An unknown or missing kind shows an information box; unknown buttons give OK only.
        GtkMessageType type = kind == "error" ? GTK_MESSAGE_ERROR
            : kind == "warning"               ? GTK_MESSAGE_WARNING
                                              : GTK_MESSAGE_INFO;
        GtkButtonsType button_set = buttons == "okCancel" ? GTK_BUTTONS_OK_CANCEL
            : buttons == "yesNo"                          ? GTK_BUTTONS_YES_NO
                                                          : GTK_BUTTONS_OK;
        // The message goes through "%s" so a percent sign in the text is shown as typed rather
        // than read as a format directive.
        GtkWidget* dialog = gtk_message_dialog_new(
            parent, GTK_DIALOG_MODAL, type, button_set, "%s", text_member(body, "message").c_str());
        std::string title = text_member(body, "title");
        if (!title.empty())
            gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        // Cancel, No and closing the box all answer false; only OK or Yes answer true.
        gtk_widget_destroy(dialog);
        return json::Value(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
    }
    // Any other dialog key, such as a misspelt one, is answered with this error.
    return Error("The command " + key + " is not available in this version of Tessarine.");
}

} // namespace tn::lib
