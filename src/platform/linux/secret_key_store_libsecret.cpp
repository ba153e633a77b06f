#include "src/platform/linux/secret_key_store.h"

#include "records/text/base64.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

namespace tn::platform::linux_desktop {

namespace {

const SecretSchema* key_schema()
{
    static const SecretSchema schema = { "org.tessarine.ProtectedFiles", SECRET_SCHEMA_NONE,
        {
            { "purpose", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &schema;
}

constexpr const char* kPurpose = "protect-key";

// GDBus would otherwise autolaunch a bus of its own for a session without
// one (a console, a test under Xvfb): asking is only worth it when a bus is
// already there.
bool session_bus_present()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

Error taken_error(GError* error)
{
    std::string message = error ? error->message : "The secret store did not answer.";
    if (error)
        g_error_free(error);
    return Error(message);
}

class LibsecretKeyStore final : public SecretKeyStore {
public:
    Result<std::optional<std::string>> lookup() override
    {
        if (!session_bus_present())
            return Error("No session bus.");
        GError* error = nullptr;
        gchar* stored = secret_password_lookup_sync(key_schema(), nullptr, &error, "purpose", kPurpose, nullptr);
        if (error)
            return taken_error(error);
        if (!stored)
            return std::optional<std::string>();
        Result<std::string> key = text::base64_decode(stored);
        secret_password_free(stored);
        // An entry that is not a key of ours opens no box: as if none were stored.
        if (!key)
            return std::optional<std::string>();
        return std::optional<std::string>(key.release_value());
    }

    Result<void> store(const std::string& key) override
    {
        if (!session_bus_present())
            return Error("No session bus.");
        std::string encoded = text::base64_encode(key);
        GError* error = nullptr;
        gboolean stored = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT,
            "Tessarine protected files", encoded.c_str(), nullptr, &error, "purpose", kPurpose, nullptr);
        std::fill(encoded.begin(), encoded.end(), '\0');
        if (!stored)
            return taken_error(error);
        return {};
    }
};

} // namespace

std::shared_ptr<SecretKeyStore> make_libsecret_key_store()
{
    return std::make_shared<LibsecretKeyStore>();
}

} // namespace tn::platform::linux_desktop
