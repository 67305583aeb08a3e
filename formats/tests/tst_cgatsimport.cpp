// CGATS charts of other tools: the keyword and table operations over the
// shared tokenizer, the dispatch between the i1Profiler and the normal
// reader, the layout the keywords give, and the ISO 12642-2 re-import with
// the shipped patch-location table.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "CIODataFile.h"
#include "CModel.h"
#include "CgatsText.h"
#include "ChartImportFixtures.h"
#include "Paths.h"
#include "VR8SDKSimulator.h"

// IDs written in place of others: (ID, written instead).
using Replacements = QList<QPair<int, int>>;

namespace {

// A CGATS text whose first line is `first`, with the given channel fields
// and, for each of the four patches A1 A2 B1 B2, the channel values of
// `values` (as written) plus the patch number.
QByteArray FourPatches(const QByteArray& first, const QByteArray& fields, const QByteArray& values)
{
    // With the values "40 20 100" the first row reads 1 "A1" 40 20 100 1. All four patches share
    // these channel values, so the ID a case looks up does not change the colour it expects; the
    // closing patch number is no part of that colour.
    QByteArray text = first + "\n\nDESCRIPTOR \"four patches\"\nORIGINATOR \"by hand\"\nNUMBER_OF_FIELDS 6\n"
                              "BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC " + fields + "\nEND_DATA_FORMAT\n"
                              "NUMBER_OF_SETS 4\nBEGIN_DATA\n";
    // The letter is the column and the number the row, so the patches run down column A and then
    // down column B.
    const char* locations[] = { "A1", "A2", "B1", "B2" };
    for (int i = 0; i < 4; ++i) {
        text += QByteArray::number(i + 1) + " \"" + locations[i] + "\" " + values + " " + QByteArray::number(i + 1) + "\n";
    }
    return text + "END_DATA\n";
}

// An Argyll chart (first line CTI2) of four RGB patches A1 A2 B1 B2 whose
// values are written on the 0 to 255 scale: the second and fourth lie above
// 100, the first and third do not.
QByteArray ArgyllOn255()
{
    QByteArray text = "CTI2\t\t\t\t\n\nDESCRIPTOR\t\"Argyll Calibration Target chart information 2\"\n"
                      "ORIGINATOR\t\"Argyll targen\"\nNUMBER_OF_FIELDS\t5\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID\tSAMPLE_LOC\tRGB_R\tRGB_G\tRGB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS\t4\nBEGIN_DATA\n";
    // Row 1 alone could pass for per cent, and a scale judged patch by patch would turn its 40
    // into 102. The 221.96 and 255 further down settle the scale for the whole table.
    const char* rows[] = { "1\t\"A1\"\t40\t20\t100\n", "2\t\"A2\"\t221.96\t150\t0\n",
                           "3\t\"B1\"\t0\t0\t0\n", "4\t\"B2\"\t255\t101\t12.5\n" };
    for (const char* row : rows) {
        text += row;
    }
    return text + "END_DATA\n";
}

} // namespace

// Feeds the CGATS readers texts made in memory or taken from data files and compares result codes
// and charts. Qt Test calls initTestCase first and cleanupTestCase last, and runs a test once for
// each row of its _data partner. The model set up at the start is shared by the tests that need
// the patch-location table. A failing QCOMPARE or QVERIFY returns from the function at once, so
// the tests copy what they need out of a chart and free it before they check anything.
class TestCgatsImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void itemsOverTheStream();
    void leadingParts_data();
    void leadingParts();
    void streamLimits_data();
    void streamLimits();
    void dispatch_data();
    void dispatch();
    void keywordLayout_data();
    void keywordLayout();
    void iSisInfo_data();
    void iSisInfo();
    void iso12642Reimport_data();
    void iso12642Reimport();
    void iso12642PatchList();
    void statedSets_data();
    void statedSets();
    void setsFault_data();
    void setsFault();
    void argyllDeviceScale_data();
    void argyllDeviceScale();
    void importWritesNothingToTheOutput();

private:
    QString Write(const QString& name, const QByteArray& bytes);
    // Imports bytes as a CGATS file (result code) and describes the chart read (empty on failure).
    FuncRetCode ImportCgats(const QString& name, const QByteArray& bytes, QString& summary);
    // A CGATS file of the ISO 12642-2 target without locations: IDs 1 to
    // 1617 in file order, with the given IDs replaced.
    QByteArray IsoTarget(const Replacements& replaced = {}) const;
    // A short CGATS table written by hand: `rows` CMYK patches two a column
    // (A1 A2 B1 B2 ...) in the form `form` ("locations": blank-separated with
    // SAMPLE_LOC; "i1Profiler": tab-separated with SAMPLE_NAME, for the i1iO;
    // "no locations"); NUMBER_OF_SETS `stated` unless it is negative, END_DATA
    // when `end`.
    static QByteArray HandTable(const QString& form, int rows, int stated, bool end);

    QTemporaryDir m_dir;
    // The model is given the address of this list. Declared before m_model, it is destroyed after
    // it.
    QStringList m_arguments { QStringLiteral("Mervik") };
    // Made in initTestCase and dropped in cleanupTestCase, before the store directory is deleted.
    std::unique_ptr<CModel> m_model;
};

// The expected values follow from the factor 2.55 between per cent and the chart's RGB scale: 40
// 20 100 becomes 102 51 255. The layout column picks the import route, so that the scaling is
// shown on both.
void TestCgatsImport::argyllDeviceScale_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("layout"); // "locations" (the normal reader) or "2x2" (the user's rows and columns)
    QTest::addColumn<int>("id");
    QTest::addColumn<QVector<float>>("expected");
    // A file that cannot be opened gives an empty array, which the test refuses before it imports
    // anything.
    const auto argyll = [](const char* name) {
        QFile file(QStringLiteral(MERVIK_TEST_DATA_DIR "/data/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Argyll's own files: RGB per cent becomes the chart's 0 to 255.
    QTest::newRow("ColorCheckerDC.ti2 white patch") << argyll("ColorCheckerDC.ti2") << "locations" << 1
                                                    << QVector<float> { 242.9385f, 240.567f, 255.0f };
    // These are 10.1, 12.72 and 15.23 per cent times 2.55.
    QTest::newRow("ColorCheckerDC.ti2 dark patch") << argyll("ColorCheckerDC.ti2") << "locations" << 2
                                                   << QVector<float> { 25.755f, 32.436f, 38.8365f };
    QTest::newRow("ccxx.ti1 through rows and columns, red") << argyll("ccxx.ti1") << "2x2" << 2
                                                            << QVector<float> { 255.0f, 0.0f, 0.0f };
    QTest::newRow("ccxx.ti1 through rows and columns, white") << argyll("ccxx.ti1") << "2x2" << 1
                                                              << QVector<float> { 255.0f, 255.0f, 255.0f };
    const QByteArray rgb("RGB_R RGB_G RGB_B");
    QTest::newRow("CTI3 RGB") << FourPatches("CTI3", rgb, "40 20 100") << "locations" << 3
                              << QVector<float> { 102.0f, 51.0f, 255.0f };
    QTest::newRow("CTI1 RGB with blanks after the identifier")
        << FourPatches("CTI1   ", rgb, "40 20 100") << "locations" << 3 << QVector<float> { 102.0f, 51.0f, 255.0f };
    // CMYK is per cent in both; every other file is read as written.
    QTest::newRow("CTI2 CMYK") << FourPatches("CTI2", "CMYK_C CMYK_M CMYK_Y CMYK_K", "40 20 100 5") << "locations" << 2
                               << QVector<float> { 40.0f, 20.0f, 100.0f, 5.0f };
    // The same table as in the CTI3 row under another first line: the values stay 40 20 100
    // instead of becoming 102 51 255.
    QTest::newRow("CGATS.17 RGB") << FourPatches("CGATS.17", rgb, "40 20 100") << "locations" << 4
                                  << QVector<float> { 40.0f, 20.0f, 100.0f };
    QTest::newRow("CGATS.17 RGB, rows and columns") << FourPatches("CGATS.17", rgb, "40 20 100") << "2x2" << 4
                                                    << QVector<float> { 40.0f, 20.0f, 100.0f };
    // An Argyll file whose RGB values run past 100 is on the 0 to 255 scale.
    QTest::newRow("CTI2 RGB past 100, a value up to 100") << ArgyllOn255() << "locations" << 1
                                                          << QVector<float> { 40.0f, 20.0f, 100.0f };
    QTest::newRow("CTI2 RGB past 100, a value past 100") << ArgyllOn255() << "locations" << 2
                                                         << QVector<float> { 221.96f, 150.0f, 0.0f };
    // The layout given by rows and columns takes another entry point, which has to come to the
    // same scale.
    QTest::newRow("CTI2 RGB past 100, rows and columns") << ArgyllOn255() << "2x2" << 4
                                                         << QVector<float> { 255.0f, 101.0f, 12.5f };
    // The first line decides. Here CTI2 appears as a keyword on the second and third lines, and 40
    // must stay 40.
    QTest::newRow("CTI2 named on a later line only")
        << FourPatches("CGATS.17\nKEYWORD \"CTI2\"\nCTI2 \"1\"", rgb, "40 20 100") << "locations" << 1
        << QVector<float> { 40.0f, 20.0f, 100.0f };
}

void TestCgatsImport::argyllDeviceScale()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, layout);
    QFETCH(int, id);
    QFETCH(QVector<float>, expected);
    QVERIFY(!bytes.isEmpty());
    const QString path = Write(QStringLiteral("chart.ti"), bytes);
    CIODataFile files(nullptr);
    tChartDefinitionDataSheets read;
    FuncRetCode result;
    if (layout == QLatin1String("locations")) {
        InputFileFormatType kind = InputFileFormatNone;
        int patchCount = 0;
        result = files.InputChartDefinition(read, kind, patchCount, path, 3);
    } else {
        result = files.InputChartDefinitionCgatsFormatUnknown(read, path, 2, 2);
    }
    // Stays empty when the import fails or the ID is not in the chart, so the size check below
    // catches a missing patch.
    QVector<float> values;
    for (unsigned s = 0; result == 0 && s < read.SheetCount; ++s) {
        for (unsigned p = 0; p < read.Sheets[s].PatchCount; ++p) {
            const tChartDefinitionData::PatchColor& patch = read.Sheets[s].PatchColors[p];
            if (patch.ID == id) {
                // A patch has its colour space plus 2 channels in use; the rest of ColorValue is
                // not compared.
                values = QVector<float>(patch.ColorValue, patch.ColorValue + patch.ColorSpace + 2);
            }
        }
    }
    // Freed ahead of the checks, because a failing one leaves the function. The channel values
    // have been copied by now.
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(0));
    // The sizes must agree before the loop, which indexes both lists with one counter.
    QCOMPARE(values.size(), expected.size());
    for (int c = 0; c < values.size(); ++c) {
        // The scaled values are floats and rarely exact, so they are compared within a thousandth.
        QVERIFY2(std::fabs(values[c] - expected[c]) < 1e-3f,
                 qPrintable(QStringLiteral("channel %1: %2, expected %3").arg(c).arg(values[c]).arg(expected[c])));
    }
}

void TestCgatsImport::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QVERIFY(m_dir.isValid());
    // A model on a fresh store: the patch-location table is read from the
    // lists beside the program.
    QDir(GetHomeDirectory()).removeRecursively();
    // The simulated instrument keeps its state for the whole process, so it is cleared before a
    // model is initialised on it.
    VR8Sim_Reset();
    m_model.reset(new CModel(nullptr, &m_arguments));
    QCOMPARE(m_model->Initialize(), FuncRetCode(0));
    // 33 rows of 49 columns make 1617 cells, one for each ID of the ISO 12642-2 target that
    // IsoTarget writes.
    QCOMPARE(m_model->GetPatchLocationRowNumber(), 33);
    QCOMPARE(m_model->GetPatchLocationColumnNumber(), 49);
}

void TestCgatsImport::cleanupTestCase()
{
    // The model goes first, so that it is not left working on a store whose directory is already
    // deleted.
    m_model.reset();
    QDir(GetHomeDirectory()).removeRecursively();
}

QString TestCgatsImport::Write(const QString& name, const QByteArray& bytes)
{
    return WriteTestFile(m_dir, name, bytes);
}

FuncRetCode TestCgatsImport::ImportCgats(const QString& name, const QByteArray& bytes, QString& summary)
{
    CIODataFile files(nullptr);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const FuncRetCode result = files.InputChartDefinition(read, kind, patchCount, Write(name, bytes), 3);
    // Described before FreeChart releases the sheets. The summary is plain text, so callers can
    // compare it without owning a chart.
    summary = result == 0 ? DescribeChart(read) : QString();
    FreeChart(read);
    return result;
}

namespace {

// A Qt message handler is a plain function and cannot capture a local list, so the messages are
// collected here. The test clears the list before it installs the handler.
QStringList g_logged;

// Puts the category in front of the text, as in "mervik.chartimport: Recog Mode: 4", so that the
// test can check both at once.
void RecordMessage(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_logged << QString::fromLatin1(context.category) + QLatin1String(": ") + text;
}

} // namespace

// The same file is read twice: first with standard output and the Qt messages captured, when both
// must stay empty, then with the logging category enabled, when exactly one line must appear. The
// second read shows that the silence of the first comes from the filter and not from a message
// that no longer exists.
void TestCgatsImport::importWritesNothingToTheOutput()
{
    // A shipped program prints nothing: the recognition mode of a chart read
    // is a diagnostic of its own logging category, off unless enabled.
    const QString path = Write(QStringLiteral("quiet.txt"), I1ProfilerCgats(4));
    int recog = -1;
    // Both reads go through this one function, so they differ in the logging rules alone. The
    // recognition mode is noted before the chart is freed, for the line expected at the end.
    const auto import = [&path, &recog] {
        CIODataFile files(nullptr);
        tChartDefinitionDataSheets read;
        InputFileFormatType kind = InputFileFormatNone;
        int patchCount = 0;
        const FuncRetCode result = files.InputChartDefinition(read, kind, patchCount, path, 3);
        recog = int(read.Recog);
        FreeChart(read);
        return result;
    };

    // The standard output goes to a file while the chart is read.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray outPath = QFile::encodeName(dir.filePath(QStringLiteral("stdout.txt")));
    // Text still in the buffer belongs to the real output; without this flush it would land in the
    // capture file and look like output of the import.
    std::fflush(stdout);
    // Keeps a second descriptor of the real output, the way back once descriptor 1 points to the
    // file.
    const int saved = dup(STDOUT_FILENO);
    QVERIFY(saved >= 0);
    FILE* capture = std::fopen(outPath.constData(), "w");
    QVERIFY(capture);
    // Redirecting the descriptor rather than the stream also catches output that does not go
    // through stdio.
    QCOMPARE(dup2(fileno(capture), STDOUT_FILENO), STDOUT_FILENO);
    g_logged.clear();
    // Qt messages normally go to standard error, which the redirection does not cover, so they are
    // collected by a handler of their own.
    const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
    const FuncRetCode result = import();
    // Must come before the descriptor is switched back: text still buffered would otherwise go to
    // the real output and the capture file would seem empty.
    std::fflush(stdout);
    // The output is restored before the result checks, so that their failure messages reach the
    // console and not the file.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(capture);
    QFile written(QFile::decodeName(outPath));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(result, FuncRetCode(0));
    QCOMPARE(written.readAll(), QByteArray());
    QCOMPARE(g_logged, QStringList());

    // Enabled as a person would through QT_LOGGING_RULES, the line is there.
    QLoggingCategory::setFilterRules(QStringLiteral("mervik.chartimport.debug=true"));
    // The recording handler is still in place, and g_logged was just found empty, so whatever it
    // holds afterwards comes from this read.
    const FuncRetCode again = import();
    // The rules hold for the whole process; an empty string takes them back before the tests that
    // follow.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    QCOMPARE(again, FuncRetCode(0));
    QCOMPARE(g_logged, QStringList({ QStringLiteral("mervik.chartimport: Recog Mode: %1").arg(recog) }));
}

void TestCgatsImport::itemsOverTheStream()
{
    // The text mixes line ends: LF, CR LF after INSTRUMENTATION and a lone CR after the note. Row
    // 2 is found only if that CR ends the comment. The row behind END_DATA must not be read.
    QString text = QStringLiteral("CGATS.17\n#ISO 12642-2 target\nINSTRUMENTATION \"i1iO\"\r\n"
                                  "ORIGINATOR \"i1Profiler\" tool\nKEY\nNUMBER_OF_SETS \"2\"\n"
                                  "BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC\nEND_DATA_FORMAT\n"
                                  "BEGIN_DATA\n1 \"A 1\"\n# a note\r2\tA2\nEND_DATA\n3 A3\n");
    QTextStream stream(&text, QIODevice::ReadOnly);
    const QRegExp whiteSpace(QStringLiteral("\\s"));
    // The second part as written, and the search goes on after its line.
    QCOMPARE(CIODataFile::GetItemValue(stream, QStringLiteral("ORIGINATOR"), whiteSpace),
             QStringLiteral("\"i1Profiler\""));
    // INSTRUMENTATION stands above ORIGINATOR. The search runs forward from the current position,
    // so it finds nothing and ends at the end of the stream.
    QCOMPARE(CIODataFile::GetItemValue(stream, QStringLiteral("INSTRUMENTATION"), whiteSpace), QString());
    QVERIFY(stream.atEnd());
    // Back to the start, since the search before has used up the stream.
    stream.seek(0);
    // A key line of one part gives the empty value and is passed.
    QCOMPARE(CIODataFile::GetItemValue(stream, QStringLiteral("KEY"), QStringLiteral(" ")), QString());
    // The search has taken the KEY line and no more, so the next line is still there to read.
    QCOMPARE(stream.readLine(), QStringLiteral("NUMBER_OF_SETS \"2\""));
    // Leaves the stream just behind the line found, which is how a caller gets at the field names.
    QVERIFY(CIODataFile::FindItem(stream, QStringLiteral("BEGIN_DATA_FORMAT")));
    QCOMPARE(stream.readLine(), QStringLiteral("SAMPLE_ID SAMPLE_LOC"));
    QVERIFY(!CIODataFile::FindItem(stream, QStringLiteral("iSis_INFO")));

    // The header and the rows are read from the start whatever the position.
    const QStringList header = CIODataFile::GetCgatsFileHeader(stream);
    QCOMPARE(header.value(0), QStringLiteral("CGATS.17"));
    QCOMPARE(header.value(1), QStringLiteral("#ISO 12642-2 target"));
    // The header ends with the END_DATA_FORMAT line itself, so neither BEGIN_DATA nor the rows are
    // part of it.
    QCOMPARE(header.last(), QStringLiteral("END_DATA_FORMAT"));
    // With a separator the value is one part of the line, quotes included. Without one, as in the
    // next check, it is all that follows the key, down to the leading blank.
    QCOMPARE(CIODataFile::GetItemValue(header, QStringLiteral("NUMBER_OF_SETS"), whiteSpace),
             QStringLiteral("\"2\""));
    QCOMPARE(CIODataFile::GetItemValue(header, QStringLiteral("ORIGINATOR")), QStringLiteral(" \"i1Profiler\" tool"));
    QCOMPARE(CIODataFile::GetItemValue(header, QStringLiteral("iSis_INFO")), QString());
    const QList<QStringList> rows = CIODataFile::GetCgatsPatchData(stream, whiteSpace);
    // A quoted value with a blank in it stays one value and loses its quotes. The comment line
    // gives no row, and the row after END_DATA is left out.
    QCOMPARE(rows, (QList<QStringList> { { "1", "A 1" }, { "2", "A2" } }));
}

// A keyword line is split only as far as its value is needed, into the parts
// a whole split gives.
void TestCgatsImport::leadingParts_data()
{
    // The rows hold no expected parts: the test takes them from QString::split with empty parts
    // skipped.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("regExp");
    QTest::newRow("white space") << "  ORIGINATOR \t \"i1 Profiler\"  tool " << "\\s" << true;
    QTest::newRow("white space runs") << "KEY\t\tVALUE" << "\\s+" << true;
    QTest::newRow("one part") << "KEY" << "\\s" << true;
    QTest::newRow("separators only") << " \t " << "\\s" << true;
    QTest::newRow("empty") << "" << "\\s" << true;
    // This pattern also matches where there is no white space. A search that did not step on after
    // an empty match would never end.
    QTest::newRow("matches of no length") << "KEY VALUE" << "\\s*" << true;
    QTest::newRow("tab, empty parts dropped") << "\t\tNUMBER_OF_FIELDS\t\t6\t7" << "\t" << false;
    // The separator is the comma with its blank, so the parts are "a", "b," and "c": the first of
    // the two commas stays with b.
    QTest::newRow("text separator") << "a, b,, c" << ", " << false;
}

void TestCgatsImport::leadingParts()
{
    QFETCH(QString, line);
    QFETCH(QString, separator);
    QFETCH(bool, regExp);
    const QStringList whole =
        regExp ? line.split(QRegExp(separator), Qt::SkipEmptyParts) : line.split(separator, Qt::SkipEmptyParts);
    // Runs from no parts to one more than there are. For a line of three parts that is 0 to 4, and
    // asking for 4 must give the three.
    for (int count = 0; count <= whole.size() + 1; ++count) {
        const QStringList leading = regExp ? CCgatsText::LeadingParts(line, QRegExp(separator), count)
                                           : CCgatsText::LeadingParts(line, separator, count);
        QCOMPARE(leading, whole.mid(0, count));
    }
}

// The readers over a text stream hold no more than the file readers: a text
// beyond the import limits is refused while it is read.
void TestCgatsImport::streamLimits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("i1Profiler");
    QTest::addColumn<int>("code");
    const int limit = int(CIODataFile::IMPORT_PATCH_MAX);
    // 400 rows by 250 columns give 100000 patches, which fill the limit exactly and must still be
    // read.
    QList<tCgatsPatch> grid = GridPatches(400, 250, true);
    QTest::newRow("rows at the limit") << CgatsText(grid) << false << 0;
    // The extra patch continues column A below its 400 rows and takes a new ID, so the row count
    // is what the reader objects to.
    grid.append({ limit + 1, QStringLiteral("A401"), 400, 0 });
    QTest::newRow("one row more") << CgatsText(grid) << false << 70021;
    // The notes alone make up the full number of header lines allowed, so the ordinary keyword
    // lines carry the text over it.
    const QByteArray notes = QByteArray("NOTE x\n").repeated(CCgatsText::HEADER_LINE_MAX);
    QTest::newRow("keyword lines beyond the limit")
        << CgatsText(GridPatches(2, 3, true)).replace("CGATS.17\n", "CGATS.17\n" + notes) << false << 70021;
    QByteArray names = "SAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K";
    // Six names are there already, so numbering from 7 to the maximum plus 1 ends with exactly one
    // name too many.
    for (int f = 7; f <= CCgatsText::LINE_VALUE_MAX + 1; ++f) {
        names += " X" + QByteArray::number(f);
    }
    QTest::newRow("field names beyond 1024")
        << CgatsText(GridPatches(2, 3, true)).replace("SAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K", names)
        << false << 70021;
    QTest::newRow("i1Profiler") << I1ProfilerCgats(4) << true << 0;
    // The same excess of keyword lines as above, answered with this reader's own code, 70018
    // instead of 70021.
    QTest::newRow("i1Profiler, keyword lines beyond the limit")
        << I1ProfilerCgats(4).replace("NUMBER_OF_FIELDS", notes + "NUMBER_OF_FIELDS") << true << 70018;
}

void TestCgatsImport::streamLimits()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, i1Profiler);
    QFETCH(int, code);
    QString decoded = QString::fromUtf8(text);
    text.clear();
    // The stream reads from the string it points to, so decoded has to live as long as the stream.
    QTextStream stream(&decoded, QIODevice::ReadOnly);
    CIODataFile files(nullptr);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    const FuncRetCode result = i1Profiler
        ? files.InputChartDefinitionI1ProfilerCgats(read, stream, CIODataFile::I1PROFILER_MEASUREDEVICE_I1IO)
        : files.InputChartDefinitionNormalCgats(read, kind, patchCount, stream);
    // A refused text counts as consistent, since only an accepted chart has to hold together. The
    // check needs the sheets and so comes before FreeChart.
    const bool consistent = result != 0 || files.IsConsistentChart(read);
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
    QVERIFY(consistent);
}

// Each row changes one part of a valid i1Profiler file. Import succeeds in all of them; the
// recognition mode alone tells which reader was chosen.
void TestCgatsImport::dispatch_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("recog"); // 0: the i1Profiler reader, 4: the normal reader
    QTest::newRow("i1Profiler for the i1iO") << QByteArray() << QByteArray() << 0;
    QTest::newRow("INSTRUMENTATION before ORIGINATOR")
        << QByteArray("ORIGINATOR\t\"i1Profiler\"\nINSTRUMENTATION\t\"i1iO\"\n")
        << QByteArray("INSTRUMENTATION\t\"i1iO\"\nORIGINATOR\t\"i1Profiler\"\n") << 4;
    // The line still mentions i1Profiler, but in a remark behind the second token, so the file
    // goes to the normal reader.
    QTest::newRow("ORIGINATOR judged by its second token")
        << QByteArray("ORIGINATOR\t\"i1Profiler\"") << QByteArray("ORIGINATOR\t\"Mervik\"\t# from i1Profiler") << 4;
    // An unknown instrument name is no error: the file falls to the normal reader.
    QTest::newRow("an instrument of no type") << QByteArray("\"i1iO\"") << QByteArray("\"I1PRO\"") << 4;
}

void TestCgatsImport::dispatch()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, recog);
    QByteArray bytes = I1ProfilerCgats(4);
    if (!from.isEmpty()) {
        // Without this check a changed fixture would make the replacement do nothing, and the row
        // would test the unaltered file.
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
    }
    QString summary;
    const FuncRetCode result = ImportCgats("i1.txt", bytes, summary);
    QCOMPARE(result, FuncRetCode(0));
    // Both readers lay the one page out alike; the normal one also sets the
    // recognition mode.
    QCOMPARE(summary, QStringLiteral("/%1|2200x2200|2x2@500,500 |1:0/0/0=10 2:0/1/0=20 3:0/0/1=30 4:0/1/1=40")
                          .arg(recog));
}

void TestCgatsImport::keywordLayout_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    // Locations written row by row; the row length lays the patches down the columns.
    QTest::newRow("LGOROWLENGTH 2 over A1 B1 A2 B2")
        << CgatsText(GridPatches(2, 2, false)).replace("NUMBER_OF_FIELDS", "LGOROWLENGTH 2\nNUMBER_OF_FIELDS")
        << QStringLiteral("/4|2200x2200|2x2@500,500 |1:0/0/0=1 2:0/1/0=2 3:0/0/1=3 4:0/1/1=4");
    // By location this is a grid of 2 rows and 4 columns. LGOROWLENGTH 4 in the cases below
    // overrides that, giving 4 patches in a column.
    const QByteArray eight = CgatsText(GridPatches(2, 4, true));
    // Each run of four patches is cut in two: 1 2 and 5 6 go to the first sheet as its two
    // columns, 3 4 and 7 8 to the second.
    QTest::newRow("NumberOfStrips 2: strips through two sheets")
        << QByteArray(eight).replace("NUMBER_OF_FIELDS", "LGOROWLENGTH 4\nNumberOfStrips 2\nNUMBER_OF_FIELDS")
        << QStringLiteral("/4|2200x2200|2x2@500,500 |1:0/0/0=1 2:0/1/0=2 5:0/0/1=5 6:0/1/1=6"
                          "|2200x2200|2x2@500,500 |3:0/0/0=3 4:0/1/0=4 7:0/0/1=7 8:0/1/1=8");
    // Patches run down a column of four, so patch 5 starts the second. The page is the grid plus
    // 500 on each side: 2 x 600 + 1000 = 2200 wide and 4 x 600 + 1000 = 3400 high.
    const QString oneSheet = QStringLiteral("/4|2200x3400|4x2@500,500 |1:0/0/0=1 2:0/1/0=2 3:0/2/0=3 4:0/3/0=4 "
                                            "5:0/0/1=5 6:0/1/1=6 7:0/2/1=7 8:0/3/1=8");
    QTest::newRow("NumberOfStrips \"2\" quoted is no number: one sheet")
        << QByteArray(eight).replace("NUMBER_OF_FIELDS", "LGOROWLENGTH 4\nNumberOfStrips \"2\"\nNUMBER_OF_FIELDS")
        << oneSheet;
    // The given patch size replaces the usual 600: 2 x 650 + 1000 = 2300 wide and 2 x 700 + 1000 =
    // 2400 high.
    QTest::newRow("iSis_INFO: columns and patch size given")
        << CgatsText(GridPatches(2, 2, true))
               .replace("NUMBER_OF_FIELDS",
                        "LGOROWLENGTH 2\niSis_INFO \"NumberOfColumns=2 PatchSizeX=6.5 PatchSizeY=7\"\nNUMBER_OF_FIELDS")
        << QStringLiteral("/4|2300x2400|2x2@500,500 |1:0/0/0=1 2:0/1/0=2 3:0/0/1=3 4:0/1/1=4");
    QTest::newRow("NumberOfStrips 0 is one sheet")
        << QByteArray(eight).replace("NUMBER_OF_FIELDS", "LGOROWLENGTH 4\nNumberOfStrips 0\nNUMBER_OF_FIELDS")
        << oneSheet;
}

void TestCgatsImport::keywordLayout()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QString summary;
    const FuncRetCode result = ImportCgats("strips.txt", text, summary);
    QCOMPARE(result, FuncRetCode(0));
    QCOMPARE(summary, expected);
}

// Sizes are given in millimetres and expected in hundredths, 6.5 becoming 650. The three entries
// are read independently, so a fault in one still leaves the others filled in beside the error
// code.
void TestCgatsImport::iSisInfo_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSize>("patchSize");
    // The value comes with its leading blank and quotes, the form GetItemValue returns when it is
    // given no separator.
    QTest::newRow("all three") << " \"NumberOfColumns=12 PatchSizeX=6.5 PatchSizeY=7\"" << 0 << 12 << QSize(650, 700);
    // 6.125 mm is 612.5 hundredths, which must round to 613 and not be cut to 612.
    QTest::newRow("half a hundredth up") << "NumberOfColumns=3 PatchSizeX=6.125 PatchSizeY=6" << 0 << 3
                                         << QSize(613, 600);
    // The -1 is the height of a default QSize, so it shows that a missing entry leaves that side
    // untouched.
    QTest::newRow("no patch height: the columns stay")
        << "NumberOfColumns=12 PatchSizeX=6.5" << 70022 << 12 << QSize(650, -1);
    QTest::newRow("columns no number") << "NumberOfColumns=x PatchSizeX=6.5 PatchSizeY=7" << 70022 << 0
                                       << QSize(650, 700);
}

void TestCgatsImport::iSisInfo()
{
    QFETCH(QString, info);
    QFETCH(int, code);
    QFETCH(int, columns);
    QFETCH(QSize, patchSize);
    int readColumns = 0;
    // Starts as -1 x -1, which no patch size in the data equals, so an entry that was not read can
    // be told from one that was.
    QSize readSize;
    QCOMPARE(CIODataFile::GetCgatsISisInfo(readColumns, readSize, info), FuncRetCode(code));
    QCOMPARE(readColumns, columns);
    QCOMPARE(readSize, patchSize);
}

// The cyan value follows the position in the file and not the ID written: with 700 replaced by
// 1618, that row still carries 700 % 101 = 94. The remainder keeps cyan within 0 to 100.
QByteArray TestCgatsImport::IsoTarget(const Replacements& replaced) const
{
    QByteArray text = "IT8.7/4 ISO 12642-2\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1617\nBEGIN_DATA\n";
    for (int id = 1; id <= 1617; ++id) {
        int written = id;
        for (const QPair<int, int>& change : replaced) {
            if (change.first == id) {
                written = change.second;
            }
        }
        text += QByteArray::number(written) + ' ' + QByteArray::number(id % 101) + " 0 0 0\n";
    }
    return text + "END_DATA\n";
}

// The first two rows read the complete target under either table. The other two change a single
// ID, so that the refusal can be laid to that ID.
void TestCgatsImport::iso12642Reimport_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Replacements>("replaced");
    QTest::addColumn<int>("code");
    QTest::newRow("visual order") << int(PatchLocationFirst) << Replacements {} << 0;
    QTest::newRow("random order") << int(PatchLocationSecond) << Replacements {} << 0;
    QTest::newRow("an ID the table does not know")
        << int(PatchLocationFirst) << Replacements { { 700, 1618 } } << 70024;
    // ID 701 is in the table, so the lookup succeeds both times; the import fails because the two
    // patches meet in one cell.
    QTest::newRow("an ID twice: two patches in one cell")
        << int(PatchLocationSecond) << Replacements { { 700, 701 } } << 70005;
}

void TestCgatsImport::iso12642Reimport()
{
    QFETCH(int, type);
    QFETCH(Replacements, replaced);
    QFETCH(int, code);
    const QString path = Write("iso.txt", IsoTarget(replaced));
    tChartDefinitionDataSheets read;
    // Goes through the model, because the patch-location table was loaded there.
    const FuncRetCode result = m_model->InputChartDefinitionCgatsFormatIso12642(read, path, PatchLocationType(type));
    // Every patch stands where the chosen table puts its ID.
    int misplaced = 0;
    for (unsigned s = 0; result == 0 && s < read.SheetCount; ++s) {
        for (unsigned p = 0; p < read.Sheets[s].PatchCount; ++p) {
            const tChartDefinitionData::PatchColor& patch = read.Sheets[s].PatchColors[p];
            const QPoint place = m_model->GetPatchLocation(patch.ID, PatchLocationType(type));
            // The table gives x as the column and y as the row, both counted from 1, while the
            // patch counts from 0. The cyan value is checked too, to show that a colour moved
            // together with its ID: patch 700 must have 94.
            if (place != QPoint(patch.Column + 1, patch.Row + 1) || patch.Area != 0
                || int(patch.ColorValue[0]) != patch.ID % 101) {
                // Counted instead of checked on the spot, since a failing check inside the loop
                // would leave the chart unfreed.
                ++misplaced;
            }
        }
    }
    const bool consistent = result != 0 || CIODataFile(nullptr).IsConsistentChart(read);
    const unsigned patches = read.ChartPatchCount;
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
    QVERIFY(consistent);
    QCOMPARE(misplaced, 0);
    if (code == 0) {
        QCOMPARE(patches, 1617u);
    }
}

// Calls the steps behind the re-import one by one: header, field map, rows, then the patch list.
// At this level a list the table cannot place gives 70025, where the whole import reports 70024
// for an unknown ID.
void TestCgatsImport::iso12642PatchList()
{
    QString text = QString::fromUtf8(IsoTarget({ { 5, 1618 } }));
    QTextStream stream(&text, QIODevice::ReadOnly);
    const QStringList header = CIODataFile::GetCgatsFileHeader(stream);
    QVector<int> fieldMap;
    ColorSpaceIndex colorSpace = ColorSpaceNone;
    // The 5 is the number of fields in the target: the ID and four CMYK channels, no location.
    QCOMPARE(CIODataFile::GetCgatsFieldsNoNormal(fieldMap, colorSpace, 5, header), FuncRetCode(0));
    QCOMPARE(colorSpace, ColorSpaceCMYK);
    const QList<QStringList> rows = CIODataFile::GetCgatsPatchData(stream, QRegExp(QStringLiteral("\\s")));
    QCOMPARE(rows.size(), 1617);
    // Made with the model, unlike in the tests that need no patch-location table.
    CIODataFile files(m_model.get());
    QList<tChartDefinitionData::PatchColor> patches;
    QCOMPARE(files.GetCgatsPatchListIso12465_2(patches, colorSpace, fieldMap, rows, PatchLocationFirst),
             FuncRetCode(70025));
    // A list shorter than the table is refused, not read past its end.
    patches.clear();
    // Leaving out the first five rows also drops the unknown ID 1618. The 1612 IDs that remain are
    // all in the table, so the refusal is due to the length alone.
    QCOMPARE(files.GetCgatsPatchListIso12465_2(patches, colorSpace, fieldMap, rows.mid(5), PatchLocationFirst),
             FuncRetCode(70025));
}

QByteArray TestCgatsImport::HandTable(const QString& form, int rows, int stated, bool end)
{
    const bool i1Profiler = form == QLatin1String("i1Profiler");
    const bool locations = form != QLatin1String("no locations");
    // The i1Profiler form is separated by tabs; in the other forms this holds a blank despite its
    // name.
    const QByteArray tab = i1Profiler ? "\t" : " ";
    QByteArray text = "CGATS.17\n";
    text += i1Profiler ? "ORIGINATOR\t\"i1Profiler\"\nINSTRUMENTATION\t\"i1iO\"\n" : "ORIGINATOR \"by hand\"\n";
    // Six fields are the ID, the location and four CMYK channels; without the location there are
    // five.
    text += "NUMBER_OF_FIELDS" + tab + (locations ? "6" : "5") + "\nBEGIN_DATA_FORMAT\nSAMPLE_ID" + tab;
    if (locations)
        text += (i1Profiler ? "SAMPLE_NAME" : "SAMPLE_LOC") + tab;
    text += "CMYK_C" + tab + "CMYK_M" + tab + "CMYK_Y" + tab + "CMYK_K\nEND_DATA_FORMAT\n";
    // Zero is written out as a stated count. Only a negative number leaves the line away.
    if (stated >= 0)
        text += "NUMBER_OF_SETS" + tab + QByteArray::number(stated) + "\n";
    text += "BEGIN_DATA\n";
    // Row 3 becomes 3 B1 30 0 0 0: (3 - 1) / 2 = 1 gives the letter B, and (3 - 1) % 2 + 1 gives
    // 1.
    for (int k = 1; k <= rows; ++k) {
        text += QByteArray::number(k) + tab;
        if (locations)
            text += char('A' + (k - 1) / 2) + QByteArray::number((k - 1) % 2 + 1) + tab;
        text += QByteArray::number(10 * k) + tab + "0" + tab + "0" + tab + "0\n";
    }
    // Without END_DATA the text simply stops after its last row, like a file that was cut at a
    // line end.
    return end ? text + "END_DATA\n" : text;
}

// A table whose rows are not the NUMBER_OF_SETS it states (a file cut short,
// with END_DATA or without, or rows it does not declare) is refused by every
// reader of the one CGATS parse, with that reader's code; a table that states
// no count, or the count it holds, is read as ever.
void TestCgatsImport::statedSets_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("asked"); // the patch count reported for the layout question
    struct Reader
    {
        const char* name;
        const char* form;
        // The code this reader answers when the rows are not as many as NUMBER_OF_SETS says.
        int refused;
        // The code when NUMBER_OF_SETS is left out; 0 means that the table is then read.
        int notStated;
    };
    const Reader readers[] = {
        { "chart import", "locations", 70021, 0 },
        // The i1Profiler reader wants the count stated.
        { "i1Profiler", "i1Profiler", 70018, 70018 },
        { "layout question", "no locations", 70021, 70021 },
        { "unknown-layout re-import", "no locations", 70024, 0 },
    };
    for (const Reader& r : readers) {
        const QString form = QLatin1String(r.form);
        const bool question = QLatin1String(r.name) == QLatin1String("layout question");
        // A table without locations cannot be laid out, so even a sound one gives 70021 here. The
        // reported patch count is what tells it from a refused table: 6 for six rows as stated, 0
        // for a mismatch.
        const int matched = question ? 70021 : 0;
        // Returns the new row by reference, so that the lines below can stream their columns into
        // it.
        const auto row = [&r](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(r.name), QLatin1String(what))));
        };
        row("cut short, END_DATA") << r.name << HandTable(form, 4, 6, true) << r.refused << 0;
        row("cut short, no END_DATA") << r.name << HandTable(form, 4, 6, false) << r.refused << 0;
        row("more rows than stated") << r.name << HandTable(form, 6, 4, true) << r.refused << 0;
        // A stated 0 is a count like others and does not match four rows, so it is refused and not
        // taken for a missing count.
        row("stated 0") << r.name << HandTable(form, 4, 0, true) << r.refused << 0;
        row("as stated, END_DATA") << r.name << HandTable(form, 6, 6, true) << matched << (question ? 6 : 0);
        row("as stated, no END_DATA") << r.name << HandTable(form, 4, 4, false) << matched << (question ? 4 : 0);
        row("not stated, END_DATA") << r.name << HandTable(form, 4, -1, true) << r.notStated << 0;
        row("not stated, no END_DATA") << r.name << HandTable(form, 6, -1, false) << r.notStated << 0;
    }
    const QByteArray iso = IsoTarget();
    // The rows stay at 1617 and the stated number moves, so the table has one row too many for its
    // own header.
    QTest::newRow("ISO 12642-2 re-import, one row more than stated")
        << "ISO 12642-2 re-import" << QByteArray(iso).replace("NUMBER_OF_SETS 1617", "NUMBER_OF_SETS 1616") << 70024
        << 0;
    QTest::newRow("ISO 12642-2 re-import, one row less than stated")
        << "ISO 12642-2 re-import" << QByteArray(iso).replace("NUMBER_OF_SETS 1617", "NUMBER_OF_SETS 1618") << 70024
        << 0;
    // The line end in the pattern matters: it keeps END_DATA_FORMAT, which begins alike, from
    // being damaged.
    QTest::newRow("ISO 12642-2 re-import, as stated, no END_DATA")
        << "ISO 12642-2 re-import" << QByteArray(iso).replace("END_DATA\n", "") << 0 << 0;
    QTest::newRow("ISO 12642-2 re-import, not stated")
        << "ISO 12642-2 re-import" << QByteArray(iso).replace("NUMBER_OF_SETS 1617\n", "") << 0 << 0;
}

void TestCgatsImport::statedSets()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(int, asked);
    const QString path = Write(QStringLiteral("sets.txt"), text);
    // The parser's own count of the rows present, whatever the header says. It sets the columns of
    // the unknown-layout case, 6 rows giving 3, and is the patch count expected of an accepted
    // chart.
    const int rows = CCgatsText::Parse(QString::fromUtf8(text), int(CIODataFile::IMPORT_PATCH_MAX)).rows.size();
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    FuncRetCode result = 0;
    if (reader == QLatin1String("unknown-layout re-import")) {
        // Two rows, as many columns as the patches read fill.
        result = m_model->InputChartDefinitionCgatsFormatUnknown(read, path, 2, (rows + 1) / 2);
    } else if (reader == QLatin1String("ISO 12642-2 re-import")) {
        result = m_model->InputChartDefinitionCgatsFormatIso12642(read, path, PatchLocationFirst);
    } else {
        // Chart import, i1Profiler and the layout question share this call; the text alone decides
        // which way it is read.
        result = m_model->InputChartDefinition(read, kind, patchCount, path, 3);
    }
    const unsigned patches = read.ChartPatchCount;
    const bool consistent = result != 0 || CIODataFile(nullptr).IsConsistentChart(read);
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
    // Checked for refused tables as well, which must report no count. The two re-imports do not
    // take patchCount, so it keeps its 0.
    QCOMPARE(patchCount, asked);
    QVERIFY(consistent);
    if (code == 0) {
        QCOMPARE(patches, unsigned(rows));
    }
}

// A table refused for its row count tells what it holds: the rows found,
// the NUMBER_OF_SETS declared and the line where its data ends (the END_DATA
// line, or the last line holding text), the same over every source of the
// one parse; any other file tells nothing of the kind.
void TestCgatsImport::setsFault_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stated");
    QTest::addColumn<int>("endLine");

    // HandTable: 8 lines before the first row (9 for the i1Profiler form).
    QByteArray cut = HandTable(QStringLiteral("locations"), 100, 240, false);
    cut.chop(4); // the last row ends in the middle, after its first values
    QTest::newRow("240 declared, cut short in the middle of row 100") << cut << 70021 << true << 100 << 240 << 108;
    QTest::newRow("cut short, END_DATA")
        << HandTable(QStringLiteral("locations"), 4, 6, true) << 70021 << true << 4 << 6 << 13;
    QTest::newRow("cut short, END_DATA missing")
        << HandTable(QStringLiteral("locations"), 4, 6, false) << 70021 << true << 4 << 6 << 12;
    QTest::newRow("cut short, END_DATA missing, blank lines after")
        << HandTable(QStringLiteral("locations"), 4, 6, false) + "\n \n\n" << 70021 << true << 4 << 6 << 12;
    // A CR LF pair is one line end; counted as two it would move the end of the data beyond 13.
    QTest::newRow("cut short, CR LF line ends")
        << HandTable(QStringLiteral("locations"), 4, 6, true).replace("\n", "\r\n") << 70021 << true << 4 << 6 << 13;
    QTest::newRow("more rows than declared, END_DATA")
        << HandTable(QStringLiteral("locations"), 6, 4, true) << 70021 << true << 6 << 4 << 15;
    QTest::newRow("more rows than declared, END_DATA missing")
        << HandTable(QStringLiteral("locations"), 6, 4, false) << 70021 << true << 6 << 4 << 14;
    QTest::newRow("no layout, cut short")
        << HandTable(QStringLiteral("no locations"), 4, 6, true) << 70021 << true << 4 << 6 << 13;
    QTest::newRow("i1Profiler, cut short, END_DATA missing")
        << HandTable(QStringLiteral("i1Profiler"), 4, 6, false) << 70018 << true << 4 << 6 << 13;
    QTest::newRow("as declared") << HandTable(QStringLiteral("locations"), 4, 4, true) << 0 << false << 4 << 4 << 13;
    QTest::newRow("none declared")
        << HandTable(QStringLiteral("locations"), 4, -1, true) << 0 << false << 4 << 0 << 12;
}

// Checks the fault twice: as the import hands it to its caller, and as the parse records it for
// each kind of source. The rows, count and end line are compared in the parse even where no fault
// is expected.
void TestCgatsImport::setsFault()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(bool, found);
    QFETCH(int, rows);
    QFETCH(int, stated);
    QFETCH(int, endLine);

    CIODataFile files(nullptr);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    CgatsSetsFault fault;
    const FuncRetCode result =
        files.InputChartDefinition(read, kind, patchCount, Write(QStringLiteral("sets.txt"), text), 3, &fault);
    FreeChart(read);
    QCOMPARE(result, FuncRetCode(code));
    QCOMPARE(fault.found, found);
    // Without a fault these fields carry no answer, so they are left unchecked.
    if (found) {
        QCOMPARE(fault.rows, rows);
        QCOMPARE(fault.stated, stated);
        QCOMPARE(fault.endLine, endLine);
    }

    // The parse itself, from decoded text, a stream and a file's lines.
    QString decoded = QString::fromUtf8(text);
    QTextStream stream(&decoded);
    CTextLineReader lines(text);
    // One text through the three sources the parser takes; the loop holds them to the same
    // numbers, so a line counted differently in one of them shows up.
    const CCgatsText parses[] = { CCgatsText::Parse(QString::fromUtf8(text), int(CIODataFile::IMPORT_PATCH_MAX)),
                                  CCgatsText::Parse(stream, int(CIODataFile::IMPORT_PATCH_MAX)),
                                  CCgatsText::Read(lines, int(CIODataFile::IMPORT_PATCH_MAX)) };
    for (const CCgatsText& cgats : parses) {
        QCOMPARE(cgats.setsMismatch, found);
        QCOMPARE(cgats.rows.size(), rows);
        QCOMPARE(cgats.statedSets, stated);
        QCOMPARE(cgats.dataEndLine, endLine);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestCgatsImport)
#include "tst_cgatsimport.moc"
