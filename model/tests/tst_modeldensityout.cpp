// The model's side of density data out: the save setting packed from slot
// 0 whatever holes the caller leaves, a registered printer stored at once,
// and no sixth printer.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "CModel.h"
#include "Paths.h"

Q_DECLARE_METATYPE(QList<int>)

class TestModelDensityOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void packed_data();
    void packed();
    void printerStoredAtOnce();
    void noSixthPrinter();

private:
    // The models are given this list's address; as a member it outlives each model built in the
    // cases.
    QStringList m_arguments { QStringLiteral("Mervik") };
};

void TestModelDensityOut::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
}

// Runs after every data row and deletes what the models stored, so each row and case starts
// without saved folders or printers.
void TestModelDensityOut::cleanup()
{
    QDir(GetHomeDirectory()).removeRecursively();
}

void TestModelDensityOut::packed_data()
{
    // Each list names the slots to fill; the others stay empty. The position in the list is the
    // slot where the entry should be found after saving.
    QTest::addColumn<QList<int>>("folderSlots");
    QTest::addColumn<QList<int>>("printerSlots");
    QTest::newRow("folders in slots 1 and 3") << QList<int>({ 1, 3 }) << QList<int>();
    QTest::newRow("printers in slots 2 and 4") << QList<int>() << QList<int>({ 2, 4 });
    QTest::newRow("all slots") << QList<int>({ 0, 1, 2, 3, 4 }) << QList<int>({ 0, 1, 2, 3, 4 });
    QTest::newRow("last slots only") << QList<int>({ 4 }) << QList<int>({ 4 });
    QTest::newRow("nothing") << QList<int>() << QList<int>();
}

void TestModelDensityOut::packed()
{
    QFETCH(QList<int>, folderSlots);
    QFETCH(QList<int>, printerSlots);
    tAdjustDensitySaveSetting setting;
    for (int slot : folderSlots)
        setting.Folders[slot] = QStringLiteral("/data/out%1").arg(slot);
    for (int slot : printerSlots)
        setting.Printers[slot] = { QStringLiteral("P%1").arg(slot), QString(), QStringLiteral("10.0.0.%1").arg(slot + 1),
                                   QStringLiteral("80") };
    // What the windows hand over: counts of 0, as the dialog writes them.
    setting.FolderCount = 0;
    setting.PrinterCount = 0;
    setting.PrintID = QStringLiteral("A12");
    {
        // The first model lives in a scope of its own and is destroyed before the second one reads
        // the settings, as between two runs of the program.
        CModel model(nullptr, &m_arguments);
        QCOMPARE(model.Initialize(), FuncRetCode(0));
        QCOMPARE(model.SetAdjustDensitySaveSetting(setting), FuncRetCode(0));
    }
    // Read back at the next start.
    CModel model(nullptr, &m_arguments);
    QCOMPARE(model.Initialize(), FuncRetCode(0));
    const tAdjustDensitySaveSetting& stored = model.GetAdjustDensitySaveSetting();
    // With folders in slots 1 and 3 and a given count of 0, FolderCount becomes 2, since the
    // filled slots are what counts. Folders[0] is then "/data/out1" and Folders[1] "/data/out3".
    QCOMPARE(stored.FolderCount, folderSlots.size());
    QCOMPARE(stored.PrinterCount, printerSlots.size());
    // Goes over all slots, not just the filled ones, so an entry left behind in its old slot would
    // be noticed.
    for (int i = 0; i < ADJUST_DENSITY_FOLDER_MAX; ++i)
        QCOMPARE(stored.Folders[i], i < folderSlots.size() ? QStringLiteral("/data/out%1").arg(folderSlots[i]) : QString());
    for (int i = 0; i < ADJUST_DENSITY_PRINTER_MAX; ++i)
        QCOMPARE(stored.Printers[i].PrinterName,
                 i < printerSlots.size() ? QStringLiteral("P%1").arg(printerSlots[i]) : QString());
    QCOMPARE(stored.PrintID, QStringLiteral("A12"));
}

void TestModelDensityOut::printerStoredAtOnce()
{
    const QString path = GetHomeDirectory() + QStringLiteral("/Setting.bin");
    QByteArray written;
    {
        CModel model(nullptr, &m_arguments);
        QCOMPARE(model.Initialize(), FuncRetCode(0));
        tPrinterSetting printer { QStringLiteral("Press"), QString(), QStringLiteral("10.0.0.9"), QStringLiteral("30091") };
        QCOMPARE(model.AddPrinterSetting(printer), FuncRetCode(0));
        // Read while the first model is still alive, so anything it might write on destruction is
        // not part of these bytes.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        written = file.readAll();
    }
    // The program ended without closing its model: only what was on disk then counts.
    QFile file(path);
    // WriteOnly truncates the file, so the saved bytes replace whatever the model left when it
    // ended.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(written), qint64(written.size()));
    // Closing flushes the bytes to disk before the next model reads them.
    file.close();
    CModel next(nullptr, &m_arguments);
    QCOMPARE(next.Initialize(), FuncRetCode(0));
    tPrinterSetting found;
    QVERIFY(next.SearchPrinterSetting(found, QStringLiteral("10.0.0.9")));
    QCOMPARE(found.PrinterName, QStringLiteral("Press"));
    QCOMPARE(found.Port, QStringLiteral("30091"));
}

void TestModelDensityOut::noSixthPrinter()
{
    CModel model(nullptr, &m_arguments);
    QCOMPARE(model.Initialize(), FuncRetCode(0));
    for (int i = 0; i < ADJUST_DENSITY_PRINTER_MAX; ++i) {
        // Asked before each addition: the limit must not be reported while a slot is still free.
        QVERIFY(!model.IsPrinterSettingCountMaX());
        tPrinterSetting printer { QStringLiteral("P%1").arg(i), QString(), QStringLiteral("10.0.0.%1").arg(i + 1),
                                  QStringLiteral("80") };
        QCOMPARE(model.AddPrinterSetting(printer), FuncRetCode(0));
    }
    QVERIFY(model.IsPrinterSettingCountMaX());
    // The address differs from those added in the loop, so finding it later could only mean that
    // this printer was stored.
    tPrinterSetting sixth { QStringLiteral("P6"), QString(), QStringLiteral("10.0.0.6"), QStringLiteral("80") };
    // The return code is left unchecked on purpose of the state below: the count stays at the
    // maximum and the search for the new address fails.
    model.AddPrinterSetting(sixth);
    QCOMPARE(model.GetAdjustDensitySaveSetting().PrinterCount, ADJUST_DENSITY_PRINTER_MAX);
    tPrinterSetting found;
    QVERIFY(!model.SearchPrinterSetting(found, QStringLiteral("10.0.0.6")));
}

QTEST_MAIN(TestModelDensityOut)
#include "tst_modeldensityout.moc"
