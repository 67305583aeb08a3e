// A start and a close of the model without a reachable keyring: the
// settings are saved without a failure, and a printer password that could
// not be kept is reported once, apart from any save.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "CModel.h"
#include "MessageTables.h"
#include "Paths.h"

class TestModelKeyring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void startAndCloseWithoutKeyring_data();
    void startAndCloseWithoutKeyring();

private:
    QStringList m_arguments { QStringLiteral("Mervik") };
};

void TestModelKeyring::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    SetTranslateError();
    // A session bus that does not exist: no Secret Service can be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mervik-test-bus");
}

void TestModelKeyring::cleanup()
{
    QDir(GetHomeDirectory()).removeRecursively();
}

void TestModelKeyring::startAndCloseWithoutKeyring_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("printer"); // a printer with a password is registered
    QTest::newRow("nothing registered") << 0 << false;
    QTest::newRow("output folders only") << 2 << false;
    QTest::newRow("a printer with its password") << 1 << true;
}

void TestModelKeyring::startAndCloseWithoutKeyring()
{
    QFETCH(int, folders);
    QFETCH(bool, printer);
    CModel model(nullptr, &m_arguments);
    QList<int> shown;
    connect(&model, &CModel::ErrorMessage, this, [&](int code) {
        shown << code;
        model.ErrorMessagePushOK();
    });
    QCOMPARE(model.Initialize(), FuncRetCode(0));

    tAdjustDensitySaveSetting setting = model.GetAdjustDensitySaveSetting();
    setting.FolderCount = folders;
    for (int i = 0; i < folders; ++i)
        setting.Folders[i] = QStringLiteral("/out/%1").arg(i);
    if (printer) {
        setting.PrinterCount = 1;
        setting.Printers[0] = {QStringLiteral("Press"), QStringLiteral("secret"), QStringLiteral("10.0.0.9"),
                               QStringLiteral("80")};
    }
    QCOMPARE(model.SetAdjustDensitySaveSetting(setting), FuncRetCode(0));
    // The password is held for this run.
    if (printer)
        QCOMPARE(model.GetAdjustDensitySaveSetting().Printers[0].Password, QStringLiteral("secret"));

    const QString file = GetHomeDirectory() + QStringLiteral("/") + GetFileName(QStringLiteral("Setting"));
    QFile::remove(file);
    QCOMPARE(model.Finalize(), FuncRetCode(0));
    QVERIFY(QFile::exists(file));
    QVERIFY(shown.isEmpty());
    // Told once, and only when a password was at stake.
    QCOMPARE(model.TakePrinterPasswordReport(), printer);
    QVERIFY(!model.TakePrinterPasswordReport());
}

QTEST_MAIN(TestModelKeyring)
#include "tst_modelkeyring.moc"
