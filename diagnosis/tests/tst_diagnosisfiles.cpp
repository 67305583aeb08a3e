// The standard-value file (written, read back, refused when damaged) and the verification result file.
#include "DiagnosisEvaluation.h"
#include "SettingRecords.h"
#include "StandardValueFile.h"
#include "VerificationResultFile.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Gives each tile and each band its own value, so a row or field that lands in the wrong place
// shows up in a comparison. Tile 0 starts with 0.0123457 and 0.0134568 and has Lab 95.50, -12.75,
// -20.00. The Lab steps are multiples of 0.25, so two decimals hold them exactly.
void FillRecords(tInstrumentStandardData* records)
{
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
        for (int j = 0; j < DIAGNOSE_SPECTRUM_COUNT; ++j)
            records[t].Spectrum[j] = 0.0123457f * float(t + 1) + 0.0011111f * float(j);
        records[t].Lab[0] = 95.5f - 6.25f * float(t);
        records[t].Lab[1] = -12.75f + 1.5f * float(t);
        records[t].Lab[2] = 3.25f * float(t) - 20.0f;
    }
}

// The limits are half a unit of the last decimal in the file: 5e-8 for spectra written with seven
// decimals, 0.005 for Lab written with two. Rounding in the text passes, a value from another tile
// does not.
bool SameRecords(const tInstrumentStandardData* a, const tInstrumentStandardData* b)
{
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
        for (int j = 0; j < DIAGNOSE_SPECTRUM_COUNT; ++j)
            if (std::fabs(a[t].Spectrum[j] - b[t].Spectrum[j]) > 5e-8f)
                return false;
        for (int c = 0; c < DIAGNOSE_LAB_COUNT; ++c)
            if (std::fabs(a[t].Lab[c] - b[t].Lab[c]) > 0.005f)
                return false;
    }
    return true;
}

// The creation time is fixed so that tests can expect the literal CREATED text. Only the serial
// varies, for the rows that check quotes and control characters.
QByteArray WrittenFile(const QString& serial = QStringLiteral("V8000001"))
{
    tInstrumentStandardData records[DIAGNOSE_TILE_COUNT];
    FillRecords(records);
    tInstrumentStandardInfo info;
    info.Device = 0;
    info.Serial = serial;
    return ComposeStandardValueFile(records, info, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)),
                                    tIlluminantDataList());
}

// Splitting a text that ends in a line feed yields one empty element more than it has lines, and
// that one is dropped unconditionally. The input must therefore end in a line feed, or its last
// real line would be lost.
QList<QByteArray> Lines(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
    lines.removeLast(); // after the final line end
    return lines;
}

// The inverse of Lines: each line, the last included, gets a line feed. A test can thus change one
// line and leave all other bytes as they were written.
QByteArray Joined(const QList<QByteArray>& lines)
{
    QByteArray file;
    for (const QByteArray& line : lines)
        file += line + '\n';
    return file;
}

// A minimal RFC 4180 reader: fields separated by commas, quoted fields with doubled quotes.
QList<QStringList> ParseCsv(const QString& text, bool* ok)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    *ok = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // This case must come before the closing quote, or the first quote of a doubled pair
            // would end the field. The pair adds one quote and the extra step skips its second
            // half, so "a""b,c" reads as a"b,c.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else if (c == QLatin1Char('"')) {
            *ok = false; // a quote inside an unquoted field
        } else if (c == QLatin1Char(',')) {
            // The field is stored even when it is empty, so a line ending in a comma gets an empty
            // last field. The item rows of the result file rely on this to count seven fields.
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    if (quoted || !field.isEmpty() || !row.isEmpty())
        *ok = false; // the last line must end with a line feed
    return rows;
}

// A passing verification whose numbers can be told apart in the output. Measured Lab is 10 x
// channel + tile and standard Lab lies 0.25 higher: WHITE (tile 0) measures 0, 10, 20 and BLACK
// (tile 13) has the standard 13.25, 23.25, 33.25.
tVerificationHistoryData Record()
{
    tVerificationHistoryData record;
    record.Device = 0;
    record.Serial = QStringLiteral("V8000001");
    record.Date = QStringLiteral("2016/05/10 14:23:45");
    record.Judgement = 1;
    record.MeasureCondition = 1;
    record.TileCount = DIAGNOSE_TILE_COUNT;
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
        tInstrumentMeasurementResult& tile = record.Tiles[t];
        tile.Tile = t;
        for (int c = 0; c < 3; ++c) {
            tile.MeasuredLab[c] = 10.0f * float(c) + float(t);
            tile.StandardLab[c] = 10.0f * float(c) + float(t) + 0.25f;
        }
        // Differences run 0.1 to 0.5 and tolerances 1 to 5 by index, so the column a value appears
        // in shows which index was written there. They are not calculated from the Lab values
        // above.
        for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
            tile.Difference[k] = 0.1f * float(k + 1);
            tile.Tolerance[k] = 1.0f + float(k);
            tile.Judgement[k] = 1;
            tile.Enabled[k] = DIAGNOSIS_ITEM_JUDGED;
        }
        for (int j = 0; j < DIAGNOSE_SPECTRUM_COUNT; ++j) {
            tile.MeasuredSpectrum[j] = 0.5f;
            tile.StandardSpectrum[j] = 0.25f;
        }
    }
    return record;
}

// The zone is state of the whole process. Changing the environment variable alone is not enough:
// tzset makes the C library read it again before the next local-time conversion.
void SetTimeZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once for each row, fetching the columns by name; the names and
// types in both must agree.
class TestDiagnosisFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also when a comparison failed and returned early, so
    // a zone set by createdOffset does not leak into the next test.
    void cleanup() { SetTimeZone("UTC"); }

    // Indices count from 0, so lines[n] is line n + 1 of the file: 15 header lines (0 to 14), 14
    // tile rows (15 to 28) and END_DATA at 29, 30 lines in all.
    void standardFileLayout()
    {
        const QList<QByteArray> lines = Lines(WrittenFile());
        QCOMPARE(lines.size(), STANDARD_VALUE_FILE_LINES);
        QCOMPARE(lines[0], QByteArray("ORIGINATOR\t\"QELVARIN, INC.\""));
        QCOMPARE(lines[2], QByteArray("CREATED\t\"2026-03-04T05:06:07\""));
        QCOMPARE(lines[3], QByteArray("INSTRUMENTATION\t\"QELVARIN, INC. VR-8\""));
        // The spelling of this keyword is part of the format. The reader compares it exactly and
        // refuses the usual spelling, as damagedStandardFile checks, so correcting it in one place
        // breaks reading of existing files.
        QCOMPARE(lines[5], QByteArray("MEASUREMENT_GEOMETORY\t\"45/0\""));
        QCOMPARE(lines[7], QByteArray("WEIGHTING_FUNCTION\t\"ILLUMINANT,D50\""));
        QCOMPARE(lines[8], QByteArray("WEIGHTING_FUNCTION\t\"OBSERVER,2 degree\""));
        // 40 fields are the tile name, 36 bands from 380 to 730 nm in steps of 10, and the three
        // Lab values.
        QCOMPARE(lines[9], QByteArray("NUMBER_OF_FIELDS\t40"));
        QVERIFY(lines[11].startsWith("TILENAME\tnm380\tnm390\t"));
        QVERIFY(lines[11].endsWith("\tnm730\tLAB_L\tLAB_A\tLAB_B"));
        QCOMPARE(lines[13], QByteArray("NUMBER_OF_SETS\t14"));
        QCOMPARE(lines[29], QByteArray("END_DATA"));
        QVERIFY(lines[15].startsWith("WHITE\t0.0123457\t0.0134568\t"));
        QVERIFY(lines[15].endsWith("\t95.50\t-12.75\t-20.00"));
        QVERIFY(lines[28].startsWith("BLACK\t"));
        // A tab at the end of a row would count as a 41st, empty field, which the reader refuses.
        // The writer must separate fields with tabs, not end them with one.
        for (int i = 15; i < 29; ++i) {
            QCOMPARE(lines[i].split('\t').size(), STANDARD_VALUE_FIELDS);
            QVERIFY(!lines[i].endsWith('\t'));
        }
    }

    // Variants of one file that the reader must accept with the same tile values; only the serial
    // differs between rows.
    void standardFileRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("date");
        // The expected date keeps its double quotes while the serial loses them: the reader
        // returns the CREATED value as it stands in the file.
        QTest::newRow("as written") << WrittenFile() << "V8000001" << "\"2026-03-04T05:06:07\"";
        QByteArray crlf = WrittenFile();
        crlf.replace("\n", "\r\n");
        QTest::newRow("CR LF line ends") << crlf << "V8000001" << "\"2026-03-04T05:06:07\"";
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + WrittenFile() << "V8000001"
                                         << "\"2026-03-04T05:06:07\"";
        QByteArray unquoted = WrittenFile();
        unquoted.replace("SERIAL\t\"V8000001\"", "SERIAL\tAB12");
        QTest::newRow("unquoted serial taken unchanged") << unquoted << "AB12" << "\"2026-03-04T05:06:07\"";
        // The reader decides by the leading quote alone and then drops the first and last
        // character without looking at what the last one is. A missing closing quote therefore
        // costs a character: "AB12 becomes AB1.
        QByteArray half = WrittenFile();
        half.replace("SERIAL\t\"V8000001\"", "SERIAL\t\"AB12");
        QTest::newRow("leading quote: first and last character go") << half << "AB1" << "\"2026-03-04T05:06:07\"";
        QTest::newRow("quote inside a serial") << WrittenFile(QStringLiteral("A\"B")) << "A\"B"
                                               << "\"2026-03-04T05:06:07\"";
        // A tab inside the serial would split its field and a line feed would shift all later
        // lines, so the writer leaves both out: V8, 00 and 1 join to V8001.
        QTest::newRow("control characters are not written") << WrittenFile(QStringLiteral("V8\t00\n1")) << "V8001"
                                                              << "\"2026-03-04T05:06:07\"";
        // Each row goes to the tile it names, wherever it stands.
        QList<QByteArray> reversed = Lines(WrittenFile());
        // The range covers the 14 tile rows only; the header and END_DATA keep their places, which
        // the reader checks by line.
        std::reverse(reversed.begin() + 15, reversed.begin() + 29);
        QTest::newRow("rows in reverse order, BLACK first") << Joined(reversed) << "V8000001"
                                                            << "\"2026-03-04T05:06:07\"";
        QList<QByteArray> swapped = Lines(WrittenFile());
        std::swap(swapped[21], swapped[22]); // RED and ORANGE
        QTest::newRow("two rows exchanged") << Joined(swapped) << "V8000001" << "\"2026-03-04T05:06:07\"";
    }

    void standardFileRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, serial);
        QFETCH(QString, date);
        tInstrumentStandardData expected[DIAGNOSE_TILE_COUNT];
        FillRecords(expected);
        tInstrumentStandardData records[DIAGNOSE_TILE_COUNT];
        tInstrumentStandardInfo info;
        // Starts at a value other than the expected 0, as line below starts at -1, so the test
        // fails if a successful read leaves either of them unset.
        info.Device = 3;
        int line = -1;
        QVERIFY(ParseStandardValueFile(file, records, info, &line));
        QCOMPARE(line, 0);
        QVERIFY(SameRecords(records, expected));
        QCOMPARE(info.Serial, serial);
        QCOMPARE(info.Date, date);
        QCOMPARE(info.Device, 0);
    }

    // The line column is the number, counted from 1, at which the reader must stop: a blank line
    // inserted at index 7 is reported as 8. Where the content ends too early it is the first
    // missing line, so an empty file gives 1. 0 means the bytes were refused as a whole, before
    // any line was looked at.
    void damagedStandardFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QList<QByteArray> lines = Lines(WrittenFile());

        QList<QByteArray> trailingTab = lines;
        trailingTab[15] += '\t';
        QTest::newRow("trailing TAB on line 16") << Joined(trailingTab) << 16;
        QList<QByteArray> blank = lines;
        blank.insert(7, QByteArray());
        QTest::newRow("blank line among the first 30") << Joined(blank) << 8;
        QTest::newRow("empty line after END_DATA") << WrittenFile() + "\n" << 31;
        // The extra row is a valid tile row, so it is its place after END_DATA that gets it
        // refused, not its content.
        QTest::newRow("a fifteenth record after END_DATA") << WrittenFile() + lines[20] + "\n" << 31;
        QTest::newRow("header only") << Joined(lines.mid(0, 15)) << 16;
        QTest::newRow("END_DATA missing") << Joined(lines.mid(0, 29)) << 30;
        QTest::newRow("empty") << QByteArray() << 1;
        QList<QByteArray> emptySerial = lines;
        emptySerial[4] = "SERIAL\t\"\"";
        QTest::newRow("serial of two double quotes") << Joined(emptySerial) << 5;
        QList<QByteArray> noSerial = lines;
        noSerial[4] = "SERIAL";
        QTest::newRow("SERIAL without a value") << Joined(noSerial) << 5;
        QList<QByteArray> noDate = lines;
        noDate[2] = "CREATED";
        QTest::newRow("CREATED without a value") << Joined(noDate) << 3;
        QList<QByteArray> keyword = lines;
        keyword[5] = "MEASUREMENT_GEOMETRY\t\"45/0\"";
        QTest::newRow("keyword spelt otherwise") << Joined(keyword) << 6;
        QList<QByteArray> lower = lines;
        lower[14] = "begin_data";
        QTest::newRow("keyword in lower case") << Joined(lower) << 15;
        for (const char* bad : { "nan", "inf", "-inf", "1e39", "0,5", "", "x" }) {
            QList<QByteArray> number = lines;
            QList<QByteArray> fields = number[22].split('\t');
            fields[37] = bad;
            number[22] = fields.join('\t');
            QTest::newRow(qPrintable(QStringLiteral("L* \"%1\"").arg(QLatin1String(bad)))) << Joined(number) << 23;
        }
        // Every tile is named once: a row naming no tile, or a tile twice, leaves a tile without values.
        const struct
        {
            const char* row;
            int index;          // of the data line renamed
            const char* name;
        } names[] = { { "a row naming no tile", 15, "T0" },
                      { "a row without a name", 20, "" },
                      { "a tile name in lower case", 15, "white" },
                      { "a tile named twice", 28, "WHITE" },
                      { "the name in quotes", 17, "\"MID GREY\"" } };
        for (const auto& rename : names) {
            QList<QByteArray> renamed = lines;
            renamed[rename.index] = rename.name + renamed[rename.index].mid(renamed[rename.index].indexOf('\t'));
            QTest::newRow(rename.row) << Joined(renamed) << rename.index + 1;
        }
        QList<QByteArray> shortLine = lines;
        // Cuts from the last tab to the end, the tab included. Leaving the tab would keep 40
        // fields with an empty one at the end, which is a different error.
        shortLine[28].chop(shortLine[28].size() - shortLine[28].lastIndexOf('\t'));
        QTest::newRow("data line of 39 fields") << Joined(shortLine) << 29;
        // A fixed pattern, so a failure can be repeated. As 37 is odd, each run of 256 bytes holds
        // every byte value once, including zero, line feeds and bytes that are not valid UTF-8.
        QByteArray binary(4096, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 37 + 11) & 0xFF);
        QTest::newRow("binary") << binary << 0;
        // The byte FF never occurs in UTF-8. The escape ends before the r because that is no
        // hexadecimal digit; a letter from a to f in its place would be taken into the escape.
        QTest::newRow("not UTF-8 in a field") << QByteArray(WrittenFile()).replace("Mervik", "M\xFFrvik") << 0;
    }

    void damagedStandardFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        tInstrumentStandardData records[DIAGNOSE_TILE_COUNT];
        // A marker that no file here contains. Lab is not marked, so the check below expects the 0
        // a new record starts with.
        for (auto& record : records)
            std::fill(std::begin(record.Spectrum), std::end(record.Spectrum), 7.0f);
        tInstrumentStandardInfo info;
        info.Device = 2;
        info.Serial = QStringLiteral("before");
        info.Date = QStringLiteral("then");
        // Neither 0 nor a line number, so a reader that reports no position fails even the rows
        // expecting 0.
        int at = -1;
        QVERIFY(!ParseStandardValueFile(file, records, info, &at));
        QCOMPARE(at, line);
        for (const auto& record : records) { // nothing changed
            QCOMPARE(record.Spectrum[0], 7.0f);
            QCOMPARE(record.Lab[0], 0.0f);
        }
        QCOMPARE(info.Device, 2);
        QCOMPARE(info.Serial, QStringLiteral("before"));
        QCOMPARE(info.Date, QStringLiteral("then"));
    }

    // The 97 lines are 12 header lines (0 to 11) and five blocks of 17: a BEGIN line, the column
    // names, 14 tiles and an END line. The blocks start at 12, 29, 46, 63 and 80, and tile t
    // stands at block start + 2 + t.
    void resultFile()
    {
        const QString text = ComposeVerificationResultFile(Record(), tIlluminantDataList());
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 98); // 97 lines and the empty rest after the last line end
        QCOMPARE(lines[0], QStringLiteral("DATA_IDENTIFIER,ABSOLUTE_VERIFICATION_DATA"));
        QCOMPARE(lines[1], QStringLiteral("FORMAT_VERSION,01.00"));
        QCOMPARE(lines[2], QStringLiteral("ORIGINATOR,\"QELVARIN, INC.\""));
        QCOMPARE(lines[3], QStringLiteral("FILE_DESCRIPTOR,\"Mervik\""));
        QCOMPARE(lines[5], QStringLiteral("INSTRUMENTATION,\"QELVARIN, INC. VR-8\""));
        QCOMPARE(lines[6], QStringLiteral("SERIAL,\"V8000001\""));
        QCOMPARE(lines[7], QStringLiteral("MEASUREMENT_GEOMETORY,\"45/0\""));
        QCOMPARE(lines[8], QStringLiteral("MEASUREMENT_SOURCE,\"D50\""));
        QCOMPARE(lines[9], QStringLiteral("WEIGHTING_FUNCTION,\"ILLUMINANT,D50\""));
        QCOMPARE(lines[10], QStringLiteral("WEIGHTING_FUNCTION,\"OBSERVER,2 degree\""));
        QCOMPARE(lines[11], QStringLiteral("VERIFICATION_RESULT_ALL_TILE,OK"));
        QCOMPARE(lines[12], QStringLiteral("BEGIN_MEASUREMENT_DATA"));
        QVERIFY(lines[13].startsWith(QStringLiteral("TILENAME,380nm,390nm,")));
        QVERIFY(lines[13].endsWith(QStringLiteral(",730nm,LAB_L,LAB_A,LAB_B")));
        QVERIFY(lines[14].startsWith(QStringLiteral("WHITE,0.5000000,")));
        QVERIFY(lines[14].endsWith(QStringLiteral(",0.5000000,0.00,10.00,20.00")));
        QCOMPARE(lines[28], QStringLiteral("END_MEASUREMENT_DATA"));
        QCOMPARE(lines[29], QStringLiteral("BEGIN_STANDARD_DATA"));
        QCOMPARE(lines[30], lines[13]);
        QVERIFY(lines[44].startsWith(QStringLiteral("BLACK,0.2500000,")));
        QVERIFY(lines[44].endsWith(QStringLiteral(",13.25,23.25,33.25")));
        QCOMPARE(lines[45], QStringLiteral("END_STANDARD_DATA"));
        QCOMPARE(lines[46], QStringLiteral("BEGIN_DIFFERENCE_DATA"));
        // The columns are items 3, 4, 0, 1, 2 of the record's arrays, so WHITE reads 0.40, 0.50,
        // 0.10, 0.20, 0.30. Item rows end in a comma while this line of names does not.
        QCOMPARE(lines[47], QStringLiteral("TILENAME,dE*ab,dE00,dL*,da*,db*"));
        QCOMPARE(lines[48], QStringLiteral("WHITE,0.40,0.50,0.10,0.20,0.30,")); // the file's item order
        QCOMPARE(lines[62], QStringLiteral("END_DIFFERENCE_DATA"));
        QCOMPARE(lines[64], lines[47]);
        QCOMPARE(lines[65], QStringLiteral("WHITE,4.00,5.00,1.00,2.00,3.00,"));
        QCOMPARE(lines[79], QStringLiteral("END_TOLERANCE_DATA"));
        QCOMPARE(lines[80], QStringLiteral("BEGIN_VERIFICATION_RESULT_TILE"));
        QCOMPARE(lines[82], QStringLiteral("WHITE,OK,OK,OK,OK,OK,"));
        QCOMPARE(lines[96], QStringLiteral("END_VERIFICATION_RESULT_TILE"));
    }

    void resultFileEdgeCases()
    {
        tVerificationHistoryData record = Record();
        // Switches all items of all tiles to not judged, so that the single item enabled further
        // down is the only result the file may show.
        for (auto& tile : record.Tiles)
            for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
                tile.Enabled[k] = 0;
                tile.Judgement[k] = 0;
            }
        record.Tiles[6].Difference[1] = -0.5f;
        // Two decimals would turn these small negative values and the negative zero into "-0.00".
        // The writer must drop the sign in Lab columns as well as in difference columns.
        record.Tiles[7].Difference[0] = -0.004f; // rounds to zero from below
        record.Tiles[7].Difference[2] = -0.0f;
        record.Tiles[7].MeasuredLab[0] = -0.001f;
        record.Tiles[6].Enabled[4] = DIAGNOSIS_ITEM_JUDGED; // dE00 of RED judged NG
        record.Judgement = 0;
        // Covers all three cases at once: the quote is doubled, the comma stays because the field
        // is quoted, and the control character is left out.
        record.Serial = QStringLiteral("a\"b,c\x01");
        const QString text = ComposeVerificationResultFile(record, tIlluminantDataList());
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines[11], QStringLiteral("VERIFICATION_RESULT_ALL_TILE,NG"));
        QCOMPARE(lines[6], QStringLiteral("SERIAL,\"a\"\"b,c\""));
        QCOMPARE(lines[54], QStringLiteral("RED,0.40,0.50,0.10,-0.50,0.30,"));
        QCOMPARE(lines[55], QStringLiteral("ORANGE,0.40,0.50,0.00,0.20,0.00,")); // never "-0.00"
        QVERIFY2(lines[21].endsWith(QStringLiteral(",0.00,17.00,27.00")), qPrintable(lines[21]));
        QCOMPARE(lines[88], QStringLiteral("RED,-,NG,-,-,-,"));
        int notJudged = 0;
        for (int i = 82; i < 96; ++i)
            notJudged += lines[i].split(QLatin1Char(',')).count(QStringLiteral("-"));
        QCOMPARE(notJudged, 69); // all 70 cells but the one judged

        // Read back by a CSV reader: the same serial, 40 fields in spectrum rows, 7 in item rows.
        bool ok = false;
        const QList<QStringList> rows = ParseCsv(text, &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 97);
        // The extra parentheses are needed: without them the preprocessor would take the comma
        // inside the braces as a separator of macro arguments.
        QCOMPARE(rows[6], (QStringList{ "SERIAL", "a\"b,c" }));
        QCOMPARE(rows[9], (QStringList{ "WEIGHTING_FUNCTION", "ILLUMINANT,D50" }));
        QCOMPARE(rows[20].size(), 40);
        QCOMPARE(rows[40].size(), 40);
        QCOMPARE(rows[54].size(), 7);
        QCOMPARE(rows[54].last(), QString());
        QCOMPARE(rows[47], (QStringList{ "TILENAME", "dE*ab", "dE00", "dL*", "da*", "db*" }));
    }

    // The record's date carries no zone; the offset must come from the zone in force on that date,
    // not today's. New York therefore gives -05:00 in January and -04:00 in July. UTC is written
    // as Z, and Kolkata covers an offset that is not a whole hour together with a leap day.
    void createdOffset_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTC") << QByteArray("UTC") << "2016/05/10 14:23:45" << "2016-05-10T14:23:45Z";
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << "2016/05/10 14:23:45" << "2016-05-10T14:23:45+09:00";
        QTest::newRow("New York in winter") << QByteArray("America/New_York") << "2016/01/10 08:00:00"
                                            << "2016-01-10T08:00:00-05:00";
        QTest::newRow("New York in summer") << QByteArray("America/New_York") << "2016/07/10 08:00:00"
                                            << "2016-07-10T08:00:00-04:00";
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << "2020/02/29 23:59:59"
                                 << "2020-02-29T23:59:59+05:30";
    }

    void createdOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        // Must come before both calls below, since they take the offset from the process's zone at
        // the moment they run.
        SetTimeZone(zone);
        QCOMPARE(VerificationCreatedText(date), expected);
        tVerificationHistoryData record = Record();
        record.Date = date;
        const QString text = ComposeVerificationResultFile(record, tIlluminantDataList());
        QCOMPARE(text.split(QLatin1Char('\n'))[4], QStringLiteral("CREATED,\"%1\"").arg(expected));
    }

    // The state is looked at first: only state 2 lets the judgement through as OK or NG. With
    // state 1 even a judgement of 1 gives a dash, so a partly checked item never reads as passed.
    void judgementText_data()
    {
        QTest::addColumn<int>("judgement");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("expected");
        QTest::newRow("judged OK") << 1 << 2 << "OK";
        QTest::newRow("judged NG") << 0 << 2 << "NG";
        QTest::newRow("any non-zero is OK") << 7 << 2 << "OK";
        QTest::newRow("not judged") << 0 << 0 << "-";
        QTest::newRow("partly checked is not judged") << 1 << 1 << "-";
    }

    void judgementText()
    {
        QFETCH(int, judgement);
        QFETCH(int, state);
        QFETCH(QString, expected);
        QCOMPARE(VerificationJudgementText(judgement, state), expected);
    }

    // Characters Windows forbids in file names are each replaced by an underscore, while control
    // characters vanish without a substitute. An empty serial still gives a usable name.
    void resultFileName_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "V8000001" << "V8000001_Result.csv";
        QTest::newRow("empty") << "" << "_Result.csv";
        QTest::newRow("the nine forbidden characters") << "a\\b/c:d*e?f\"g<h>i|j" << "a_b_c_d_e_f_g_h_i_j_Result.csv";
        QTest::newRow("control characters") << "V8\n\t1" << "V81_Result.csv";
    }

    void resultFileName()
    {
        QFETCH(QString, serial);
        QFETCH(QString, expected);
        QCOMPARE(VerificationResultFileName(serial), expected);
    }
};

// Supplies main with a QCoreApplication, so the tests run without a display. The include after it
// is required because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestDiagnosisFiles)
#include "tst_diagnosisfiles.moc"
