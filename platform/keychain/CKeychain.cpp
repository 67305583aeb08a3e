/*
 * Keeps printer passwords in the desktop keyring through blocking libsecret calls, so a caller
 * waits until the keyring has answered. An entry is found by its schema and three text attributes,
 * which are turned into UTF-8 for the length of a call. Failures end in one helper that frees the
 * error and leaves a bare result code. Bulk removal builds on listing and single removal, and no
 * state is held between calls.
 */
#include "CKeychain.h"

#include <libsecret/secret.h>

#include <cstring>

namespace {

const SecretSchema* PrinterSchema()
{
    // Static because callers receive a pointer to it. The entry with a null name ends the
    // attribute list. With SECRET_SCHEMA_NONE the schema name takes part in matching, so entries
    // stored under another name would no longer be found.
    static const SecretSchema schema = {
        "Mervik printer",
        SECRET_SCHEMA_NONE,
        {
            {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"address", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"port", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Attribute texts of a key, kept alive for the duration of one call.
struct KeyText
{
    explicit KeyText(const CKeychain::Key& key)
        : name(key.Name.toUtf8())
        , address(key.Address.toUtf8())
        , port(key.Port.toUtf8())
    {
    }
    QByteArray name;
    QByteArray address;
    QByteArray port;
};

// Overwrites a buffer that held a password before it is released.
void Wipe(QByteArray& bytes)
{
    // data() detaches a shared QByteArray, so the zeros reach the original buffer only while
    // `bytes` is its sole owner.
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));
    bytes.clear();
}

// Takes ownership of the error; null is fine, as when a store returns false without setting one.
CKeychain::Result Fail(GError* error)
{
    // The error text may name the collection or the service; it is dropped
    // rather than shown or logged.
    g_clear_error(&error);
    return CKeychain::KeychainUnavailable;
}

} // namespace

const char* CKeychain::SchemaName()
{
    return PrinterSchema()->name;
}

CKeychain::Result CKeychain::StorePassword(const Key& key, const QString& password)
{
    const KeyText text(key);
    QByteArray secret = password.toUtf8();
    // The label is only what keyring tools display; lookups go by the attributes. The
    // three-argument arg() substitutes in one pass, so a name containing "%2" stays as typed.
    const QByteArray label = QStringLiteral("Mervik printer %1 (%2:%3)").arg(key.Name, key.Address, key.Port).toUtf8();
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(PrinterSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       secret.constData(), nullptr, &error, "name", text.name.constData(),
                                                       "address", text.address.constData(), "port",
                                                       text.port.constData(), nullptr);
    // Done before the result is examined, so the failure path wipes the buffer too.
    Wipe(secret);
    if (!stored || error)
        return Fail(error);
    return KeychainOk;
}

CKeychain::Result CKeychain::LookupPassword(const Key& key, QString& password)
{
    const KeyText text(key);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(PrinterSchema(), nullptr, &error, "name", text.name.constData(),
                                                "address", text.address.constData(), "port", text.port.constData(),
                                                nullptr);
    // A null secret alone means no entry; only the error tells a failed lookup from an empty one,
    // so it is tested first. `password` is written on success only.
    if (error) {
        if (secret)
            secret_password_free(secret);
        return Fail(error);
    }
    if (!secret)
        return KeychainNotFound;
    password = QString::fromUtf8(secret);
    secret_password_free(secret); // wipes the buffer
    return KeychainOk;
}

CKeychain::Result CKeychain::RemovePassword(const Key& key)
{
    const KeyText text(key);
    GError* error = nullptr;
    // The returned flag merely says whether something was removed, so it is ignored and only an
    // error counts as failure.
    secret_password_clear_sync(PrinterSchema(), nullptr, &error, "name", text.name.constData(), "address",
                               text.address.constData(), "port", text.port.constData(), nullptr);
    if (error)
        return Fail(error);
    return KeychainOk;
}

CKeychain::Result CKeychain::ListKeys(QList<Key>& keys)
{
    keys.clear();
    GError* error = nullptr;
    // An empty attribute table leaves the schema as the only filter. SECRET_SEARCH_ALL asks for
    // all matches instead of just the first, and without SECRET_SEARCH_LOAD_SECRETS no passwords
    // are requested.
    GHashTable* none = g_hash_table_new(g_str_hash, g_str_equal);
    GList* items = secret_password_searchv_sync(PrinterSchema(), none, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(none);
    if (error) {
        g_list_free_full(items, g_object_unref);
        return Fail(error);
    }
    for (GList* item = items; item; item = item->next) {
        GHashTable* attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(item->data));
        if (!attributes)
            continue;
        // A missing attribute looks up as null and becomes an empty QString. The text is copied,
        // so the table can be released afterwards.
        auto value = [attributes](const char* name) {
            return QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(attributes, name)));
        };
        keys.append({value("name"), value("address"), value("port")});
        g_hash_table_unref(attributes);
    }
    g_list_free_full(items, g_object_unref);
    return KeychainOk;
}

// A failed listing returns before anything is removed. Later a failed removal is remembered but
// the loop goes on, so one stubborn entry does not keep the others. An empty `keep` removes all
// listed entries.
CKeychain::Result CKeychain::RemoveAllExcept(const QList<Key>& keep)
{
    QList<Key> keys;
    const Result listed = ListKeys(keys);
    if (listed != KeychainOk)
        return listed;
    Result result = KeychainOk;
    for (const Key& key : keys) {
        if (!keep.contains(key) && RemovePassword(key) != KeychainOk)
            result = KeychainUnavailable;
    }
    return result;
}
