#pragma once

// Owning pointers for GLib objects, errors and strings, so no handle outlives
// its scope unreleased. Only the desktop host (src/lib) and the Linux
// implementations here know GLib.

#include <glib-object.h>
#include <memory>

namespace tn::platform::linux_desktop {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const
    {
        if (error)
            g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

} // namespace tn::platform::linux_desktop
