// Chart import and the own chart XML: round trips, the format's checks and
// codes, CSV layouts, CGATS files of other tools laid out by their sample
// locations, the layout builders, and a seeded mutation run over all readers.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>

#include "CIODataFile.h"
#include "ChartImportFixtures.h"
#include "Cxf3Schema.h"

// Runs the chart readers and writers of CIODataFile on small generated files and compares the
// charts, kinds, patch counts and return codes that come back. Most tests take a valid file from a
// fixture or from the own XML writer, replace one piece of its bytes, write it to a shared
// temporary directory and import it through InputChartDefinition with a filter number. The layout
// builders are also called directly, without a file. Table rows hold the exact expected code or a
// text description of the layout. The seeded mutation run asks only that a reader which reports
// success delivers a consistent chart.
Q_DECLARE_METATYPE(QList<tCgatsPatch>)

namespace {

using Patch = tChartDefinitionData::PatchColor;

// The patches of a sheet in area, row, column order.
QVector<Patch> SortedPatches(const tChartDefinitionData& sheet)
{
    // Sorts a copy, so the sheet keeps its stored order. The tuple compares the area first, then
    // the row, then the column: cell (0, 2, 1) comes before (1, 0, 0).
    QVector<Patch> patches(sheet.PatchColors, sheet.PatchColors + sheet.PatchCount);
    std::sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) {
        return std::make_tuple(a.Area, a.Row, a.Column) < std::make_tuple(b.Area, b.Row, b.Column);
    });
    return patches;
}

// Every field of two charts, but the aperture index and the patch order.
bool SameChart(const tChartDefinitionDataSheets& a, const tChartDefinitionDataSheets& b, QString& difference)
{
    // Stores what differs and gives false, so each check below can report and return in one
    // statement.
    auto differ = [&difference](const QString& what) {
        difference = what;
        return false;
    };
    // The counts are compared before anything is indexed: once SheetCount agrees, the loop below
    // may walk the sheets of both charts with the count of the first.
    if (a.Kind != b.Kind || a.SheetCount != b.SheetCount || a.ChartPatchCount != b.ChartPatchCount
        || a.UUID != b.UUID || a.ChartName != b.ChartName || a.CreateTime != b.CreateTime || a.UNIT != b.UNIT
        || a.Barcode != b.Barcode || a.Recog != b.Recog) {
        return differ(QStringLiteral("chart header"));
    }
    for (unsigned s = 0; s < a.SheetCount; ++s) {
        const tChartDefinitionData& x = a.Sheets[s];
        const tChartDefinitionData& y = b.Sheets[s];
        // PatchCount, AreaCount and ClipAreaCount must agree here, because the loops over areas,
        // clips and patches take their bounds from x and use them for y as well.
        if (x.Width != y.Width || x.Height != y.Height || x.PatchCount != y.PatchCount || x.AreaCount != y.AreaCount
            || x.Clip != y.Clip || x.ClipAreaCount != y.ClipAreaCount || x.ImageWidth != y.ImageWidth
            || x.ImageHeight != y.ImageHeight || x.BitPerPixel != y.BitPerPixel || x.ImageDPI != y.ImageDPI
            || std::memcmp(&x.BarcodeCoordinate, &y.BarcodeCoordinate, sizeof x.BarcodeCoordinate) != 0) {
            return differ(QStringLiteral("sheet %1 header").arg(s));
        }
        for (unsigned i = 0; i < x.AreaCount; ++i) {
            if (std::memcmp(&x.AreaLayout[i], &y.AreaLayout[i], sizeof x.AreaLayout[i]) != 0
                || std::memcmp(&x.AreaCoordinate[i], &y.AreaCoordinate[i], sizeof x.AreaCoordinate[i]) != 0) {
                return differ(QStringLiteral("sheet %1 area %2").arg(s).arg(i));
            }
        }
        for (unsigned i = 0; i < x.ClipAreaCount; ++i) {
            if (std::memcmp(&x.ClipArea[i], &y.ClipArea[i], sizeof x.ClipArea[i]) != 0) {
                return differ(QStringLiteral("sheet %1 clip %2").arg(s).arg(i));
            }
        }
        // The sizes are compared first, so the memcmp stays within both images. A size of 0 skips
        // it, as a sheet without an image has no data to look at.
        const std::size_t bytes = ChartImageByteCount(x);
        if (bytes != ChartImageByteCount(y) || (bytes && std::memcmp(x.ImageData, y.ImageData, bytes) != 0)) {
            return differ(QStringLiteral("sheet %1 image").arg(s));
        }
        // Both sheets are brought into cell order first, so a chart stored in another order than
        // it is read back in still counts as the same.
        const QVector<Patch> p = SortedPatches(x);
        const QVector<Patch> q = SortedPatches(y);
        // The size of p bounds q too, as the patch counts were found equal above. The patches are
        // compared byte by byte, so the ID, the cell and the colour values must agree exactly,
        // floats to the last bit.
        for (int i = 0; i < p.size(); ++i) {
            if (std::memcmp(&p[i], &q[i], sizeof(Patch)) != 0) {
                return differ(QStringLiteral("sheet %1 patch %2").arg(s).arg(i));
            }
        }
    }
    return true;
}

} // namespace

// QtTest calls the private slots by name. A slot ending in _data fills the table of the slot it is
// named after, which then runs once for each row, with QFETCH reading that row's columns. QCOMPARE
// and QVERIFY return from the slot when they fail, so many tests keep their results in locals and
// free the chart before the first check. The tests share the temporary directory and the reader
// object, but take no data from each other.
class TestChartImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void xmlRoundTrip_data();
    void xmlRoundTrip();
    void xmlValuesWritten_data();
    void xmlValuesWritten();
    void xmlMalformed_data();
    void xmlMalformed();
    void xmlOldVersionIgnoresBarcode();
    void xmlInchSnapping_data();
    void xmlInchSnapping();
    void csv_data();
    void csv();
    void csvLayout_data();
    void csvLayout();
    void cgatsLayout_data();
    void cgatsLayout();
    void currentColumn_data();
    void currentColumn();
    void stripSheets_data();
    void stripSheets();
    void cgatsOtherTools_data();
    void cgatsOtherTools();
    void cgatsWithoutLocations_data();
    void cgatsWithoutLocations();
    void cgatsReimport_data();
    void cgatsReimport();
    void unknownFilterReadsNothing();
    void importLimits_data();
    void importLimits();
    void mutationsNeverCrash();
    void iSisChart_data();
    void iSisChart();
    void iSisMalformed_data();
    void iSisMalformed();
    void targetDescription_data();
    void targetDescription();
    void targetDescriptionMalformed_data();
    void targetDescriptionMalformed();
    void targetDescriptionQuotedLocation();
    void i1ProfilerCxf_data();
    void i1ProfilerCxf();
    void i1ProfilerCxfMalformed_data();
    void i1ProfilerCxfMalformed();
    void i1ProfilerCgats_data();
    void i1ProfilerCgats();
    void targetDescriptionReimport_data();
    void targetDescriptionReimport();
    void sharedCellRefused_data();
    void sharedCellRefused();

private:
    QString Write(const QString& name, const QByteArray& bytes);
    QByteArray WrittenXml();
    // Imports XML bytes through the dispatch and describes the chart read.
    FuncRetCode ImportXml(const QByteArray& bytes, QString& summary, int& patchCount);

    // Takes the files the tests write and removes them when the test object goes. Names such as
    // bad.xml are used again for every row of a table, so a file's content holds only until the
    // next row writes it.
    QTemporaryDir m_dir;
    // Serves every test that imports through a member call; the static layout functions are called
    // on the class instead.
    CIODataFile m_files { nullptr };
};

void TestChartImport::initTestCase()
{
    // The own chart XML carries Application="Mervik", and the row "other application" of
    // xmlMalformed searches for exactly that text, so the name is set before a file is written.
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    // When this check fails QtTest runs no test function at all, which is right here, as almost
    // every test needs the directory.
    QVERIFY(m_dir.isValid());
}

QString TestChartImport::Write(const QString& name, const QByteArray& bytes)
{
    return WriteTestFile(m_dir, name, bytes);
}

// A small valid own chart XML: one sheet, one 2 x 2 CMYK area.
QByteArray TestChartImport::WrittenXml()
{
    // Seed 7, colour space 2, one sheet. The malformed rows depend on the result: they look for
    // texts such as SheetCount="1", AreaCount="1" and ColorFormat="CMYK".
    tChartDefinitionDataSheets chart = MakeSeededChart(7, 2, 1);
    const QString path = m_dir.filePath(QStringLiteral("base.xml"));
    m_files.OutputChartDefinitionXml(path, chart);
    FreeChart(chart);
    QFile file(path);
    // A file that can't be opened gives empty bytes. Callers that look for a text in them, such as
    // xmlMalformed, then fail at that check and not with a misleading import code.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestChartImport::xmlRoundTrip_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<unsigned>("sheets");
    QTest::addColumn<quint32>("seed");
    // The sheet count varies with the colour space: 1 % 3 + 2 gives 3 sheets, 2 gives 4, 3 gives
    // 2, and the same again for 4 to 6. One sheet does not come up in the loop, so it has a row of
    // its own.
    for (int colorSpace = 1; colorSpace <= 6; ++colorSpace) {
        QTest::addRow("colour space %d", colorSpace) << colorSpace << unsigned(colorSpace % 3 + 2) << quint32(colorSpace);
    }
    QTest::newRow("one sheet") << 2 << 1u << quint32(40);
}

void TestChartImport::xmlRoundTrip()
{
    QFETCH(int, colorSpace);
    QFETCH(unsigned, sheets);
    QFETCH(quint32, seed);
    tChartDefinitionDataSheets chart = MakeSeededChart(seed, colorSpace, sheets);
    // Stored out of order: the file is written by position.
    std::reverse(chart.Sheets[0].PatchColors, chart.Sheets[0].PatchColors + chart.Sheets[0].PatchCount);
    // The reader is expected to give 1 whatever the written chart held, so 3 is set here to tell a
    // reset value from one that was carried through the file.
    chart.MeasurementDiameter = 3;
    const QString path = m_dir.filePath(QStringLiteral("round.xml"));
    QCOMPARE(m_files.OutputChartDefinitionXml(path, chart), FuncRetCode(0));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The text is pinned at both ends: the XML declaration on a line of its own, directly followed
    // by the root, and a line break after the last tag.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data "));
    QVERIFY(bytes.endsWith(">\n"));

    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    // Filter 0 stands for the XML formats; the reader finds out by content which of them it has
    // and reports it in kind.
    QCOMPARE(m_files.InputChartDefinition(read, kind, patchCount, path, 0), FuncRetCode(0));
    QCOMPARE(kind, InputFileFormatOwnXml);
    QCOMPARE(read.MeasurementDiameter, 1);
    // The expected chart takes over the value the reader sets, so the two describe the same chart
    // from here on.
    chart.MeasurementDiameter = 1;
    QString difference;
    // The comparison is made and kept before both charts are freed, as a failing QVERIFY2 would
    // leave the function with the charts still allocated. The text in difference outlives them.
    const bool same = SameChart(chart, read, difference);
    FreeChart(chart);
    FreeChart(read);
    QVERIFY2(same, qPrintable(difference));

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // This extra check that the file is well formed for another parser too is left out on a
    // machine without xmllint. An exit code of 0 means that it parsed.
    if (!xmllint.isEmpty()) {
        QCOMPARE(QProcess::execute(xmllint, { QStringLiteral("--noout"), path }), 0);
    }
}

void TestChartImport::xmlValuesWritten_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("written");
    // Values are written as whole hundredths: 50.5 becomes 5050 and 255 becomes 25500. 0.004 would
    // be 0.4 hundredths and goes to 0, while 12.345 gives 1234.5 and is rounded up to 1235.
    QTest::newRow("half a percent") << 2 << 50.5f << "5050";
    QTest::newRow("below a hundredth") << 2 << 0.004f << "0";
    QTest::newRow("rgb maximum") << 1 << 255.0f << "25500";
    QTest::newRow("half rounds up") << 2 << 12.345f << "1235";
}

void TestChartImport::xmlValuesWritten()
{
    QFETCH(int, colorSpace);
    QFETCH(float, value);
    QFETCH(QString, written);
    tChartDefinitionDataSheets chart = MakeSeededChart(3, colorSpace, 1);
    // Index 1 in memory is the attribute ColorValue2, as the attributes count the channels from 1.
    // The value is put into the first patch because the first Patch element is looked up below.
    chart.Sheets[0].PatchColors[0].ColorValue[1] = value;
    const QString path = m_dir.filePath(QStringLiteral("values.xml"));
    QCOMPARE(m_files.OutputChartDefinitionXml(path, chart), FuncRetCode(0));
    FreeChart(chart);
    CXmlTree document;
    QCOMPARE(m_files.InputXml(path, document), FuncRetCode(0));
    // Goes down the element path of the format, Data, Chart, Sheet, Area, Patch, to the first
    // patch of the file. A missing element would give an empty attribute, which matches no row.
    const CXmlElement patch = document.documentElement()
                                  .firstChildElement(QStringLiteral("Chart"))
                                  .firstChildElement(QStringLiteral("Sheet"))
                                  .firstChildElement(QStringLiteral("Area"))
                                  .firstChildElement(QStringLiteral("Patch"));
    QCOMPARE(patch.attribute(QStringLiteral("ColorValue2")), written);
}

void TestChartImport::xmlMalformed_data()
{
    // Each row replaces every occurrence of one text in a valid file. The expected codes fall into
    // groups: 70002 for XML that is refused as such, 70004 for a file that is not an own chart,
    // 70011 for most texts that are no number, and 70005 for content that contradicts the format.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("code");
    QTest::newRow("version of one part") << QByteArray("Version=\"05.00\"") << QByteArray("Version=\"05\"") << 70005;
    QTest::newRow("version no number") << QByteArray("Version=\"05.00\"") << QByteArray("Version=\"x.00\"") << 70011;
    QTest::newRow("kind missing") << QByteArray("Kind=") << QByteArray("Sort=") << 70005;
    // The blank before Width keeps PatchWidth out of the replacement. A width that is no number
    // gives 70005, whereas the same damage to the height in the next row gives 70011; callers see
    // this difference, so both are pinned.
    QTest::newRow("width no number") << QByteArray(" Width=\"2") << QByteArray(" Width=\"abc") << 70005;
    QTest::newRow("height no number") << QByteArray(" Height=\"2") << QByteArray(" Height=\"abc") << 70011;
    QTest::newRow("no chart") << QByteArray("<Chart ") << QByteArray("<Graph ") << 70005;
    QTest::newRow("sheet count 0") << QByteArray("SheetCount=\"1\"") << QByteArray("SheetCount=\"0\"") << 70005;
    QTest::newRow("sheet count huge") << QByteArray("SheetCount=\"1\"") << QByteArray("SheetCount=\"900000000\"")
                                      << 70005;
    // Puts a digit in front of the total: the 4 patches of the 2 x 2 area become 14, which no
    // longer matches what the sheets hold.
    QTest::newRow("patch total") << QByteArray("ChartPatchCount=\"") << QByteArray("ChartPatchCount=\"1") << 70005;
    // Rows count from 1 in the file and from 0 in memory, so row 0 would become -1 and fall
    // outside the grid.
    QTest::newRow("row zero") << QByteArray("Row=\"1\"") << QByteArray("Row=\"0\"") << 70005;
    // Taking 1 off the smallest 32-bit integer overflows, so this value has to be refused before a
    // zero-based index is made of it.
    QTest::newRow("row at the integer minimum") << QByteArray("Row=\"1\"") << QByteArray("Row=\"-2147483648\"")
                                                << 70005;
    QTest::newRow("row beyond grid") << QByteArray("Row=\"1\"") << QByteArray("Row=\"99\"") << 70005;
    // A 9 in front turns a value such as 5050 into 95050, which is 950.5 and lies beyond the 100 a
    // CMYK channel can take.
    QTest::newRow("value out of range") << QByteArray("ColorValue1=\"") << QByteArray("ColorValue1=\"9") << 70005;
    QTest::newRow("value no number") << QByteArray("ColorValue1=\"") << QByteArray("ColorValue1=\"x") << 70011;
    QTest::newRow("colour space none") << QByteArray("ColorFormat=\"CMYK\"") << QByteArray("ColorFormat=\"\"")
                                       << 70005;
    QTest::newRow("area count 51") << QByteArray("AreaCount=\"1\"") << QByteArray("AreaCount=\"51\"") << 70005;
    // The quote and blank in front keep ChartPatchCount out of the replacement. A leading 9 makes
    // 94 out of 4, more patches than there are Patch elements to read.
    QTest::newRow("sheet patch count beyond file") << QByteArray("\" PatchCount=\"") << QByteArray("\" PatchCount=\"9")
                                                   << 70005;
    QTest::newRow("other application") << QByteArray("Application=\"Mervik\"")
                                       << QByteArray("Application=\"Other\"") << 70004;
    QTest::newRow("other identifier") << QByteArray("ChartDefinition") << QByteArray("MeasureData") << 70004;
    QTest::newRow("unknown root") << QByteArray("<Data ") << QByteArray("<Info ") << 70004;
    QTest::newRow("not well formed") << QByteArray("<Chart ") << QByteArray("<Chart <") << 70002;
    // Entities can refer to each other and grow to a huge text when expanded, so a document that
    // declares one is refused as a whole, though it is well-formed XML.
    QTest::newRow("entity declared") << QByteArray("<Data ")
                                     << QByteArray("<!DOCTYPE Data [<!ENTITY a \"aaaa\">]><Data ") << 70002;
    // The 40 nested elements are put in before the root's end tag. The document stays well formed,
    // so it is the depth alone that gets it refused.
    QTest::newRow("too deep") << QByteArray("</Data>")
                              << QByteArray(QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40) + "</Data>")
                              << 70002;
}

void TestChartImport::xmlMalformed()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    QByteArray bytes = WrittenXml();
    // Makes sure that the damage takes place. Without this check a change in the writer's text
    // would leave the file valid, and the failure would point to the reader.
    QVERIFY(bytes.contains(from));
    bytes.replace(from, to);
    // A renamed element is renamed at its end tag too.
    if (from.startsWith('<') && from.endsWith(' ') && to.startsWith('<') && to.endsWith(' ') && !to.contains("<!")) {
        bytes.replace("</" + from.mid(1).trimmed() + ">", "</" + to.mid(1).trimmed() + ">");
    }
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const FuncRetCode result =
        m_files.InputChartDefinition(read, kind, patchCount, Write(QStringLiteral("bad.xml"), bytes), 0);
    // The chart is freed on failure too, and before the comparison, which may leave the function.
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
}

void TestChartImport::xmlOldVersionIgnoresBarcode()
{
    QByteArray bytes = WrittenXml();
    // With version 1.0 the reader has to pass over the barcode even though the flag is set to 1 in
    // the next line. The chart read must have no barcode and no barcode size.
    bytes.replace("Version=\"05.00\"", "Version=\"1.0\"");
    bytes.replace("Barcode=\"0\"", "Barcode=\"1\"");
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    // Filter 2 is passed here, not 0: an own chart XML is read through that filter as well.
    QCOMPARE(m_files.InputChartDefinition(read, kind, patchCount, Write(QStringLiteral("old.xml"), bytes), 2),
             FuncRetCode(0));
    QCOMPARE(read.Barcode, 0);
    QCOMPARE(read.Sheets[0].BarcodeCoordinate.Width, 0);
    FreeChart(read);
}

void TestChartImport::xmlInchSnapping_data()
{
    QTest::addColumn<int>("fileWidth");
    QTest::addColumn<int>("filePatchWidth");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("patchWidth");
    // File values are thousandths of an inch and the expected ones hundredths of a millimetre.
    // 8500 is 8.5 inches, 215.9 mm, so 21590, and 11000 gives 27940. A patch of 236 would convert
    // to 599.44 but is snapped to 600, while 237 is converted plainly: 601.98, rounded to 602.
    QTest::newRow("letter page, snapped patch") << 8500 << 236 << 21590 << 27940 << 600;
    QTest::newRow("patch converted") << 8500 << 237 << 21590 << 27940 << 602;
    // 8000 is 8 inches or 203.2 mm, so 20320. The patch is still snapped to 600, so snapping does
    // not depend on the page being a letter page.
    QTest::newRow("custom page converted") << 8000 << 236 << 20320 << 27940 << 600;
}

void TestChartImport::xmlInchSnapping()
{
    QFETCH(int, fileWidth);
    QFETCH(int, filePatchWidth);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, patchWidth);
    QDomDocument document;
    // The edits below go through the DOM and not through text replacement, as they set numbers
    // whose old values the test need not know. QDom elements refer to the nodes of their document,
    // so the changes are in toByteArray.
    QVERIFY(document.setContent(WrittenXml()));
    QDomElement chart = document.documentElement().firstChildElement(QStringLiteral("Chart"));
    // UNIT 1 makes the sizes in the file count as inches. The chart read must have UNIT 0, as its
    // sizes are converted on import.
    chart.setAttribute(QStringLiteral("UNIT"), 1);
    QDomElement sheet = chart.firstChildElement(QStringLiteral("Sheet"));
    sheet.setAttribute(QStringLiteral("Width"), fileWidth);
    sheet.setAttribute(QStringLiteral("Height"), 11000);
    QDomElement area = sheet.firstChildElement(QStringLiteral("Area"));
    area.setAttribute(QStringLiteral("PatchWidth"), filePatchWidth);
    area.setAttribute(QStringLiteral("PatchHeight"), 236);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    QCOMPARE(m_files.InputChartDefinition(read, kind, patchCount,
                                          Write(QStringLiteral("inch.xml"), document.toByteArray()), 0),
             FuncRetCode(0));
    QCOMPARE(read.UNIT, 0u);
    QCOMPARE(read.Sheets[0].Width, width);
    QCOMPARE(read.Sheets[0].Height, height);
    QCOMPARE(read.Sheets[0].AreaCoordinate[0].PatchWidth, patchWidth);
    QCOMPARE(read.Sheets[0].AreaCoordinate[0].PatchHeight, 600);
    FreeChart(read);
}

void TestChartImport::csv_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("firstValue"); // channel 0 of the first patch
    QTest::addColumn<bool>("german");
    // A code of 0 comes with the colour space and the whole part of channel 0 of the first patch.
    // For the refused rows these columns are not looked at.
    QTest::newRow("rgb") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,10,20,30\n2,0,0,0\n") << 0 << 1 << 10 << false;
    QTest::newRow("blue missing") << QByteArray("SAMPLE_ID,RGB_R,RGB_G\n1,10,20\n") << 70008 << 0 << 0 << false;
    // With both blocks in the header the CMYK columns are read: channel 0 is 40 and not the red
    // value 1.
    QTest::newRow("cmyk wins") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n"
                                             "1,1,2,3,40,50,60,70\n")
                               << 0 << 2 << 40 << false;
    // Channels are found by their column names. Red stands in the last column here, so channel 0
    // has to be 3, and 1 would mean that the columns were read in file order.
    QTest::newRow("positions count") << QByteArray("SAMPLE_ID,RGB_B,RGB_G,RGB_R\n1,1,2,3\n") << 0 << 1 << 3 << false;
    // The channel columns must stand side by side. NAME between red and green ends the block after
    // one channel, so the colour is incomplete.
    QTest::newRow("block ends at name") << QByteArray("SAMPLE_ID,RGB_R,NAME,RGB_G,RGB_B\n1,1,x,2,3\n") << 70008 << 0
                                        << 0 << false;
    QTest::newRow("extra rgb column") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B,RGB_X\n1,5,6,7,8\n") << 0 << 1 << 5
                                      << false;
    QTest::newRow("first column") << QByteArray("ID,RGB_R,RGB_G,RGB_B\n1,1,2,3\n") << 70008 << 0 << 0 << false;
    QTest::newRow("no data") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n") << 70008 << 0 << 0 << false;
    // Together with the next row this pins the range of sample IDs: 0 and 10000 are refused, so
    // accepted IDs run from 1 to 9999.
    QTest::newRow("id 0") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n0,1,2,3\n") << 70008 << 0 << 0 << false;
    QTest::newRow("id 10000") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n10000,1,2,3\n") << 70008 << 0 << 0 << false;
    QTest::newRow("value over range") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,255.5,2,3\n") << 70008 << 0 << 0
                                      << false;
    QTest::newRow("value no number") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,abc,2,3\n") << 70011 << 0 << 0
                                     << false;
    QTest::newRow("short line") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,1,2\n") << 70008 << 0 << 0 << false;
    // A blank line with data after it is taken for a data line whose ID is no number, hence 70011.
    // Blank lines at the end, in the next row, are ignored, even one that holds a blank.
    QTest::newRow("blank line among data") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,1,2,3\n\n2,1,2,3\n") << 70011
                                           << 0 << 0 << false;
    QTest::newRow("blank lines at end") << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,1,2,3\n\n \n") << 0 << 1 << 1
                                        << false;
    QTest::newRow("quoted and blanks") << QByteArray("\"SAMPLE_ID\", \"RGB_R\" ,RGB_G,RGB_B\n \"7\" , \"8\",2,3\n")
                                       << 0 << 1 << 8 << false;
    QTest::newRow("bom and crlf") << QByteArray("\xEF\xBB\xBFSAMPLE_ID,RGB_R,RGB_G,RGB_B\r\n1,9,2,3\r\n") << 0 << 1 << 9
                                  << false;
    // The German locale writes a decimal comma. The file's 12.5 must still be read with a point,
    // or the number would be refused or come out as something else; its whole part 12 is compared.
    QTest::newRow("german locale") << QByteArray("SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n1,12.5,2,3,4\n") << 0 << 2
                                   << 12 << true;
}

void TestChartImport::csv()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(int, colorSpace);
    QFETCH(int, firstValue);
    QFETCH(bool, german);
    // A default-constructed QLocale is a copy of the current default, kept so it can be put back.
    const QLocale before;
    if (german) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const FuncRetCode result =
        m_files.InputChartDefinition(read, kind, patchCount, Write(QStringLiteral("chart.csv"), text), 1);
    // Restored straight after the import and before the first check, as a failing check returns
    // and would leave the German locale to all later tests.
    QLocale::setDefault(before);
    QCOMPARE(result, FuncRetCode(code));
    // A CSV import reports no kind, neither on success nor on failure.
    QCOMPARE(kind, InputFileFormatNone);
    if (code == 0) {
        QVERIFY(m_files.IsConsistentChart(read));
        QCOMPARE(read.Sheets[0].PatchColors[0].ColorSpace, colorSpace);
        // The cast drops the fraction, so 12.5 of the locale row is compared as 12.
        QCOMPARE(int(read.Sheets[0].PatchColors[0].ColorValue[0]), firstValue);
        QCOMPARE(read.Recog, 4);
        // A CSV names no page, so the reader chooses one: 21590 is the width of a letter page,
        // 215.9 mm.
        QCOMPARE(read.Sheets[0].Width, 21590);
    }
    FreeChart(read);
}

void TestChartImport::csvLayout_data()
{
    QTest::addColumn<int>("patches");
    QTest::addColumn<QList<int>>("layout"); // per sheet: areas, then rows, columns, top of each area
    // A full page takes 41 rows of 34 patches, 1394 in all, so patch 1395 opens a second sheet
    // with a single cell.
    QTest::newRow("one full page") << 1394 << QList<int> { 1, 41, 34, 0 };
    QTest::newRow("one more") << 1395 << QList<int> { 1, 41, 34, 0, 1, 1, 1, 0 };
    // 100 patches are 2 full rows of 34 and a rest of 32. As an area is a full rectangle, the
    // short row becomes a second area, two rows of 600 lower at 1200.
    QTest::newRow("short row below") << 100 << QList<int> { 2, 2, 34, 0, 1, 32, 1200 };
    // Fewer patches than a row holds give one area of just 5 columns, not a row with empty cells.
    QTest::newRow("fewer than a row") << 5 << QList<int> { 1, 1, 5, 0 };
}

void TestChartImport::csvLayout()
{
    QFETCH(int, patches);
    QFETCH(QList<int>, layout);
    QByteArray text = "SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n";
    for (int i = 0; i < patches; ++i) {
        // The remainder keeps the IDs within 1 to 9999, the range the CSV reader takes; after 9999
        // they would start at 1 again.
        text += QByteArray::number(i % 9999 + 1) + ",1,2,3,4\n";
    }
    tChartDefinitionDataSheets read;
    QCOMPARE(m_files.InputChartDefinitionCsvText(read, text), FuncRetCode(0));
    QVERIFY(m_files.IsConsistentChart(read));
    // Flattens the layout into one list in the order the table uses: the area count of each sheet,
    // followed by rows, columns and top of each of its areas.
    QList<int> found;
    for (unsigned s = 0; s < read.SheetCount; ++s) {
        const tChartDefinitionData& sheet = read.Sheets[s];
        found << int(sheet.AreaCount);
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            found << sheet.AreaLayout[a].RowCount << sheet.AreaLayout[a].ColumnCount << sheet.AreaCoordinate[a].LeftTopY;
        }
    }
    FreeChart(read);
    QCOMPARE(found, layout);
}

void TestChartImport::cgatsLayout_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("letterGroups");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<unsigned>>("expected"); // columns, rows, pages
    const QStringList nine { "A1", "A2", "A3", "B1", "B2", "B3", "C1", "C2", "C3" };
    // The locations run down column A, then B, then C, so both the letters and the numbers count
    // to 3.
    QTest::newRow("column order") << nine << false << 0 << QList<unsigned> { 3, 3, 1 };
    // Here the file runs along the rows: B1 follows A1 directly. The expected row count is then 1,
    // although A2 appears further on; callers must not take that number for the height of the
    // grid.
    QTest::newRow("row order") << QStringList { "A1", "B1", "C1", "A2", "B2", "C2" } << false << 0
                               << QList<unsigned> { 3, 1, 1 };
    // The same nine locations come twice. A1 appearing again starts a new page, so the grid stays
    // 3 x 3 and the page count is 2.
    QTest::newRow("two pages") << nine + nine << false << 0 << QList<unsigned> { 3, 3, 2 };
    // Columns are counted without a gap from A, so the count stops at B when C is missing and the
    // patches of column D are not counted.
    QTest::newRow("column C missing") << QStringList { "A1", "A2", "B1", "B2", "D1", "D2" } << false << 0
                                      << QList<unsigned> { 2, 2, 1 };
    // A layout needs A1 as its starting point; without it, without a row number, or without any
    // patch, the answer is 70019.
    QTest::newRow("no A1") << QStringList { "A2", "A3", "B2", "B3" } << false << 70019 << QList<unsigned> {};
    QTest::newRow("no digit") << QStringList { "A" } << false << 70019 << QList<unsigned> {};
    QTest::newRow("empty") << QStringList {} << false << 70019 << QList<unsigned> {};
    QStringList letters;
    QStringList numbered;
    // Builds 30 columns in two ways of going on after Z. At c = 26 the first list gets a1 and the
    // second 2A1; at c = 29 they end with d1 and 2D1.
    for (int c = 0; c < 30; ++c) {
        letters << (c < 26 ? QString(QLatin1Char(char('A' + c))) : QString(QLatin1Char(char('a' + c - 26))))
                       + QStringLiteral("1");
        numbered << (c < 26 ? QString(QLatin1Char(char('A' + c))) : QStringLiteral("2") + QLatin1Char(char('A' + c - 26)))
                        + QStringLiteral("1");
    }
    QTest::newRow("letter scheme") << letters << true << 0 << QList<unsigned> { 30, 1, 1 };
    // With the numbered scheme a lower-case letter does not continue the columns, so the same list
    // that gave 30 columns above ends at Z with 26.
    QTest::newRow("letters in numbered scheme") << letters << false << 0 << QList<unsigned> { 26, 1, 1 };
    QTest::newRow("numbered scheme") << numbered << false << 0 << QList<unsigned> { 30, 1, 1 };
}

void TestChartImport::cgatsLayout()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, letterGroups);
    QFETCH(int, code);
    QFETCH(QList<unsigned>, expected);
    QList<QStringList> data;
    for (const QString& location : codes) {
        // A minimal data row: a sample ID in field 0 and the location in field 1, which is the
        // field index passed to GetCgatsLayout below.
        data << QStringList { QStringLiteral("1"), location };
    }
    unsigned columns = 0;
    unsigned rows = 0;
    unsigned pages = 0;
    QCOMPARE(CIODataFile::GetCgatsLayout(columns, rows, pages, data, 1, letterGroups), FuncRetCode(code));
    // The three counts are compared on success only; what they hold after a refusal is not pinned.
    if (code == 0) {
        QCOMPARE((QList<unsigned> { columns, rows, pages }), expected);
    }
}

void TestChartImport::currentColumn_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("column");
    // Columns count from 1: A to Z are 1 to 26, a to z are 27 to 52, and AA comes after both at
    // 53. A code without a letter gives 0, so 0 means no column.
    QTest::newRow("B12") << "B12" << 2;
    QTest::newRow("AA3") << "AA3" << 53;
    QTest::newRow("a") << "a" << 27;
    QTest::newRow("z") << "z" << 52;
    QTest::newRow("12") << "12" << 0;
}

void TestChartImport::currentColumn()
{
    QFETCH(QString, code);
    QFETCH(int, column);
    QCOMPARE(CIODataFile::CurrentColumn(code), column);
}

void TestChartImport::stripSheets_data()
{
    QTest::addColumn<int>("patches");
    QTest::addColumn<unsigned>("pages");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("fillColumns");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("ids"); // patch indexes per page, in array order
    // 10 patches in strips of 4 make two full columns and a short one with 2. The short column
    // becomes an area of its own, which the test checks by its left edge.
    QTest::newRow("short strip") << 10 << 1u << 4 << 3 << true << 0
                                 << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // 9 patches in strips of 3 fill 3 columns. The grid claims 4, so the layout is refused and no
    // column is left empty.
    QTest::newRow("does not fit") << 9 << 1u << 3 << 4 << true << 70017 << QList<int> {};
    // A strip runs down one column of every page in turn: 3 rows on 2 pages make strips of 6.
    // Patches 0 to 2 fill column 0 of page 1, 3 to 5 column 0 of page 2, and 6 to 8 go back to
    // page 1 for column 1.
    QTest::newRow("two pages") << 12 << 2u << 3 << 2 << false << 0
                               << QList<int> { 0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11 };
    // Zero rows, zero columns and an empty list are refused up front; strip lengths and column
    // counts come from dividing by such numbers.
    QTest::newRow("no rows") << 4 << 1u << 0 << 4 << true << 70017 << QList<int> {};
    QTest::newRow("no columns") << 4 << 1u << 4 << 0 << false << 70017 << QList<int> {};
    QTest::newRow("empty") << 0 << 1u << 4 << 4 << true << 70017 << QList<int> {};
    // One patch per page is the least a page can hold, so 2 patches can't fill 5 pages and the
    // chart is refused.
    QTest::newRow("more pages than patches") << 2 << 5u << 1 << 1 << false << 70017 << QList<int> {};
    // One column shorter than the rows: no full column, the short one is the only area.
    QTest::newRow("one short column") << 2 << 1u << 5 << 1 << false << 0 << QList<int> { 0, 1 };
    // Page 1 takes patches 0 to 2 and page 2 only patch 3, which is allowed because no page stays
    // empty.
    QTest::newRow("one column, short on the last page") << 4 << 2u << 3 << 1 << false << 0
                                                        << QList<int> { 0, 1, 2, 3 };
    // 5 patches at 3 a page end on page 2. Page 3 would have no patch at all, hence the refusal.
    QTest::newRow("one column ending before the last page") << 5 << 3u << 3 << 1 << false << 70017 << QList<int> {};
}

void TestChartImport::stripSheets()
{
    QFETCH(int, patches);
    QFETCH(unsigned, pages);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, fillColumns);
    QFETCH(int, code);
    QFETCH(QList<int>, ids);
    QList<Patch> list;
    for (int i = 0; i < patches; ++i) {
        Patch patch;
        // The ID is the index in the input list, so the IDs read back below show directly where
        // each patch went.
        patch.ID = i;
        patch.ColorSpace = 2;
        list << patch;
    }
    // The builder fills chart from a page template and an origin: a page of 200 mm square, the
    // first patch at 5 mm from the left and the top, and 600 as the step from column to column.
    tChartDefinitionDataSheets chart;
    tChartDefinitionData pageTemplate;
    pageTemplate.Width = 20000;
    pageTemplate.Height = 20000;
    const tChartDefinitionData::tAreaCoordinate origin { 500, 500, 600, 600, 600, 600 };
    const FuncRetCode result = CIODataFile::GetChartDefinitionI1ProOrI1iO(
        chart, list, pages, { rows, columns, rows * columns }, origin, pageTemplate, fillColumns);
    QList<int> found;
    // The result is tested in the loop condition, so no sheet is touched after a refusal and found
    // stays empty, as the table expects.
    for (unsigned s = 0; result == 0 && s < chart.SheetCount; ++s) {
        for (unsigned p = 0; p < chart.Sheets[s].PatchCount; ++p) {
            found << chart.Sheets[s].PatchColors[p].ID;
        }
    }
    const bool consistent = result != 0 || CIODataFile(nullptr).IsConsistentChart(chart);
    // Read out before the chart is freed. 0 stands for a refused chart or one whose first sheet
    // does not have exactly two areas.
    const int secondAreaX = result == 0 && chart.Sheets[0].AreaCount == 2 ? chart.Sheets[0].AreaCoordinate[1].LeftTopX : 0;
    FreeChart(chart);
    QCOMPARE(result, FuncRetCode(code));
    QCOMPARE(found, ids);
    QVERIFY(consistent);
    if (QByteArray(QTest::currentDataTag()) == "short strip") {
        // The two full columns of 600 lie left of the short one, so its area starts at 500 + 1200
        // = 1700.
        QCOMPARE(secondAreaX, 500 + 2 * 600);
    }
}

void TestChartImport::cgatsOtherTools_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<tCgatsPatch>>("patches");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // GridPatches gives the patches with their IDs, locations and cells, and CgatsText writes them
    // as a file. The same list is then the expected result, so the table needs no second
    // description of the layout.
    const QList<tCgatsPatch> columnMajor = GridPatches(4, 3, true);
    QTest::newRow("column order") << CgatsText(columnMajor) << columnMajor << 4 << 3;
    const QList<tCgatsPatch> rowMajor = GridPatches(3, 5, false);
    QTest::newRow("row order") << CgatsText(rowMajor) << rowMajor << 3 << 5;
    QTest::newRow("quoted, tabs, extra field") << CgatsText(rowMajor, QStringLiteral("\t"), true, "\n", false, true)
                                               << rowMajor << 3 << 5;
    QTest::newRow("bom and crlf") << CgatsText(columnMajor, " ", false, "\r\n", true) << columnMajor << 4 << 3;
    const QList<tCgatsPatch> padded = GridPatches(12, 4, false, 2);
    QTest::newRow("zero-padded rows") << CgatsText(padded) << padded << 12 << 4;
    const QList<tCgatsPatch> skipping = GridPatches(2, 12, false, 1, QStringLiteral("IO"));
    QTest::newRow("letters skipped") << CgatsText(skipping) << skipping << 2 << 12;
    // 30 columns need more than the 26 letters, so this row covers locations with two letters.
    const QList<tCgatsPatch> pairs = GridPatches(2, 30, true);
    QTest::newRow("letter pairs after Z") << CgatsText(pairs) << pairs << 2 << 30;
    // The row length stated in the file is the largest 32-bit integer. The layout must come from
    // the locations; a reader that relied on the number would get a wrong grid or overflow.
    QTest::newRow("row length no grid can have")
        << CgatsText(rowMajor).replace("NUMBER_OF_FIELDS", "LGOROWLENGTH 2147483647\nNUMBER_OF_FIELDS") << rowMajor
        << 3 << 5;
    QList<tCgatsPatch> shuffled = GridPatches(5, 6, true);
    // IDs run row by row while the file lists patches by ID.
    for (tCgatsPatch& patch : shuffled) {
        // IDs count along the rows of the 5 x 6 grid: row 2, column 3 gets 2 * 6 + 3 + 1 = 16. The
        // location stays with the patch, so only the order and the IDs change.
        patch.ID = patch.Row * 6 + patch.Column + 1;
    }
    // Puts the list into ID order, the order the patches are to have in the file; the locations
    // must still lead each one to its cell.
    std::sort(shuffled.begin(), shuffled.end(), [](const tCgatsPatch& a, const tCgatsPatch& b) { return a.ID < b.ID; });
    QTest::newRow("rows in ID order") << CgatsText(shuffled) << shuffled << 5 << 6;
}

void TestChartImport::cgatsOtherTools()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<tCgatsPatch>, patches);
    QFETCH(int, rows);
    QFETCH(int, columns);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    QCOMPARE(m_files.InputChartDefinition(read, kind, patchCount, Write(QStringLiteral("target.txt"), text), 3),
             FuncRetCode(0));
    QVERIFY(m_files.IsConsistentChart(read));
    QCOMPARE(read.SheetCount, 1u);
    const tChartDefinitionData& sheet = read.Sheets[0];
    // Every patch at its sample location: the grid's rows and columns
    // counted across the sheet's areas.
    int areaColumn[CHART_AREA_MAX] = {};
    for (unsigned a = 1; a < sheet.AreaCount; ++a) {
        // Areas stand side by side, so an area starts where the columns of those before it end:
        // after an area of 3 columns the next one starts at grid column 3. Area 0 keeps the 0 from
        // the initialisation.
        areaColumn[a] = areaColumn[a - 1] + sheet.AreaLayout[a - 1].ColumnCount;
    }
    int maxRow = 0;
    int maxColumn = 0;
    for (const tCgatsPatch& expected : patches) {
        // Looked up by ID, as the reader may store the patches in another order than the file
        // lists them.
        const Patch* found = std::find_if(sheet.PatchColors, sheet.PatchColors + sheet.PatchCount,
                                          [&expected](const Patch& p) { return p.ID == expected.ID; });
        QVERIFY2(found != sheet.PatchColors + sheet.PatchCount, qPrintable(expected.Location));
        QCOMPARE(found->Row, expected.Row);
        QCOMPARE(areaColumn[found->Area] + found->Column, expected.Column);
        // The fixture is expected to give channel 0 the value ID % 101, which stays within 0 to
        // 100. This ties the colour to its patch, not just the position.
        QCOMPARE(int(found->ColorValue[0]), expected.ID % 101);
        maxRow = std::max(maxRow, found->Row);
        maxColumn = std::max(maxColumn, areaColumn[found->Area] + found->Column);
    }
    // The largest indexes found are one less than the counts, so a grid that is too small would
    // show here.
    QCOMPARE(maxRow + 1, rows);
    QCOMPARE(maxColumn + 1, columns);
    FreeChart(read);
}

void TestChartImport::cgatsWithoutLocations_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("patchCount");
    // The rows the count states: the question is asked for the patches the file holds.
    const auto rows = [](int count) {
        // Writes one line per patch with an ID and four CMYK values but no location, so the reader
        // has nothing to lay the chart out by.
        QByteArray data;
        for (int id = 1; id <= count; ++id)
            data += QByteArray::number(id) + " 1 2 3 4\n";
        return data;
    };
    // The format names no SAMPLE_LOC. The import is expected to stop with 70021 and to report the
    // kind and the patch count, from which the caller can ask for rows and columns and import
    // again.
    const QByteArray body = "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
                            "END_DATA_FORMAT\nNUMBER_OF_SETS 35\nBEGIN_DATA\n"
        + rows(35) + "END_DATA\n";
    QTest::newRow("other target") << QByteArray("CGATS.17\n" + body) << 5 << 35;
    QTest::newRow("ISO 12642-2 target") << QByteArray("IT8.7/4 ISO 12642-2\n" + body) << 4 << 35;
    // The first line decides the kind, even when it is a comment: naming ISO 12642-2 there gives
    // 4. The next row has the same text on the second line and gets 5.
    QTest::newRow("first line a comment naming ISO 12642-2") << QByteArray("#ISO 12642-2 target\nCGATS.17\n" + body)
                                                             << 4 << 35;
    QTest::newRow("ISO 12642-2 named below the first line")
        << QByteArray("CGATS.17\n#ISO 12642-2 target\n" + body) << 5 << 35;
    QByteArray huge = "CGATS.17\n" + body;
    // The stated count and the data lines are replaced together, so the file stays consistent and
    // is special only by its size. The count reported is then 0.
    huge.replace("NUMBER_OF_SETS 35", "NUMBER_OF_SETS 20000").replace(rows(35), rows(20000));
    QTest::newRow("too many for the question") << huge << 5 << 0;
    QByteArray none = "CGATS.17\n" + body;
    // Without the stated count the patch count is reported as 0, although 35 data lines follow;
    // the lines are not counted in its place.
    none.replace("NUMBER_OF_SETS 35", "");
    QTest::newRow("no set count") << none << 5 << 0;
}

void TestChartImport::cgatsWithoutLocations()
{
    QFETCH(QByteArray, text);
    QFETCH(int, kind);
    QFETCH(int, patchCount);
    tChartDefinitionDataSheets read;
    InputFileFormatType found = InputFileFormatNone;
    int count = 0;
    QCOMPARE(m_files.InputChartDefinition(read, found, count, Write(QStringLiteral("noloc.txt"), text), 3),
             FuncRetCode(70021));
    QCOMPARE(int(found), kind);
    QCOMPARE(count, patchCount);
    // The chart must be left without sheets, which is also why nothing is freed here.
    QCOMPARE(read.Sheets, static_cast<tChartDefinitionData*>(nullptr));
}

void TestChartImport::cgatsReimport_data()
{
    QTest::addColumn<int>("patches");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("areas"); // rows x columns @ left of each area
    // 35 patches in columns of 10 make 3 full columns and a rest of 5. The rest is an area of its
    // own at 500 + 3 * 600 = 2300.
    QTest::newRow("35 in 10 rows, 4 columns") << 35 << 10 << 4 << 0 << QStringLiteral("10x3@500 5x1@2300");
    // 35 patches in 10 rows need 4 columns. A fifth would stay empty, so the answer is refused
    // with the same code that asked for it, 70021.
    QTest::newRow("35 in 10 rows, 5 columns") << 35 << 10 << 5 << 70021 << QString();
    QTest::newRow("full grid") << 12 << 3 << 4 << 0 << QStringLiteral("3x4@500");
    QTest::newRow("no rows") << 12 << 0 << 4 << 70021 << QString();
    // The only column is shorter than the 5 rows given. The area takes the 2 rows it has, and
    // there is no full area of zero columns in front of it.
    QTest::newRow("2 in 5 rows, one short column") << 2 << 5 << 1 << 0 << QStringLiteral("2x1@500");
    QTest::newRow("1 in 5 rows") << 1 << 5 << 1 << 0 << QStringLiteral("1x1@500");
}

void TestChartImport::cgatsReimport()
{
    QFETCH(int, patches);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, code);
    QFETCH(QString, areas);
    QByteArray text = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 1; i <= patches; ++i) {
        text += QByteArray::number(i) + " 1 2 3\n";
    }
    text += "END_DATA\n";
    tChartDefinitionDataSheets read;
    // The second step after a 70021: the same file is read again, now with the rows and columns
    // that were given as the answer.
    QCOMPARE(m_files.InputChartDefinitionCgatsFormatUnknown(read, Write(QStringLiteral("re.txt"), text), rows, columns),
             FuncRetCode(code));
    QStringList found;
    // A refused chart may have no sheets, so the pointer is tested first. The bound CHART_AREA_MAX
    // keeps a wrong area count from running past the array.
    for (unsigned a = 0; read.Sheets && a < read.Sheets[0].AreaCount && a < unsigned(CHART_AREA_MAX); ++a) {
        const tChartDefinitionData::tAreaLayout& layout = read.Sheets[0].AreaLayout[a];
        found << QStringLiteral("%1x%2@%3")
                     .arg(layout.RowCount)
                     .arg(layout.ColumnCount)
                     .arg(read.Sheets[0].AreaCoordinate[a].LeftTopX);
    }
    const bool consistent = code != 0 || m_files.IsConsistentChart(read);
    if (code == 0 && patches > 1) {
        // Columns are filled top to bottom in file order.
        const Patch& second = read.Sheets[0].PatchColors[1];
        QCOMPARE(second.ID, 2);
        QCOMPARE(second.Row, 1);
        QCOMPARE(second.Column, 0);
    }
    FreeChart(read);
    QVERIFY(consistent);
    QCOMPARE(found.join(QLatin1Char(' ')), areas);
}

void TestChartImport::unknownFilterReadsNothing()
{
    const QString path = Write(QStringLiteral("any.csv"), "SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,1,2,3\n");
    // 4 and -1 lie just outside the filters 0 to 3. The import then returns 0 without reading, so
    // a caller can't tell from the code alone that a chart was read.
    for (int filter : { 4, -1 }) {
        tChartDefinitionDataSheets read;
        // A value set beforehand shows that the chart is left as it was and not merely reset.
        read.Recog = 2;
        InputFileFormatType kind = InputFileFormatNone;
        int patchCount = 0;
        QCOMPARE(m_files.InputChartDefinition(read, kind, patchCount, path, filter), FuncRetCode(0));
        QCOMPARE(read.SheetCount, 0u);
        QCOMPARE(read.Recog, 2);
        QCOMPARE(kind, InputFileFormatNone);
    }
}

// Truncations, flipped bytes and huge numbers over a file of each format:
// no reader crashes, and a reader that succeeds gives a consistent chart.
// Files at the import limits (1000 sheets, 100000 patches, the elements and
// lines such a chart can need) are read; a file holding more is refused with
// its format's code while it is read, whatever else it holds.
void TestChartImport::importLimits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("code");
    const int elements = CXmlTree::ELEMENT_MAX;
    const int patches = int(CIODataFile::IMPORT_PATCH_MAX);
    // 2 + 1000 sheets + 1000 areas + 100000 patches.
    QTest::newRow("own xml, 1000 sheets of 100 patches") << "xml sheets" << 1000 << 0;
    // Five elements are needed for the chart itself: Data, Chart, Sheet, Area and Patch. With
    // ELEMENT_MAX - 5 fillers the document is exactly at the limit, and one filler more goes over
    // it.
    QTest::newRow("own xml, elements at the limit") << "xml fillers" << elements - 5 << 0;
    QTest::newRow("own xml, one element more") << "xml fillers" << elements - 4 << 70002;
    // The root counts as well, so a root with ELEMENT_MAX fillers has one element too many. The
    // limit belongs to the XML tree, so the code is 70002 for each of the XML formats.
    QTest::newRow("iSis root, one element more") << "isis fillers" << elements << 70002;
    QTest::newRow("CxF root, one element more") << "cxf fillers" << elements << 70002;
    QTest::newRow("target description, lines beyond the limit")
        << "target lines" << CIODataFile::EMBEDDED_LINE_MAX << 70006;
    QTest::newRow("target description, field names beyond 1024") << "target names" << 1025 << 70006;
    QTest::newRow("csv, patches at the limit") << "csv" << patches << 0;
    QTest::newRow("csv, one patch more") << "csv" << patches + 1 << 70008;
    // A blank line counts against the limit once a patch follows it. The code is the one for too
    // much data, not the 70011 a blank line among the data gives otherwise.
    QTest::newRow("csv, one patch more after blank lines") << "csv blanks" << patches + 1 << 70008;
    QTest::newRow("cgats, rows at the limit") << "cgats" << patches << 0;
    QTest::newRow("cgats, one row more") << "cgats" << patches + 1 << 70021;
    QTest::newRow("cgats, keyword lines beyond the limit") << "cgats keywords" << patches << 70021;
    // 3201 rows of 1000 values make 3201000, just over the 32 * 100000 = 3200000 that rows of 32
    // values reach at the patch limit. The number of rows alone would be far within it.
    QTest::newRow("cgats, values beyond 32 a row") << "cgats wide" << 3201 << 70021;
    QTest::newRow("cgats, field names at the limit") << "cgats names" << 1024 << 0;
    QTest::newRow("cgats, field names beyond 1024") << "cgats names" << 1025 << 70021;
}

void TestChartImport::importLimits()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(int, code);
    QByteArray bytes;
    int filter = 0;
    if (file == QLatin1String("xml sheets")) {
        // The count means something else in each branch: sheets here, filler elements, lines or
        // field names below. The filter stays 0 for the XML formats other than CxF.
        bytes = OwnChartXml(count, 100, 0);
    } else if (file == QLatin1String("xml fillers")) {
        bytes = OwnChartXml(1, 1, count);
    } else if (file == QLatin1String("isis fillers")) {
        bytes = FillerXml("root colorSpace=\"CMYK\"", count);
    } else if (file == QLatin1String("cxf fillers")) {
        bytes = FillerXml("cc:CxF", count);
        filter = 2;
    } else if (file == QLatin1String("target lines")) {
        // Keyword lines before the field list: the text has more lines than a chart needs.
        bytes = TargetXml().replace("\r\nBEGIN_DATA_FORMAT",
                                    "\n" + QByteArray("NOTE x\n").repeated(count - 10) + "BEGIN_DATA_FORMAT");
    } else if (file == QLatin1String("target names")) {
        // Patches in strips, their rows shorter than the field list.
        bytes = TargetXml().replace("SAMPLE_LOC", "SAMPLE_NAME")
                    .replace("RGB_B\n", "RGB_B" + QByteArray(" X").repeated(count - 5) + "\n");
    } else if (file.startsWith(QLatin1String("csv"))) {
        bytes = CsvPatches(count);
        if (file.endsWith(QLatin1String("blanks"))) {
            // Blank lines count once a patch follows them.
            bytes.replace("SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n1,1,2,3,4\n",
                          "SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n\n1,1,2,3,4\n");
            // Drops the last data line. The search starts before the final line break and so finds
            // the break that ends the line before. The 100001 patches become 100000 plus one blank
            // line, so without counting the blank the file would be just within the limit.
            bytes.truncate(bytes.lastIndexOf("\n", bytes.size() - 2) + 1);
        }
        filter = 1;
    } else if (file == QLatin1String("cgats")) {
        // 400 rows by 250 columns are exactly the 100000 patches of the limit.
        QList<tCgatsPatch> grid = GridPatches(400, 250, true);
        // Cuts the grid down for a smaller count. qMin keeps the iterator inside the list when the
        // count is larger than the grid.
        grid.erase(grid.begin() + qMin(count, grid.size()), grid.end());
        if (count > grid.size()) {
            // The patch beyond the limit gets a cell of its own below column A, at zero-based row
            // 400, so the file is refused for its size and not for two patches in one cell.
            grid.append({ count, QStringLiteral("A401"), 400, 0 });
        }
        bytes = CgatsText(grid);
        filter = 3;
    } else if (file == QLatin1String("cgats keywords")) {
        bytes = CgatsText(GridPatches(2, 3, true))
                    .replace("CGATS.17\n", "CGATS.17\n" + QByteArray("NOTE x\n").repeated(count));
        filter = 3;
    } else {
        // "wide": 1000 named fields and as many values in each of `count`
        // rows, more values than rows of 32 values at the row limit;
        // "names": `count` named fields and 6 rows.
        const bool wide = file == QLatin1String("cgats wide");
        QByteArray names = "SAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K";
        QByteArray rest;
        // Six fields are named already, so the numbering starts at 7 and the last number is the
        // total of fields. One value is added to rest for every name, which keeps the rows as long
        // as the field list.
        for (int f = 7; f <= (wide ? 1000 : count); ++f) {
            names += " X" + QByteArray::number(f);
            rest += " 0";
        }
        bytes = "CGATS.17\nBEGIN_DATA_FORMAT\n" + names + "\nEND_DATA_FORMAT\nBEGIN_DATA\n";
        // The wide file has one column of count rows, as it needs many lines; for the field names
        // 6 patches are enough.
        for (const tCgatsPatch& patch : wide ? GridPatches(count, 1, true) : GridPatches(2, 3, true)) {
            bytes += QByteArray::number(patch.ID) + ' ' + patch.Location.toLatin1() + " 1 2 3 4" + rest + '\n';
        }
        bytes += "END_DATA\n";
        filter = 3;
    }
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const QString path = Write(QStringLiteral("limits.bin"), bytes);
    // The file is on disk by now, so the text is released and does not take up memory beside the
    // chart being read.
    bytes.clear();
    QCOMPARE(m_files.InputChartDefinition(read, kind, patchCount, path, filter), FuncRetCode(code));
    if (code == 0) {
        QVERIFY(m_files.IsConsistentChart(read));
        // The number of patches follows from how the file was built: 100 on each sheet, a single
        // one beside the fillers, the 6 of the 2 x 3 grid, and in the other files one for each
        // unit of count.
        const unsigned expected = file == QLatin1String("xml fillers")    ? 1u
                                  : file == QLatin1String("xml sheets")   ? unsigned(count) * 100u
                                  : file == QLatin1String("cgats names") ? 6u
                                                                          : unsigned(count);
        QCOMPARE(read.ChartPatchCount, expected);
    }
    FreeChart(read);
}

void TestChartImport::mutationsNeverCrash()
{
    // Pairs of a filter number and a valid file for it. The mutated bytes must be read with the
    // same filter, or another reader would turn most of them away at once.
    QList<QPair<int, QByteArray>> seeds;
    seeds << qMakePair(0, WrittenXml());
    seeds << qMakePair(1, QByteArray("SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n1,1,2,3,4\n2,5,6,7,8\n3,0,0,0,0\n"));
    seeds << qMakePair(3, CgatsText(GridPatches(3, 4, false)));
    seeds << qMakePair(3, CgatsText(GridPatches(4, 3, true)));
    seeds << qMakePair(0, ISisXml()) << qMakePair(0, TargetXml()) << qMakePair(2, CxfXml(8, true))
          << qMakePair(3, I1ProfilerCgats());
    // The fixed seed makes every run produce the same mutations, so a failure can be repeated.
    QRandomGenerator random(20261217);
    // Values around the edges of the number types: beyond 32 bits, the largest and smallest 32-bit
    // integer, 2 to the power of 32, which becomes 0 when cut to 32 bits, a number close to the
    // largest double, and 0 for counts used as divisors.
    static const QByteArray huge[] = { "99999999999", "2147483647", "-2147483648", "4294967296", "1e308", "0" };
    int accepted = 0;
    for (int round = 0; round < 6000; ++round) {
        // Goes through the 8 files in turn, so each gets 750 of the 6000 rounds. The bytes are
        // copied below, as the seed is needed unchanged in later rounds.
        const QPair<int, QByteArray>& seed = seeds[round % seeds.size()];
        QByteArray bytes = seed.second;
        switch (random.bounded(3)) {
        case 0:
            // The bound includes the full size, so lengths from 0 to the whole file come up: an
            // empty file is tested, and now and then one without any damage.
            bytes.truncate(int(random.bounded(bytes.size() + 1)));
            break;
        case 1:
            // Replaces one to four bytes at random places by random values, which may hit a byte
            // twice or put in the value it had.
            for (int flips = 1 + int(random.bounded(4)); flips > 0; --flips) {
                bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
            }
            break;
        default: {
            // A number of the file replaced by a huge one.
            int at = int(random.bounded(bytes.size()));
            // Moves on to the next digit from a random place. isdigit is defined for values of
            // unsigned char only, hence the cast: a byte of 0x80 or above could be a negative
            // char.
            while (at < bytes.size() && !std::isdigit(static_cast<unsigned char>(bytes[at]))) {
                ++at;
            }
            int end = at;
            while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) {
                ++end;
            }
            // The search may start inside a number, and then only its remaining digits are
            // replaced: 1234 hit at the 3 keeps its 12. With no digit up to the end, at and end
            // are both the size and the number is appended.
            bytes.replace(at, end - at, huge[random.bounded(6)]);
            break;
        }
        }
        tChartDefinitionDataSheets read;
        InputFileFormatType kind = InputFileFormatNone;
        int patchCount = 0;
        const QString path = Write(QStringLiteral("mutated"), bytes);
        const FuncRetCode result = m_files.InputChartDefinition(read, kind, patchCount, path, seed.first);
        if (result == 0) {
            ++accepted;
            // A refusal with any code is fine; only a chart reported as read is checked. The start
            // of the file is printed on failure, as the next run overwrites it.
            QVERIFY2(m_files.IsConsistentChart(read), qPrintable(QString::fromUtf8(bytes.left(400))));
        }
        FreeChart(read);
    }
    // The mutations leave some files readable: the check above has work.
    QVERIFY(accepted > 0);
}

FuncRetCode TestChartImport::ImportXml(const QByteArray& bytes, QString& summary, int& patchCount)
{
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    patchCount = 0;
    const FuncRetCode result =
        m_files.InputChartDefinition(read, kind, patchCount, Write(QStringLiteral("foreign.xml"), bytes), 0);
    // The description is made before the chart is freed, and only on success; a failed import
    // gives an empty text. patchCount is handed on in both cases, as some refusals report it.
    summary = result == 0 ? DescribeChart(read) : QString();
    FreeChart(read);
    return result;
}

void TestChartImport::iSisChart_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("expected");
    // The expected texts are made by DescribeChart: chart name and recognition mode, then for each
    // sheet its size, its areas as rows x columns @ left, top, and its patches as
    // ID:area/row/column=first channel. Here the patches run down the columns. The 10 patches
    // leave 2 of the 3 x 4 cells free, so row 3 has two patches and is an area of its own.
    const QString rowOrder = QStringLiteral("101:0/0/0=1 102:0/1/0=2 103:1/0/0=3 104:0/0/1=4 105:0/1/1=5 "
                                            "106:1/0/1=6 107:0/0/2=7 108:0/1/2=8 109:0/0/3=9 110:0/1/3=10");
    // Corner: 10 mm + 11 mm; 12.5 mm + 20 mm header + 3 + 2 mm bar; the short
    // last row two 7.5 mm steps lower.
    QTest::newRow("priority row, holes at the end of the last row")
        << QByteArray() << QByteArray() << QStringLiteral("/4|21000x29700|2x4@2100,3750 1x2@2100,5250 |") + rowOrder;
    // With priority on columns the holes fall at the foot of the last column: the columns hold 3,
    // 3, 3 and 1 patches. That makes a first row of 4 and a 2 x 3 block one step of 7.5 mm lower,
    // 3750 + 750 = 4500.
    QTest::newRow("priority column, split row 1")
        << QByteArray("Priority=\"Row\"") << QByteArray("Priority=\"Column\"")
        << QStringLiteral("/4|21000x29700|1x4@2100,3750 2x3@2100,4500 |101:0/0/0=1 102:1/0/0=2 103:1/1/0=3 "
                          "104:0/0/1=4 105:1/0/1=5 106:1/1/1=6 107:0/0/2=7 108:1/0/2=8 109:1/1/2=9 110:0/0/3=10");
    // Without a page width the header, the bar and the margins no longer count. The chart starts
    // at 500, and the short row lies two steps of 750 lower, at 2000.
    QTest::newRow("page width 0 gives the fitted page at 5 mm")
        << QByteArray("Width=\"210\"") << QByteArray("Width=\"0\"")
        << QStringLiteral("/4|3700x3200|2x4@500,500 1x2@500,2000 |") + rowOrder;
    // With the bar below the patches its 3 + 2 mm are not added at the top, so both areas move up
    // by 500: 3750 becomes 3250 and 5250 becomes 4750.
    QTest::newRow("alignment bar below")
        << QByteArray("IsTop=\"True\"") << QByteArray("IsTop=\"False\"")
        << QStringLiteral("/4|21000x29700|2x4@2100,3250 1x2@2100,4750 |") + rowOrder;
    // The replacement takes the leading 1 of the ID with it, so 101 becomes index 01 and 110
    // becomes index 10. The cells stay the same; only the IDs read are now 1 to 10.
    QTest::newRow("positions by index")
        << QByteArray("Patch_ID=\"1") << QByteArray("index=\"")
        << QStringLiteral("/4|21000x29700|2x4@2100,3750 1x2@2100,5250 |1:0/0/0=1 2:0/1/0=2 3:1/0/0=3 4:0/0/1=4 "
                          "5:0/1/1=5 6:1/0/1=6 7:0/0/2=7 8:0/1/2=8 9:0/0/3=9 10:0/1/3=10");
}

void TestChartImport::iSisChart()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, expected);
    QByteArray bytes = ISisXml();
    // An empty text marks the row that takes the fixture unchanged.
    if (!from.isEmpty()) {
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
    }
    QString summary;
    int patchCount = 0;
    QCOMPARE(ImportXml(bytes, summary, patchCount), FuncRetCode(0));
    QCOMPARE(summary, expected);
}

void TestChartImport::iSisMalformed_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("code");
    // The replaced text stands in the root element, so the colour space of the whole chart is
    // affected and not that of one patch. Of the codes below, 70011 stands mostly for a text that
    // can't be used as a number and 70006 for content that does not fit.
    QTest::newRow("chart colour space") << QByteArray("<root colorSpace=\"CMYK\"")
                                        << QByteArray("<root colorSpace=\"Lab\"") << 70006;
    QTest::newRow("no page description") << QByteArray("<basePageDescription") << QByteArray("<basePage") << 70006;
    QTest::newRow("patch width no number") << QByteArray("patchWidth=\"6\"") << QByteArray("patchWidth=\"x\"")
                                           << 70011;
    // 1e300 is a valid number but far outside what an integer size can hold, so it is treated like
    // a text that is no number.
    QTest::newRow("patch width beyond any page") << QByteArray("patchWidth=\"6\"")
                                                 << QByteArray("patchWidth=\"1e300\"") << 70011;
    // The name with the closing bracket matches both the start and the end tag, so the element is
    // renamed as a whole and the file stays well formed. The row "no pages" works in the same way.
    QTest::newRow("no design settings") << QByteArray("DesignSettings>") << QByteArray("Design>") << 70006;
    QTest::newRow("bar thickness no number") << QByteArray("Thickness=\"3\"") << QByteArray("Thickness=\"t\"")
                                             << 70011;
    QTest::newRow("no pages") << QByteArray("pages>") << QByteArray("sheets>") << 70006;
    QTest::newRow("page index beyond pages") << QByteArray("index=\"1\" Rows") << QByteArray("index=\"2\" Rows")
                                             << 70006;
    QTest::newRow("page index no number") << QByteArray("index=\"1\" Rows") << QByteArray("index=\"one\" Rows")
                                          << 70011;
    QTest::newRow("priority other") << QByteArray("Priority=\"Row\"") << QByteArray("Priority=\"Diagonal\"")
                                    << 70006;
    QTest::newRow("rows 0") << QByteArray("Rows=\"3\"") << QByteArray("Rows=\"0\"") << 70006;
    // 2000000000 rows times 4 columns go beyond a 32-bit integer, so the row count must be refused
    // before it is used in a product or to allocate cells.
    QTest::newRow("rows huge") << QByteArray("Rows=\"3\"") << QByteArray("Rows=\"2000000000\"") << 70006;
    QTest::newRow("columns no number") << QByteArray("Columns=\"4\"") << QByteArray("Columns=\"four\"") << 70011;
    QTest::newRow("more patches declared") << QByteArray("totalPatches=\"10\"") << QByteArray("totalPatches=\"11\"")
                                           << 70006;
    QTest::newRow("fewer patches declared") << QByteArray("totalPatches=\"10\"") << QByteArray("totalPatches=\"9\"")
                                            << 70006;
    // A patch can have up to 8 channels, so the ninth value has no place and the list is refused.
    QTest::newRow("nine device values") << QByteArray("deviceValues=\"1 20 30 40\"")
                                        << QByteArray("deviceValues=\"1 20 30 40 0 0 0 0 0\"") << 70006;
    QTest::newRow("value beyond range") << QByteArray("deviceValues=\"1 20 30 40\"")
                                        << QByteArray("deviceValues=\"1 20 30 101\"") << 70006;
    QTest::newRow("value no number") << QByteArray("deviceValues=\"1 20 30 40\"")
                                     << QByteArray("deviceValues=\"1 20 x 40\"") << 70011;
    // Two blanks in a row leave an empty value between them, and an empty value is no number. The
    // values have to be parted by exactly one blank.
    QTest::newRow("two blanks in values") << QByteArray("deviceValues=\"1 20 30 40\"")
                                          << QByteArray("deviceValues=\"1  20 30 40\"") << 70011;
    QTest::newRow("patch of another colour space") << QByteArray("colorSpace=\"CMYK\" deviceValues=\"1 ")
                                                   << QByteArray("colorSpace=\"RGB\" deviceValues=\"1 ") << 70006;
    // Patches are placed either by Patch_ID or by index. The last one has an index where the
    // others have an ID, so no single numbering holds for the sheet.
    QTest::newRow("ID and index mixed") << QByteArray("Patch_ID=\"110\"") << QByteArray("index=\"10\"") << 70011;
}

void TestChartImport::iSisMalformed()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    QByteArray bytes = ISisXml();
    QVERIFY(bytes.contains(from));
    bytes.replace(from, to);
    QString summary;
    int patchCount = 0;
    QCOMPARE(ImportXml(bytes, summary, patchCount), FuncRetCode(code));
}

void TestChartImport::targetDescription_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("expected");
    // Location letters count the columns from the page's right-hand edge.
    QTest::newRow("placed by location")
        << QByteArray() << QByteArray()
        << QStringLiteral("TD chart/3|3000x2450|2x3@500,500 |1:0/0/2=10 2:0/1/2=20 3:0/0/1=30 4:0/1/1=40 "
                          "5:0/0/0=50 6:0/1/0=60");
    // Without the location field the patches fill the columns from left to right in file order, so
    // patch 1 is at column 0 and not at column 2 as above. The page stays the same, as its size
    // depends on the grid alone.
    QTest::newRow("without locations, strips down the columns")
        << QByteArray("SAMPLE_LOC") << QByteArray("SAMPLE_NAME")
        << QStringLiteral("TD chart/3|3000x2450|2x3@500,500 |1:0/0/0=10 2:0/1/0=20 3:0/0/1=30 4:0/1/1=40 "
                          "5:0/0/2=50 6:0/1/2=60");
    // The first patch decides which way is used: when its location is not A1, none of the
    // locations are followed, although the other five are still valid.
    QTest::newRow("first location not A1: strips")
        << QByteArray("\n1 A1 ") << QByteArray("\n1 Z1 ")
        << QStringLiteral("TD chart/3|3000x2450|2x3@500,500 |1:0/0/0=10 2:0/1/0=20 3:0/0/1=30 4:0/1/1=40 "
                          "5:0/0/2=50 6:0/1/2=60");
    // The negative height is replaced by 6 mm and the missing gaps are 0. The page is then 500 + 3
    // * 600 + 500 = 2800 wide and 500 + 2 * 600 + 500 = 2200 high. Without the recog element the
    // mode goes from 3 to 4.
    QTest::newRow("patch size not positive is 6 mm, no recognition mode")
        << QByteArray("<patchHeight>7 mm</patchHeight><horizontalGap>1mm</horizontalGap><verticalGap>0.5mm"
                      "</verticalGap><recog>Matrix</recog>")
        << QByteArray("<patchHeight>-7</patchHeight>")
        << QStringLiteral("TD chart/4|2800x2200|2x3@500,500 |1:0/0/2=10 2:0/1/2=20 3:0/0/1=30 4:0/1/1=40 "
                          "5:0/0/0=50 6:0/1/0=60");
}

void TestChartImport::targetDescription()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, expected);
    QByteArray bytes = TargetXml();
    if (!from.isEmpty()) {
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
    }
    QString summary;
    int patchCount = 0;
    QCOMPARE(ImportXml(bytes, summary, patchCount), FuncRetCode(0));
    QCOMPARE(summary, expected);
}

void TestChartImport::targetDescriptionMalformed_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("patchCount");
    // An element that is missing gives 70007, one with a value out of range 70006, and one that is
    // no number 70011. The last column is the patch count reported along with the refusal.
    QTest::newRow("no colour space") << QByteArray("<colorSpace>RGB</colorSpace>") << QByteArray() << 70007 << 0;
    QTest::newRow("colour space not RGB or CMYK") << QByteArray(">RGB<") << QByteArray(">5COLOR<") << 70006 << 0;
    QTest::newRow("no rows") << QByteArray("<rows>2</rows>") << QByteArray() << 70007 << 0;
    QTest::newRow("columns no number") << QByteArray("<columns>3<") << QByteArray("<columns>x<") << 70011 << 0;
    QTest::newRow("columns 0") << QByteArray("<columns>3<") << QByteArray("<columns>0<") << 70006 << 0;
    QTest::newRow("pages negative") << QByteArray("<pages>1<") << QByteArray("<pages>-1<") << 70006 << 0;
    // A gap of -6 mm takes away the whole 6 mm patch width, so all columns would lie on top of
    // each other.
    QTest::newRow("gap folding the patches") << QByteArray("<horizontalGap>1mm")
                                             << QByteArray("<horizontalGap>-6mm") << 70006 << 0;
    // Three patches of 90 m make a page of about 270 m, well beyond the limit.
    QTest::newRow("page beyond 100 m") << QByteArray("<patchWidth>6mm") << QByteArray("<patchWidth>90000mm")
                                       << 70006 << 0;
    QTest::newRow("no field list") << QByteArray("BEGIN_DATA_FORMAT") << QByteArray("BEGIN_FORMAT") << 70006 << 0;
    QTest::newRow("no sample ID") << QByteArray("SAMPLE_ID") << QByteArray("SAMPLE_NO") << 70006 << 0;
    QTest::newRow("channel missing") << QByteArray("RGB_B") << QByteArray("RGB_X") << 70006 << 0;
    QTest::newRow("no data") << QByteArray("\nBEGIN_DATA\n") << QByteArray("\nDATA\n") << 70006 << 0;
    // 6 patches in 3 rows fill 2 columns, not the 3 given. The file itself was read without error,
    // so the count 6 is reported, as a caller needs it to ask for another layout.
    QTest::newRow("layout does not fit: the patch count is reported")
        << QByteArray("<rows>2<") << QByteArray("<rows>3<") << 70006 << 6;
    QTest::newRow("ID no number") << QByteArray("\n3 B1") << QByteArray("\nx B1") << 70011 << 0;
    // 300 lies beyond the 255 of an RGB channel.
    QTest::newRow("value beyond range") << QByteArray("\n3 B1 30") << QByteArray("\n3 B1 300") << 70006 << 0;
    QTest::newRow("value no number") << QByteArray("\n3 B1 30") << QByteArray("\n3 B1 3x") << 70011 << 0;
    QTest::newRow("short line") << QByteArray("\n2 A2 20 0 0") << QByteArray("\n2 A2 20 0") << 70006 << 0;
    QTest::newRow("location row 0") << QByteArray("\n2 A2 ") << QByteArray("\n2 A0 ") << 70006 << 0;
    // In strip layout an ID that is no number gives 70006, while the same damage gives 70011 when
    // the patches are placed by location.
    QTest::newRow("strips with an ID no number")
        << QByteArray("SAMPLE_LOC RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n\nBEGIN_DATA\n1 A1")
        << QByteArray("SAMPLE_NAME RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n\nBEGIN_DATA\nx A1") << 70006 << 0;
    // The locations describe one page of 6 cells, so a second page would stay empty. The count is
    // reported as in the other case where the layout does not fit.
    QTest::newRow("two pages the locations do not hold") << QByteArray("<pages>1<") << QByteArray("<pages>2<")
                                                         << 70006 << 6;
}

void TestChartImport::targetDescriptionMalformed()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    QFETCH(int, patchCount);
    QByteArray bytes = TargetXml();
    // The fixture must still hold the text to be replaced, otherwise the row would import a valid
    // file.
    QVERIFY(bytes.contains(from));
    bytes.replace(from, to);
    QString summary;
    int reported = 0;
    QCOMPARE(ImportXml(bytes, summary, reported), FuncRetCode(code));
    QCOMPARE(reported, patchCount);
}

void TestChartImport::targetDescriptionQuotedLocation()
{
    // Mixes what the line reader has to cope with: blanks at the start, doubled blanks, a tab, all
    // three kinds of line ends, and a location with a blank inside quotes.
    QString text = QStringLiteral("BEGIN_DATA\r\n  1 \"A 1\"  10\t20 30\r\rEND_DATA\n4 B1 0 0 0\n");
    QStringList lines = CIODataFile::GetVRCCgatsLineData(text);
    // Lines come back trimmed, with runs of blanks and tabs made into one blank, and the empty
    // line between the two carriage returns is gone. The quotes stay in the text.
    QCOMPARE(lines, QStringList({ QStringLiteral("BEGIN_DATA"), QStringLiteral("1 \"A 1\" 10 20 30"),
                                  QStringLiteral("END_DATA"), QStringLiteral("4 B1 0 0 0") }));
    QCOMPARE(CIODataFile::SkipLine(lines, 0, QStringLiteral("END_DATA")), 3);
    QCOMPARE(CIODataFile::SkipLine(lines, 3, QStringLiteral("END_DATA")), 4);
    const QList<QStringList> data = CIODataFile::GetVRCCgatsPatchData(lines, QRegExp(), 1);
    // The patch after END_DATA is not part of the data, which leaves one row.
    QCOMPARE(data.size(), 1);
    // The channels stand again at fields 2 to 4.
    QCOMPARE(data.first(), QStringList({ QStringLiteral("1"), QStringLiteral("\"A"), QStringLiteral("10"),
                                         QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("30") }));
}

void TestChartImport::i1ProfilerCxf_data()
{
    QTest::addColumn<int>("objects");
    QTest::addColumn<bool>("spot");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("expected");
    // Strips of rows x pages run down the columns, page after page.
    const QString strips = QStringLiteral("/4|21000x29700|2x2@1200,1500 |1:0/0/0=10 2:0/1/0=20 5:0/0/1=50 6:0/1/1=60"
                                          "|21000x29700|2x2@1200,1500 |3:0/0/0=30 4:0/1/0=40 7:0/0/1=70 8:0/1/1=80");
    // Two rows on two pages make strips of 4: patches 1 and 2 fill the first column of page 1, 3
    // and 4 that of page 2, and 5 and 6 go on with the second column of page 1.
    QTest::newRow("i1iO") << 8 << false << QByteArray() << QByteArray() << strips;
    // This instrument derives the strip length from the patch count: 8 patches in 2 columns give
    // 4, the same as rows x pages here, so the chart is the same.
    QTest::newRow("i1Pro: strips of ceil(N / columns)")
        << 8 << false << QByteArray("\"i1iO\"") << QByteArray("\"i1Pro 2\"") << strips;
    // For this instrument page 1 is filled completely with patches 1 to 4 before page 2 gets 5 to
    // 8.
    QTest::newRow("i1iSis: sheets filled one after the other")
        << 8 << false << QByteArray("\"i1iO\"") << QByteArray("\"i1iSis\"")
        << QStringLiteral("/4|21000x29700|2x2@1200,1500 |1:0/0/0=10 2:0/1/0=20 3:0/0/1=30 4:0/1/1=40"
                          "|21000x29700|2x2@1200,1500 |5:0/0/0=50 6:0/1/0=60 7:0/0/1=70 8:0/1/1=80");
    // Without the width the page is made to fit: 500 + 2 * 800 + 500 = 2600 wide and 500 + 2 * 650
    // + 500 = 2300 high, for patches of 8 x 6.5 mm.
    QTest::newRow("no page width: fitted page at 5 mm despite margins")
        << 8 << false << QByteArray(" PageWidth=\"210\"") << QByteArray()
        << QStringLiteral("/4|2600x2300|2x2@500,500 |1:0/0/0=10 2:0/1/0=20 5:0/0/1=50 6:0/1/1=60"
                          "|2600x2300|2x2@500,500 |3:0/0/0=30 4:0/1/0=40 7:0/0/1=70 8:0/1/1=80");
    // Four objects fill one page of 2 x 2, so the row would fail if 0 pages were refused or taken
    // as no sheet.
    QTest::newRow("pages 0 is one page")
        << 4 << false << QByteArray("NumberPatchPages=\"2\"") << QByteArray("NumberPatchPages=\"0\"")
        << QStringLiteral("/4|21000x29700|2x2@1200,1500 |1:0/0/0=10 2:0/1/0=20 3:0/0/1=30 4:0/1/1=40");
    QTest::newRow("spot colour of the first extra ink") << 8 << true << QByteArray() << QByteArray() << strips;
}

void TestChartImport::i1ProfilerCxf()
{
    QFETCH(int, objects);
    QFETCH(bool, spot);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, expected);
    QByteArray bytes = CxfXml(objects, spot);
    if (!from.isEmpty()) {
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
    }
    const QString path = Write(QStringLiteral("chart.cxf"), bytes);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const FuncRetCode result = m_files.InputChartDefinition(read, kind, patchCount, path, 2);
    const QString summary = result == 0 ? DescribeChart(read) : QString();
    // Checks the channels DescribeChart does not show: black is 50 and the fifth channel holds the
    // spot percentage 5, or 0 for plain CMYK. The first test keeps Sheets from being read after a
    // failed import, and the result is kept as the chart is freed next.
    const bool spotRead = result == 0 && read.Sheets[0].PatchColors[0].ColorValue[3] == 50.0f
        && read.Sheets[0].PatchColors[0].ColorValue[4] == (spot ? 5.0f : 0.0f)
        && read.Sheets[0].PatchColors[0].ColorSpace == (spot ? ColorSpace5Colors : ColorSpaceCMYK);
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(0));
    QCOMPARE(kind, InputFileFormatI1ProfilerCxf);
    QCOMPARE(summary, expected);
    QVERIFY(spotRead);

    // Last, as it may skip: the fixtures are CxF3 documents (the layout block
    // lies in the custom resources).
    MERVIK_CXF3_SCHEMA_OR_SKIP(schema);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Once the schema is there xmllint has to be there too; unlike in xmlRoundTrip its absence is
    // a failure, as the fixtures would go unchecked otherwise.
    QVERIFY2(!xmllint.isEmpty(), "xmllint (libxml2-utils) is needed");
    QCOMPARE(QProcess::execute(xmllint, { QStringLiteral("--noout"), QStringLiteral("--schema"), schema, path }), 0);
}

void TestChartImport::i1ProfilerCxfMalformed_data()
{
    QTest::addColumn<bool>("spot");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // All rows expect 70013, as this format reports every fault with one code; hence the table has
    // no code column. The first column chooses the fixture with the spot colour or the one
    // without.
    QTest::newRow("no layout block") << false << QByteArray("xrp:Prism>") << QByteArray("xrp:Other>");
    QTest::newRow("other instrument") << false << QByteArray("\"i1iO\"") << QByteArray("\"SpectroScan\"");
    QTest::newRow("rows 0") << false << QByteArray("NumberPatchRows=\"2\"") << QByteArray("NumberPatchRows=\"0\"");
    QTest::newRow("columns no number") << false << QByteArray("NumberPatchColumns=\"2\"")
                                       << QByteArray("NumberPatchColumns=\"two\"");
    QTest::newRow("pages negative") << false << QByteArray("NumberPatchPages=\"2\"")
                                    << QByteArray("NumberPatchPages=\"-2\"");
    // 999999999 pages of 4 cells go beyond a 32-bit integer when multiplied, and no chart has that
    // many patches, so the count is refused before sheets are made.
    QTest::newRow("pages beyond any chart") << false << QByteArray("NumberPatchPages=\"2\"")
                                            << QByteArray("NumberPatchPages=\"999999999\"");
    QTest::newRow("patch width 0") << false << QByteArray("PatchSizeWidthValue=\"8\"")
                                   << QByteArray("PatchSizeWidthValue=\"0\"");
    QTest::newRow("patch height no number") << false << QByteArray("PatchSizeHeightValue=\"6.5\"")
                                            << QByteArray("PatchSizeHeightValue=\"high\"");
    QTest::newRow("colour space none") << false << QByteArray("ColorSpace=\"CMYK\"") << QByteArray("ColorSpace=\"9\"");
    // Schema-valid names whose digit lies beyond the last colour space (8 inks).
    QTest::newRow("colour space CMYKPlus5") << true << QByteArray("CMYKPlus1\"") << QByteArray("CMYKPlus5\"");
    QTest::newRow("colour space CMYKPlus9") << true << QByteArray("CMYKPlus1\"") << QByteArray("CMYKPlus9\"");
    // The number of extra inks is one digit right after the name: anything
    // else there is no colour space, not the digit it ends in, nor CMYK.
    QTest::newRow("colour space CMYKPlus-1") << true << QByteArray("CMYKPlus1\"") << QByteArray("CMYKPlus-1\"");
    QTest::newRow("colour space CMYKPlus+1") << true << QByteArray("CMYKPlus1\"") << QByteArray("CMYKPlus+1\"");
    QTest::newRow("colour space CMYKPlus 1") << true << QByteArray("CMYKPlus1\"") << QByteArray("CMYKPlus 1\"");
    QTest::newRow("colour space CMYKPlus11") << true << QByteArray("CMYKPlus1\"") << QByteArray("CMYKPlus11\"");
    // The name stops where the digit should be. It must not fall back to plain CMYK, although it
    // starts with that name and the patches have just the four channels.
    QTest::newRow("colour space CMYKPlus without digit")
        << false << QByteArray("ColorSpace=\"CMYK\"") << QByteArray("ColorSpace=\"CMYKPlus\"");
    QTest::newRow("colour space CMYK and a blank")
        << false << QByteArray("ColorSpace=\"CMYK\"") << QByteArray("ColorSpace=\"CMYK \"");
    QTest::newRow("no objects") << false << QByteArray("cc:ObjectCollection>") << QByteArray("cc:Objects>");
    // Takes out a channel whose value is 0. The missing element must not be read as 0, as that
    // would hide an incomplete colour.
    QTest::newRow("channel missing") << false << QByteArray("<cc:Magenta>0</cc:Magenta>") << QByteArray();
    QTest::newRow("channel no number") << false << QByteArray("<cc:Black>50<") << QByteArray("<cc:Black>x<");
    QTest::newRow("value beyond range") << false << QByteArray("<cc:Black>50<") << QByteArray("<cc:Black>500<");
    // Two pages of 2 x 3 have 12 cells. The 8 patches in strips of 4 need just 2 columns, so a
    // third would stay empty.
    QTest::newRow("patches do not fill the pages") << false << QByteArray("NumberPatchColumns=\"2\"")
                                                   << QByteArray("NumberPatchColumns=\"3\"");
    // Renames the ink in the list, so the spot colour of the patches refers to a name the list no
    // longer has.
    QTest::newRow("spot colour of no listed ink") << true << QByteArray("Orange|") << QByteArray("Green|");
    QTest::newRow("spot colour without percentage")
        << true << QByteArray("<cc:Percentage>5</cc:Percentage>") << QByteArray();
}

void TestChartImport::i1ProfilerCxfMalformed()
{
    QFETCH(bool, spot);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QByteArray bytes = CxfXml(8, spot);
    QVERIFY(bytes.contains(from));
    bytes.replace(from, to);
    QString summary;
    int patchCount = 0;
    // This goes through filter 0, while the test of valid files uses filter 2. Both lead to the
    // CxF reader, as only that one gives 70013.
    QCOMPARE(ImportXml(bytes, summary, patchCount), FuncRetCode(70013));
}

void TestChartImport::i1ProfilerCgats_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    // The first part is left empty, as the chart name and the mode are not compared. The page is
    // fitted around 2 x 2 patches of 6 mm: 500 + 1200 + 500 = 2200.
    const QString strips = QStringLiteral("|2200x2200|2x2@500,500 |1:0/0/0=10 2:0/1/0=20 5:0/0/1=50 6:0/1/1=60"
                                          "|2200x2200|2x2@500,500 |3:0/0/0=30 4:0/1/0=40 7:0/0/1=70 8:0/1/1=80");
    QTest::newRow("i1iO: strips of rows x pages") << QByteArray() << QByteArray() << 0 << strips;
    QTest::newRow("i1Pro: strips of ceil(N / columns)") << QByteArray("\"i1iO\"") << QByteArray("\"i1Pro\"") << 0
                                                        << strips;
    QTest::newRow("i1iSis: sheets filled one after the other")
        << QByteArray("\"i1iO\"") << QByteArray("\"i1iSis\"") << 0
        << QStringLiteral("|2200x2200|2x2@500,500 |1:0/0/0=10 2:0/1/0=20 3:0/0/1=30 4:0/1/1=40"
                          "|2200x2200|2x2@500,500 |5:0/0/0=50 6:0/1/0=60 7:0/0/1=70 8:0/1/1=80");
    QTest::newRow("no fields count") << QByteArray("NUMBER_OF_FIELDS\t6") << QByteArray("NUMBER_OF_FIELDS\t0")
                                     << 70018 << QString();
    // Two codes are in use: 70008 when the fields do not make up a colour, as with three fields or
    // a missing CMYK_K, and 70018 for the other faults of this format.
    QTest::newRow("three fields") << QByteArray("NUMBER_OF_FIELDS\t6") << QByteArray("NUMBER_OF_FIELDS\t3") << 70008
                                  << QString();
    QTest::newRow("no sample name") << QByteArray("SAMPLE_NAME") << QByteArray("SAMPLE_LOC") << 70018 << QString();
    QTest::newRow("channel field missing") << QByteArray("CMYK_K") << QByteArray("CMYK_X") << 70008 << QString();
    QTest::newRow("no sets") << QByteArray("NUMBER_OF_SETS\t8") << QByteArray("NUMBER_OF_SETS\t0") << 70018
                             << QString();
    QTest::newRow("ID no number") << QByteArray("\n3\tB1") << QByteArray("\nx\tB1") << 70018 << QString();
    // A1 marks the start of each page. With the first one renamed a single page start is left, so
    // a grid of 4 cells has to hold 8 patches.
    QTest::newRow("one page of four for eight patches") << QByteArray("\n1\tA1\t") << QByteArray("\n1\tQ1\t")
                                                        << 70018 << QString();
}

void TestChartImport::i1ProfilerCgats()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QByteArray bytes = I1ProfilerCgats();
    if (!from.isEmpty()) {
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
    }
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const FuncRetCode result =
        m_files.InputChartDefinition(read, kind, patchCount, Write(QStringLiteral("i1.txt"), bytes), 3);
    const QString summary = result == 0 ? DescribeChart(read) : QString();
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
    // Compares from the first separator on, which leaves out the chart name and the mode. After a
    // refusal both sides are empty.
    QCOMPARE(summary.section(QLatin1Char('|'), 1), expected.section(QLatin1Char('|'), 1));
}

void TestChartImport::targetDescriptionReimport_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    // This time the strips run from left to right, although the same fixture placed by its
    // locations runs from the right. The mode is 4 here, not the 3 the fixture's recog element
    // gives in the direct import.
    QTest::newRow("2 x 3") << 2 << 3 << 0
                           << QStringLiteral("TD chart/4|3000x2450|2x3@500,500 |1:0/0/0=10 2:0/1/0=20 3:0/0/1=30 "
                                             "4:0/1/1=40 5:0/0/2=50 6:0/1/2=60");
    // The short column starts one patch and one gap to the right: 500 + 600 + 100 = 1200. The page
    // height follows the full column: 500 + 4 * 700 + 3 * 50 + 500 = 3950.
    QTest::newRow("4 x 2: the short last column is an area of its own")
        << 4 << 2 << 0
        << QStringLiteral("TD chart/4|2300x3950|4x1@500,500 2x1@1200,500 |1:0/0/0=10 2:0/1/0=20 3:0/2/0=30 "
                          "4:0/3/0=40 5:1/0/0=50 6:1/1/0=60");
    // The area has just the 6 rows that are filled, but the page is made for the 8 rows asked for:
    // 500 + 8 * 700 + 7 * 50 + 500 = 6950.
    QTest::newRow("one column, shorter than the rows")
        << 8 << 1 << 0
        << QStringLiteral("TD chart/4|1600x6950|6x1@500,500 |1:0/0/0=10 2:0/1/0=20 3:0/2/0=30 4:0/3/0=40 5:0/4/0=50 6:0/5/0=60");
    // 2 x 2 cells are too few for 6 patches, and none may be dropped, so the layout is refused.
    QTest::newRow("columns that do not hold the patches") << 2 << 2 << 70006 << QString();
    QTest::newRow("rows 0") << 0 << 3 << 70006 << QString();
    // 100000 x 100000 is 10 to the power of 10 and does not fit into 32 bits; a cut product could
    // look like a small, valid grid.
    QTest::newRow("grid beyond any chart") << 100000 << 100000 << 70006 << QString();
}

void TestChartImport::targetDescriptionReimport()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QByteArray bytes = TargetXml();
    // Without locations the reader can't lay the chart out by itself, which is the case this
    // second import with given rows and columns is for.
    bytes.replace("SAMPLE_LOC", "SAMPLE_NAME");
    tChartDefinitionDataSheets read;
    // Calls the second import directly, with the rows and columns a user would have entered.
    const FuncRetCode result = m_files.InputChartDefinitionXmlFormatVRCUnknown(
        read, Write(QStringLiteral("reimport.xml"), bytes), rows, columns);
    const QString summary = result == 0 ? DescribeChart(read) : QString();
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
    QCOMPARE(summary, expected);
}

void TestChartImport::sharedCellRefused_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("patches"); // of the chart read when the code is 0

    // Own chart XML of one area: a Patch line given twice pushes the area's
    // last patch out of the count that is read.
    QByteArray own = WrittenXml();
    // Takes the first Patch element up to and including its line break, as the file has one patch
    // per line, and puts the copy in front of the original. The first cell is then named twice
    // while the stated counts stay as they were.
    const int patchAt = own.indexOf("<Patch ");
    const QByteArray patchLine = own.mid(patchAt, own.indexOf('\n', patchAt) + 1 - patchAt);
    own.insert(patchAt, patchLine);
    QTest::newRow("own chart XML: a Patch line twice") << 0 << own << 70005 << 0;

    // iSis: patches placed by index, one index given twice.
    QByteArray iSis = ISisXml();
    // Turns the IDs into indexes as in iSisChart; the next line then makes the second patch claim
    // the cell of the first.
    iSis.replace("Patch_ID=\"1", "index=\"");
    iSis.replace("index=\"02\"", "index=\"01\"");
    QTest::newRow("iSis: an index twice") << 0 << iSis << 70005 << 0;

    // Target description placed by location: B1 named twice, B2 never.
    QByteArray target = TargetXml();
    target.replace("\n4 B2 ", "\n4 B1 ");
    QTest::newRow("target description: a location twice") << 0 << target << 70005 << 0;

    // CGATS laid out by its locations (rows written row by row): B1 twice.
    QList<tCgatsPatch> twice = GridPatches(2, 2, false);
    // Row by row the four patches are A1, B1, A2 and B2, so number 3 is the one at B2. It now
    // names the cell of number 1.
    twice[3].Location = QStringLiteral("B1");
    QTest::newRow("CGATS: a sample location twice") << 3 << CgatsText(twice) << 70005 << 0;

    // Formats whose readers place the patches in file order: a line given
    // twice is a patch of its own cell, or the layout does not hold it.
    QTest::newRow("CSV: a line twice, each in a cell of its own")
        << 1 << QByteArray("SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,1,2,3\n1,1,2,3\n2,4,5,6\n") << 0 << 3;
    QByteArray i1 = I1ProfilerCgats();
    // The added line repeats patch 2 and the stated number of sets goes up with it, so the file is
    // consistent and the repeated line is the only thing unusual about it.
    i1.replace("\n3\tB1", "\n2\tA2\t20\t0\t0\t5\n3\tB1").replace("NUMBER_OF_SETS\t8", "NUMBER_OF_SETS\t9");
    QTest::newRow("i1Profiler CGATS: a line twice, each in a cell of its own") << 3 << i1 << 0 << 9;
    QByteArray cxf = CxfXml(8, false);
    const int objectAt = cxf.indexOf("   <cc:Object ");
    // Inserts a copy of the first object's line. The ninth object has no cell on two pages of 2 x
    // 2, so the chart is refused for its layout.
    cxf.insert(objectAt, cxf.mid(objectAt, cxf.indexOf('\n', objectAt) + 1 - objectAt));
    QTest::newRow("i1Profiler CxF: an object twice does not fit the pages") << 2 << cxf << 70013 << 0;
}

void TestChartImport::sharedCellRefused()
{
    QFETCH(int, filter);
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(int, patches);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const FuncRetCode result =
        m_files.InputChartDefinition(read, kind, patchCount, Write(QStringLiteral("twice"), bytes), filter);
    // Asked before the chart is freed, and after a successful import only. Two patches in one cell
    // would get a single measured colour, so no reader may hand out such a chart.
    const bool shared = result == 0 && CIODataFile::HasSharedCell(read);
    // Kept before FreeChart, as the chart is not to be read after it.
    const unsigned total = read.ChartPatchCount;
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
    QVERIFY(!shared);
    if (code == 0) {
        QCOMPARE(total, unsigned(patches));
    }
}

// Makes a main function with a QCoreApplication, so the tests run without a display. The moc file
// is included below because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestChartImport)
#include "tst_chartimport.moc"
