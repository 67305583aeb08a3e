// Charts of other tools whose patches do not lie on the page they describe:
// refused by the import, whatever the reader; the program's own chart XML
// keeps what the designer allows.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "CIODataFile.h"
#include "ChartImportFixtures.h"
#include "RecordHelpers.h"

class TestChartPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void offPage_data();
    void offPage();

private:
    QTemporaryDir m_dir;
};

void TestChartPage::initTestCase()
{
    // The own chart XML names the program.
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QVERIFY(m_dir.isValid());
}

// A chart of another tool whose patches do not lie on the page it describes
// is refused with its reader's code; a patch ending exactly at an edge lies
// on the page.  The program's own chart XML keeps what the designer allows:
// areas placed by its own limits, not the page's.
void TestChartPage::offPage_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("code");
    // iSis, A4: the grid at x = margin + 11 mm, 4 columns of 6 mm on a 7 mm
    // step (27 mm wide); y = margin + 20 mm header + 5 mm bar, the short last
    // row two 7.5 mm steps lower, 7 mm high (22 mm high).
    QTest::newRow("iSis, right edge") << "iSis" << QByteArray("leftMargin=\"10\"")
                                      << QByteArray("leftMargin=\"172\"") << 0;
    QTest::newRow("iSis, past the right edge") << "iSis" << QByteArray("leftMargin=\"10\"")
                                               << QByteArray("leftMargin=\"172.01\"") << 70006;
    QTest::newRow("iSis, bottom edge") << "iSis" << QByteArray("topMargin=\"12.5\"")
                                       << QByteArray("topMargin=\"250\"") << 0;
    QTest::newRow("iSis, short row past the bottom edge") << "iSis" << QByteArray("topMargin=\"12.5\"")
                                                          << QByteArray("topMargin=\"250.01\"") << 70006;
    QTest::newRow("iSis, left of the page") << "iSis" << QByteArray("leftMargin=\"10\"")
                                            << QByteArray("leftMargin=\"-11.01\"") << 70006;
    QTest::newRow("iSis, rows below a short page") << "iSis" << QByteArray("Height=\"297\"")
                                                   << QByteArray("Height=\"50\"") << 70006;
    // CxF, A4: 2 x 2 patches of 8 x 6.5 mm from (12 mm, 15 mm).
    QTest::newRow("CxF, bottom edge") << "CxF" << QByteArray("PrintMarginTop=\"15\"")
                                      << QByteArray("PrintMarginTop=\"284\"") << 0;
    QTest::newRow("CxF, past the bottom edge") << "CxF" << QByteArray("PrintMarginTop=\"15\"")
                                               << QByteArray("PrintMarginTop=\"284.01\"") << 70013;
    QTest::newRow("CxF, past the right edge") << "CxF" << QByteArray("PageWidth=\"210\"")
                                              << QByteArray("PageWidth=\"27\"") << 70013;
    // Own chart XML, A4: ten 6 mm columns from 200 mm reach 60 mm past the page.
    QTest::newRow("own chart XML, past the right edge") << "own" << QByteArray("LeftTopX=\"500\"")
                                                        << QByteArray("LeftTopX=\"20000\"") << 0;
}

void TestChartPage::offPage()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    QByteArray bytes = format == QLatin1String("iSis") ? ISisXml()
        : format == QLatin1String("CxF")               ? CxfXml(8, false)
                                                       : OwnChartXml(1, 4, 0);
    QVERIFY(bytes.contains(from));
    bytes.replace(from, to);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const FuncRetCode result = CIODataFile(nullptr).InputChartDefinition(
        read, kind, patchCount, WriteTestFile(m_dir, QStringLiteral("page.xml"), bytes), 0);
    const bool onPage = IsChartDefinitionOnPage(read);
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
    if (format == QLatin1String("own")) {
        QCOMPARE(kind, InputFileFormatOwnXml);
        QVERIFY(!onPage);
    } else if (code == 0) {
        QVERIFY(onPage);
    }
}

QTEST_GUILESS_MAIN(TestChartPage)
#include "tst_chartpage.moc"
