/*
 * Checks storing, replacing, looking up, listing and removing passwords against a live keyring.
 * The test functions share that keyring and run in declaration order, so entries left by one are
 * still there for the next; the last one removes what remains and ends with an empty list.
 */
#include "CKeychain.h"

#include <QtTest>

// Runs against a real gnome-keyring on a private session bus.
class TestKeychain : public QObject
{
    Q_OBJECT

    const CKeychain::Key first{QStringLiteral("Press A"), QStringLiteral("192.168.0.10"), QStringLiteral("80")};
    const CKeychain::Key second{QStringLiteral("Press B"), QStringLiteral("192.168.0.11"), QStringLiteral("8080")};

private slots:
    void storeLookupReplace()
    {
        // The accented letter takes two bytes in UTF-8, so this also checks the conversion in both
        // directions.
        QCOMPARE(CKeychain::StorePassword(first, QStringLiteral("s3cr\u00e9t")), CKeychain::KeychainOk);
        QString password;
        QCOMPARE(CKeychain::LookupPassword(first, password), CKeychain::KeychainOk);
        QCOMPARE(password, QStringLiteral("s3cr\u00e9t"));

        QCOMPARE(CKeychain::StorePassword(first, QStringLiteral("other")), CKeychain::KeychainOk);
        QCOMPARE(CKeychain::LookupPassword(first, password), CKeychain::KeychainOk);
        QCOMPARE(password, QStringLiteral("other"));
        QList<CKeychain::Key> keys;
        QCOMPARE(CKeychain::ListKeys(keys), CKeychain::KeychainOk);
        // Counts this key alone, so unrelated entries in the keyring would not disturb the check.
        QCOMPARE(keys.count(first), 1); // replaced, not added
    }

    // Every attribute belongs to the key: the same address on another port is
    // another printer.
    void keyIsNameAddressPort()
    {
        QCOMPARE(CKeychain::StorePassword(first, QStringLiteral("one")), CKeychain::KeychainOk);
        // Differs from the stored key in the port alone, 81 instead of 80.
        CKeychain::Key otherPort = first;
        otherPort.Port = QStringLiteral("81");
        // A preset value shows that a lookup without a match leaves the output argument alone.
        QString password = QStringLiteral("unchanged");
        QCOMPARE(CKeychain::LookupPassword(otherPort, password), CKeychain::KeychainNotFound);
        QCOMPARE(password, QStringLiteral("unchanged"));
    }

    void removeAllExcept()
    {
        QCOMPARE(CKeychain::StorePassword(first, QStringLiteral("one")), CKeychain::KeychainOk);
        QCOMPARE(CKeychain::StorePassword(second, QStringLiteral("two")), CKeychain::KeychainOk);
        QCOMPARE(CKeychain::RemoveAllExcept({second}), CKeychain::KeychainOk);
        QList<CKeychain::Key> keys;
        QCOMPARE(CKeychain::ListKeys(keys), CKeychain::KeychainOk);
        // Compares the whole list, so leftovers of earlier tests must be gone as well. With
        // `first` and `second` stored and only `second` kept, exactly one key remains.
        QCOMPARE(keys, QList<CKeychain::Key>{second});
        QString password;
        QCOMPARE(CKeychain::LookupPassword(first, password), CKeychain::KeychainNotFound);
        QCOMPARE(CKeychain::RemovePassword(second), CKeychain::KeychainOk);
        QCOMPARE(CKeychain::RemovePassword(second), CKeychain::KeychainOk); // absent: no failure
        QCOMPARE(CKeychain::ListKeys(keys), CKeychain::KeychainOk);
        QVERIFY(keys.isEmpty());
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
