// A start and a close of the model without a reachable keyring: the
// settings are saved without a failure, and a printer password that could
// not be kept is reported once, apart from any save.
#include <QFile>
#include <QtTest>

#include "CModel.h"
#include "NoKeyringRig.h"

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
    StartWithoutKeyring();
}

void TestModelKeyring::cleanup()
{
    RemoveStore();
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

    QCOMPARE(RegisterOutputs(model, folders, printer), FuncRetCode(0));
    // The password is held for this run.
    if (printer)
        QCOMPARE(model.GetAdjustDensitySaveSetting().Printers[0].Password, QStringLiteral("secret"));

    const QString file = SettingFilePath();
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
