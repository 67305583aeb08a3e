#pragma once

// The platform's protected credential storage: printer passwords kept in the
// Secret Service (the desktop keyring) through libsecret, under the schema
// "Mervik printer" with the attributes name, address and port.  The store of
// the settings keeps only empty password strings in its file.
//
// Passwords never pass through a log or a message: callers get a result
// code, never the text of a keyring error.

#include <QList>
#include <QString>

class CKeychain
{
public:
    // Identifies one printer's entry.
    struct Key
    {
        QString Name;
        QString Address;
        QString Port;

        bool operator==(const Key& other) const
        {
            return Name == other.Name && Address == other.Address && Port == other.Port;
        }
    };

    enum Result
    {
        KeychainOk = 0,
        KeychainNotFound = 1,    // no entry under the key
        KeychainUnavailable = 2, // no keyring service, or it refused (locked, no session bus)
    };

    // Stores (or replaces) the password of a printer.
    static Result StorePassword(const Key& key, const QString& password);
    // Fetches the password of a printer.
    static Result LookupPassword(const Key& key, QString& password);
    // Removes a printer's entry; an absent entry is no failure.
    static Result RemovePassword(const Key& key);
    // The keys of every printer entry the keyring holds.
    static Result ListKeys(QList<Key>& keys);
    // Removes every entry whose key is not in `keep`.
    static Result RemoveAllExcept(const QList<Key>& keep);

    static const char* SchemaName();
};
