// "Show in folder" through the desktop's file manager: the freedesktop
// FileManager1 ShowItems call selects the file; without a file manager on the
// session bus, the folder is opened with xdg-open.

#include "src/platform/file_manager.h"
#include "src/platform/installed.h"
#include "src/platform/linux/gtk_platform.h"

#include <gio/gio.h>

namespace tn::platform::linux_desktop {

namespace {

class DbusFileManager final : public FileManager {
public:
    Result<void> show_item(const std::filesystem::path& path) override
    {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus) {
            GFile* file = g_file_new_for_path(path.c_str());
            char* uri = g_file_get_uri(file);
            GVariantBuilder uris;
            g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
            g_variant_builder_add(&uris, "s", uri);
            GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1",
                "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
                g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            g_free(uri);
            g_object_unref(file);
            g_object_unref(bus);
            if (reply) {
                g_variant_unref(reply);
                return {};
            }
        }
        if (error)
            g_error_free(error);
        return xdg_open_file_manager()->show_item(path);
    }
};

} // namespace

std::shared_ptr<FileManager> make_dbus_file_manager()
{
    return std::make_shared<DbusFileManager>();
}

} // namespace tn::platform::linux_desktop
