/*
 * Points the session bus at a socket path that does not exist and checks that the keychain calls
 * return the unavailable code.
 */
#include "CKeychain.h"

#include <QtTest>

// Without a reachable Secret Service every call reports the keyring as
// unavailable instead of failing silently or hanging.
class TestKeychainUnavailable : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before the test functions, so the address is in place before libsecret
    // first connects to the bus.
    void initTestCase()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mervik-test-bus");
    }

    void everyCallReportsUnavailable()
    {
        const CKeychain::Key key{QStringLiteral("Press"), QStringLiteral("10.0.0.1"), QStringLiteral("80")};
        QCOMPARE(CKeychain::StorePassword(key, QStringLiteral("pw")), CKeychain::KeychainUnavailable);
        // The preset text must survive, since a failed lookup does not write its output.
        QString password = QStringLiteral("unchanged");
        QCOMPARE(CKeychain::LookupPassword(key, password), CKeychain::KeychainUnavailable);
        QCOMPARE(password, QStringLiteral("unchanged"));
        QCOMPARE(CKeychain::RemovePassword(key), CKeychain::KeychainUnavailable);
        QList<CKeychain::Key> keys;
        QCOMPARE(CKeychain::ListKeys(keys), CKeychain::KeychainUnavailable);
        // The failure comes from the listing step, before any removal is tried.
        QCOMPARE(CKeychain::RemoveAllExcept({}), CKeychain::KeychainUnavailable);
    }
};

QTEST_GUILESS_MAIN(TestKeychainUnavailable)
#include "tst_keychain_unavailable.moc"
