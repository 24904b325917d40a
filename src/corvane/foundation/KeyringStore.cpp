// The remembered password in the user's keyring (Secret Service via libsecret).
// Built with QT_NO_KEYWORDS: glib's headers use "signals" as a name.
#include "corvane/foundation/PasswordStore.h"

#include <QFileInfo>
#include <cstring>
#include <libsecret/secret.h>

namespace
{
// The item is found by one string attribute, "kind"; the remaining fields are zero. The schema is
// static, so the pointer stays valid for every call.
const SecretSchema *PasswordSchema()
{
    static const SecretSchema schema = {"org.corvane.RecordFilePassword",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Every lookup, store and clear uses this one attribute value, so they all address the same single
// remembered password.
const char kKind[] = "remembered";

bool SessionBusPresent()
{
    // A cheap check before libsecret is called: either a bus address in the environment or a bus
    // socket in the runtime folder.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}
} // namespace

bool CKeyringStore::IsReachable()
{
    // Worked out once per process on the first call. A lookup without error counts as reachable
    // even when no password is stored, and the answer is never checked again.
    static const bool reachable = [] {
        if (!SessionBusPresent())
            return false;
        GError *error = nullptr;
        gchar *value =
            secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "kind", kKind, nullptr);
        const bool ok = error == nullptr;
        if (error)
            g_error_free(error);
        if (value)
            secret_password_free(value);
        return ok;
    }();
    return reachable;
}

bool CKeyringStore::Load(bool &has, FilePassword &entry)
{
    has = false;
    std::memset(&entry, 0, sizeof(entry));
    GError *error = nullptr;
    gchar *value =
        secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "kind", kKind, nullptr);
    if (error) {
        g_error_free(error);
        return false;
    }
    // No stored password gives false with has false, the same as an error.
    if (!value)
        return false;
    // A longer secret is cut to 40 bytes; exactly 40 leaves no terminator, which
    // FilePasswordLength accepts.
    const size_t length = std::min(std::strlen(value), sizeof(entry.szPassword));
    std::memcpy(entry.szPassword, value, length);
    secret_password_free(value);
    has = true;
    return true;
}

bool CKeyringStore::Save(bool has, const FilePassword &entry)
{
    GError *error = nullptr;
    bool ok = false;
    if (has) {
        // Only the bytes before the first zero are stored.
        const std::string text(entry.szPassword, static_cast<size_t>(FilePasswordLength(entry)));
        ok = secret_password_store_sync(PasswordSchema(), SECRET_COLLECTION_DEFAULT,
                                        "Corvane record-file password", text.c_str(), nullptr,
                                        &error, "kind", kKind, nullptr);
    } else {
        // With has false the stored item is cleared, and success is judged only by the absence of
        // an error.
        secret_password_clear_sync(PasswordSchema(), nullptr, &error, "kind", kKind, nullptr);
        ok = error == nullptr;
    }
    if (error)
        g_error_free(error);
    return ok;
}
