// The model's measurement export into a folder that fills up in the middle of
// a set, by hand and automatic: no file is left cut under its name, an older file of a name is kept,
// and the message names the files not written with the cause, the files
// written, and whether the running number was used.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "CIODataFile.h"
#include "ExportTestModel.h"
#include "common/tests/SmallFileSystem.h"

namespace {

constexpr qint64 BLOCK = 4096;

qint64 WholeBlocks(qint64 bytes)
{
    return (bytes + BLOCK - 1) / BLOCK * BLOCK;
}

} // namespace

class TestModelFilesFull : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void exportIntoAFillingFolder_data();
    void exportIntoAFillingFolder();

private:
    // CGATS text, one file per condition (M0, M1, M2); automatic export as
    // Proof0042 or by hand as run.txt into `folder`.
    FuncRetCode Export(bool automatic, const QString& folder);
    QStringList Files(const QString& folder) const;

    CExportTestModel m_fixture;
};

void TestModelFilesFull::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    SetTranslateError();
}

void TestModelFilesFull::cleanup()
{
    m_fixture.Stop();
}

FuncRetCode TestModelFilesFull::Export(bool automatic, const QString& folder)
{
    m_fixture.model->SetMeasureConditionSetting(AllOnSetting(0x7), MainWindow);
    tSetting setting = m_fixture.model->GetSetting();
    setting.AutoSave = true;
    setting.SavePath = folder;
    setting.FileNameKind = 1;
    setting.FileName = QStringLiteral("Proof");
    setting.FileNumber = 41;
    setting.OutputMethod = 0;
    setting.SaveFormat = MeasureFileFormatCgatsTxt;
    setting.MeasureConditionKind = 0;
    m_fixture.model->SetSetting(setting);
    m_fixture.shown.clear();
    // The date the automatic export takes, so that both write the same bytes.
    const QString date = m_fixture.model->GetSelectDesignationMeasure().Date;
    return automatic ? m_fixture.model->AutoSaveMeasureData()
                     : m_fixture.model->OutputFileMeasureData(folder + QStringLiteral("/run.txt"),
                                                              MeasureFileFormatCgatsTxt, date);
}

QStringList TestModelFilesFull::Files(const QString& folder) const
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeAll(QStringLiteral("filler"));
    return files;
}

void TestModelFilesFull::exportIntoAFillingFolder_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("roomForTheFirst");
    QTest::newRow("by hand, first file fits") << false << true;
    QTest::newRow("by hand, nothing fits") << false << false;
    QTest::newRow("automatic, first file fits") << true << true;
    QTest::newRow("automatic, nothing fits") << true << false;
}

void TestModelFilesFull::exportIntoAFillingFolder()
{
    QFETCH(bool, automatic);
    QFETCH(bool, roomForTheFirst);
    CSmallFileSystem disk(64);
    if (!disk.IsMounted()) {
        QSKIP(qPrintable(disk.Reason()));
    }
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));

    // The same export where there is room, for the sizes and bytes of its files.
    QTemporaryDir room;
    const QString roomy = room.path();
    QCOMPARE(Export(automatic, roomy), FuncRetCode(0));
    // A fresh model: the running number the roomy export used is free again.
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    const QString base = automatic ? QStringLiteral("Proof0042") : QStringLiteral("run");
    QStringList names;
    for (const char* condition : { "M0", "M1", "M2" }) {
        names << base + QLatin1Char('_') + QLatin1String(condition) + QStringLiteral(".txt");
    }
    QCOMPARE(Files(roomy), names);
    const QByteArray first = ReadAll(roomy + QLatin1Char('/') + names.at(0));
    QVERIFY(first.endsWith("END_DATA\n"));

    // Files of the names there before: by hand the second is replaced (the
    // user agreed), so its older content must survive the failure.
    const QString full = disk.Path();
    if (!automatic) {
        QFile older(full + QLatin1Char('/') + names.at(1));
        QVERIFY(older.open(QIODevice::WriteOnly));
        QCOMPARE(older.write("older\n"), qint64(6));
    }
    QVERIFY(disk.LeaveFree(roomForTheFirst ? WholeBlocks(first.size()) : 0));

    const FuncRetCode result = Export(automatic, full);
    QVERIFY(FuncFailed(result));

    // Whole or not there: the first file (when it had room) is the whole
    // file, nothing else but the older file has a name, no temporary is left.
    QStringList expected;
    if (roomForTheFirst) {
        expected << names.at(0);
    }
    if (!automatic) {
        expected << names.at(1);
    }
    QCOMPARE(Files(full), expected);
    if (roomForTheFirst) {
        const QByteArray written = ReadAll(full + QLatin1Char('/') + names.at(0));
        QCOMPARE(written.size(), first.size());
        QVERIFY(written.endsWith("END_DATA\n"));
    }
    if (!automatic) {
        QCOMPARE(ReadAll(full + QLatin1Char('/') + names.at(1)), QByteArray("older\n"));
    }

    // The message: the files not written with the cause, those written, and
    // for the automatic export whether the running number was used.
    QStringList failed;
    for (int i = roomForTheFirst ? 1 : 0; i < names.size(); ++i) {
        failed << full + QLatin1Char('/') + names.at(i) + QStringLiteral(": No space left on device");
    }
    const QString written = full + QLatin1Char('/') + names.at(0);
    int message = 0;
    QString text;
    if (automatic && roomForTheFirst) {
        message = MessageAutoExportPartlyWrittenNumberUsed;
        text = GetErrorData(message).message.arg(failed.join('\n'), written, QStringLiteral("0042"));
    } else if (automatic) {
        message = MessageAutoExportNotWrittenNumberFree;
        text = GetErrorData(message).message.arg(failed.join('\n'), QStringLiteral("0042"));
    } else if (roomForTheFirst) {
        message = MessageExportPartlyWritten;
        text = GetErrorData(message).message.arg(failed.join('\n'), written);
    } else {
        message = MessageFilesNotWritten;
        text = GetErrorData(message).message.arg(failed.join('\n'));
    }
    QCOMPARE(m_fixture.shown, QList<int> { message });
    QCOMPARE(m_fixture.model->ErrorMessageText(message), text);
    QCOMPARE(GetErrorData(message).icon, int(ErrorIconWarning));
    // A running number under which a file was written is used; one under
    // which nothing was written stays free for the next export.
    if (automatic) {
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture.model->GetSetting().FileNumber, roomForTheFirst ? 42 : 41, 10000);
    }
}

QTEST_GUILESS_MAIN(TestModelFilesFull)
#include "tst_modelfilesfull.moc"
