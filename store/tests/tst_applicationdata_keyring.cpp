/*
 * Checks that printer passwords handed to the application store land in the keyring and stay out
 * of the setting file. Before each test the test home and the keyring are emptied; the test then
 * drives a started store through its setters and looks at both ends, the raw file bytes on one
 * side and CKeychain lookups on the other. A keyring entry is found by name, address and a third
 * text such as 80 together, so changing one of them means another entry.
 */
#include "CApplicationData.h"
#include "CKeychain.h"
#include "Paths.h"
#include "SettingFileBuilder.h"

#include <QtTest>

#include <memory>

// Printer passwords against a real gnome-keyring on a private session bus.
namespace {

// The sharp s exists in Latin-1 and the last two characters do not, so UTF-8, UTF-16 and Latin-1
// each give different bytes for ContainsPassword to look for.
const QString PASSWORD = QStringLiteral("Pa\u00dfw0rd-\u65e5\u672c");

std::unique_ptr<CApplicationData> Start()
{
    auto store = std::make_unique<CApplicationData>();
    if (store->Initialize() != 0)
        return nullptr;
    return store;
}

// The password in every encoding it could take in the file.
bool ContainsPassword(const QByteArray& bytes, const QString& password)
{
    QByteArray utf16be, utf16le;
    for (QChar c : password) {
        // Splits each UTF-16 code unit by hand: U+00DF adds 00 DF to the big-endian form and DF 00
        // to the little-endian one.
        utf16be.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xff));
        utf16le.append(static_cast<char>(c.unicode() & 0xff)).append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes.contains(utf16be) || bytes.contains(utf16le) || bytes.contains(password.toUtf8())
        || bytes.contains(password.toLatin1()) || bytes.contains(password.toLocal8Bit());
}

tPrinterSetting Printer(const QString& name, const QString& address, const QString& password)
{
    // The setting takes the password before the address, unlike the parameters here; 80 comes back
    // as the third part of the keyring key.
    return {name, password, address, QStringLiteral("80")};
}

} // namespace

class TestApplicationDataKeyring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitStoreTestApplication(); }
    void init()
    {
        ClearStoreTestHome();
        // An empty keep list drops every entry; unregisteredPrintersLeaveTheKeyring compares the
        // whole key list, so a leftover would fail it.
        CKeychain::RemoveAllExcept({});
    }

    void passwordGoesToKeyringNotFile()
    {
        auto store = Start();
        QVERIFY(store);
        tAdjustDensitySaveSetting a = store->GetAdjustDensitySaveSetting();
        a.PrinterCount = 2;
        a.Printers[0] = Printer(QStringLiteral("Press A"), QStringLiteral("192.168.0.10"), PASSWORD);
        a.Printers[1] = Printer(QStringLiteral("Press B"), QStringLiteral("192.168.0.11"), QString());
        QCOMPARE(store->SetAdjustDensitySaveSetting(a), 0);
        QCOMPARE(store->GetAdjustDensitySaveSetting().Printers[0].Password, PASSWORD);

        const QByteArray bytes = ReadStoreTestFile(store->GetSettingFilePath());
        QVERIFY(!ContainsPassword(bytes, PASSWORD));
        QString stored;
        QCOMPARE(CKeychain::LookupPassword({QStringLiteral("Press A"), QStringLiteral("192.168.0.10"), QStringLiteral("80")},
                                           stored),
                 CKeychain::KeychainOk);
        QCOMPARE(stored, PASSWORD);
        // Gone before the second start, so the password found below has to come from what was
        // saved.
        store.reset();

        // A restart finds it again by address.
        auto restarted = Start();
        QCOMPARE(restarted->GetCredentialStatus(), 0);
        tPrinterSetting found;
        QVERIFY(restarted->SearchPrinterSetting(found, QStringLiteral("192.168.0.10")));
        QCOMPARE(found.Password, PASSWORD);
        QVERIFY(restarted->SearchPrinterSetting(found, QStringLiteral("192.168.0.11")));
        // found still held the first printer's password, so an empty value also shows that the
        // search overwrites it.
        QVERIFY(found.Password.isEmpty());
    }

    void clearPasswordOfOlderFileMovesToKeyring()
    {
        SettingFile fixture;
        fixture.Printers[0].Password = PASSWORD;
        // Only lends its file path; it is not initialized, so the old file is in place before a
        // store starts.
        CApplicationData probe;
        QDir().mkpath(GetHomeDirectory());
        QVERIFY(WriteStoreTestFile(probe.GetSettingFilePath(), fixture.Build(9)));

        auto store = Start();
        QCOMPARE(store->GetAdjustDensitySaveSetting().Printers[0].Password, PASSWORD);
        QCOMPARE(store->GetCredentialStatus(), 0);
        // Rewritten at once, without the password and in the current version.
        const QByteArray bytes = ReadStoreTestFile(store->GetSettingFilePath());
        QCOMPARE(bytes.at(0), '\x0a');
        QVERIFY(!ContainsPassword(bytes, PASSWORD));
        QString stored;
        // Name, address and 8080 are the fixture's own defaults, as the test sets just the
        // password.
        QCOMPARE(CKeychain::LookupPassword({QStringLiteral("Press"), QStringLiteral("192.168.1.20"), QStringLiteral("8080")},
                                           stored),
                 CKeychain::KeychainOk);
        QCOMPARE(stored, PASSWORD);
    }

    void unregisteredPrintersLeaveTheKeyring()
    {
        auto store = Start();
        tAdjustDensitySaveSetting a = store->GetAdjustDensitySaveSetting();
        a.PrinterCount = 2;
        a.Printers[0] = Printer(QStringLiteral("Old"), QStringLiteral("10.0.0.1"), QStringLiteral("one"));
        a.Printers[1] = Printer(QStringLiteral("Kept"), QStringLiteral("10.0.0.2"), QStringLiteral("two"));
        QCOMPARE(store->SetAdjustDensitySaveSetting(a), 0);
        // The first printer is deleted, the second moves up and is readdressed.
        a.Printers[0] = a.Printers[1];
        a.Printers[0].IPAddress = QStringLiteral("10.0.0.3");
        a.Printers[1] = tPrinterSetting();
        a.PrinterCount = 1;
        QCOMPARE(store->SetAdjustDensitySaveSetting(a), 0);
        QList<CKeychain::Key> keys;
        QCOMPARE(CKeychain::ListKeys(keys), CKeychain::KeychainOk);
        QCOMPARE(keys, (QList<CKeychain::Key>{{QStringLiteral("Kept"), QStringLiteral("10.0.0.3"), QStringLiteral("80")}}));

        // A password the user clears is removed as well.
        a.Printers[0].Password.clear();
        QCOMPARE(store->SetAdjustDensitySaveSetting(a), 0);
        QString stored;
        QCOMPARE(CKeychain::LookupPassword(keys[0], stored), CKeychain::KeychainNotFound);
    }
};

QTEST_GUILESS_MAIN(TestApplicationDataKeyring)
#include "tst_applicationdata_keyring.moc"
