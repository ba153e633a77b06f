// The trash and folder icons through GIO: the freedesktop trash the file
// manager restores from, and the "metadata::custom-icon" attribute that
// Nautilus and Nemo show on folders.

#include "src/platform/folder_icon.h"
#include "src/platform/installed.h"
#include "src/platform/trash.h"

#include <gio/gio.h>

namespace tn::platform {

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using FilePtr = std::unique_ptr<GFile, GObjectDeleter>;

class GioTrash final : public Trash {
public:
    Result<void> move_to_trash(const std::filesystem::path& path) override
    {
        FilePtr file(g_file_new_for_path(std::filesystem::absolute(path).c_str()));
        GError* error = nullptr;
        if (!g_file_trash(file.get(), nullptr, &error)) {
            std::string text = error ? error->message : "the trash refused the file";
            g_clear_error(&error);
            return Error(text);
        }
        return {};
    }
};

class GioFolderIcon final : public FolderIcon {
public:
    Result<void> set_folder_icon(const std::filesystem::path& folder, const std::filesystem::path& icon) override
    {
        FilePtr file(g_file_new_for_path(folder.c_str()));
        FilePtr icon_file(g_file_new_for_path(icon.c_str()));
        char* uri = g_file_get_uri(icon_file.get());
        GError* error = nullptr;
        // Where no metadata store runs (no session), this simply does nothing.
        g_file_set_attribute_string(file.get(), "metadata::custom-icon", uri, G_FILE_QUERY_INFO_NONE, nullptr, &error);
        g_clear_error(&error);
        g_free(uri);
        return {};
    }
};

} // namespace

std::shared_ptr<Trash> trash()
{
    if (auto installed = Installed<Trash>::get())
        return installed;
    static auto fallback = std::make_shared<GioTrash>();
    return fallback;
}

std::shared_ptr<FolderIcon> folder_icon()
{
    if (auto installed = Installed<FolderIcon>::get())
        return installed;
    static auto fallback = std::make_shared<GioFolderIcon>();
    return fallback;
}

} // namespace tn::platform
