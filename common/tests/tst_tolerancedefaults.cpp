/*
 * Checks how default tolerances get from a tab-separated file into the caller's array of settings.
 * The tests fill that array with marker values, call the loader and compare every field. A good
 * file supplies its own numbers, a damaged one is replaced as a whole by the shipped tolerances,
 * and a missing one leaves the caller's tolerances alone. MERVIK_SOURCE_DIR must be defined as a
 * string literal when compiling, as the shipped file is read from the source tree.
 */
#include "common/ToleranceDefaults.h"

#include <QtTest>

namespace {

// The value is exact in binary and lies above the 5.0 that shippedFile allows, so a tolerance left
// unwritten cannot pass there.
constexpr float Untouched = 9.25f; // what the caller's array held before

using Matrix = QVector<QVector<float>>; // [item][tile]

Matrix UntouchedMatrix()
{
    return Matrix(DIAGNOSE_FORMULA_COUNT, QVector<float>(DIAGNOSE_TILE_COUNT, Untouched));
}

// The tolerances of the file installed beside the program, read from the
// source tree: what a damaged file falls back to.
Matrix ShippedMatrix()
{
    QFile file(QStringLiteral(MERVIK_SOURCE_DIR "/data/toleranceDefaultSetting.txt"));
    float read[DIAGNOSE_FORMULA_COUNT][DIAGNOSE_TILE_COUNT] = {};
    // An empty matrix reports the failure. The size check in fromFile stops on it before
    // expected[f][t] would index out of range.
    if (!file.open(QIODevice::ReadOnly) || !ParseDefaultToleranceFile(file.readAll(), read))
        return Matrix();
    Matrix m = UntouchedMatrix();
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f)
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
            m[f][t] = read[f][t];
    return m;
}

QVector<float> Row(std::initializer_list<float> values)
{
    // Missing values are filled up with the marker, so a row always has at least one entry per
    // tile.
    QVector<float> row(values);
    while (row.size() < DIAGNOSE_TILE_COUNT)
        row << Untouched;
    return row;
}

void Prefill(tToleranceSetting* items)
{
    // Every marker differs from what the loader must write (State 2, Formula f, Count
    // DIAGNOSE_TILE_COUNT, Tile t), so a skipped field shows up. The array must have
    // DIAGNOSE_FORMULA_COUNT elements.
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
        items[f] = tToleranceSetting{};
        items[f].State = 0;
        items[f].Formula = 77;
        items[f].Count = 3;
        for (auto& entry : items[f].Entries) {
            entry.Tile = 99;
            entry.Tolerance = Untouched;
        }
    }
}

const QByteArray Header = "Item\tWHITE\tPALE GREY\tMID GREY\tDIFF. GREY\tDEEP GREY\tDEEP PINK\tRED\tORANGE\tYELLOW\t"
                          "GREEN\tDIFF. GREEN\tCYAN\tDEEP BLUE\tBLACK\n";

// The header and one line per item of the matrix.
QByteArray Items(const Matrix& m)
{
    QByteArray text = Header;
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
        text += "item";
        // QByteArray::number writes six significant digits by default, so 0.6f appears as "0.6"
        // and not as 0.600000024. The replacements made in fromFile_data search for these short
        // forms.
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
            text += "\t" + QByteArray::number(m[f][t]);
        text += "\n";
    }
    return text;
}

} // namespace

class TestToleranceDefaults : public QObject
{
    Q_OBJECT

private slots:
    void fromFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<Matrix>("expected");

        QTest::newRow("no file") << false << QByteArray() << int(ToleranceFileMissing) << UntouchedMatrix();
        QTest::newRow("header only") << true << Header << int(ToleranceFileDamaged) << ShippedMatrix();
        QTest::newRow("empty file") << true << QByteArray() << int(ToleranceFileDamaged) << ShippedMatrix();

        Matrix five = UntouchedMatrix();
        // The tiles of item 0 all differ, and the other items have values of their own such as
        // 1.25 and 2.25, so swapped tiles or lines are noticed.
        five[0] = Row({ 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f });
        for (int f = 1; f < DIAGNOSE_FORMULA_COUNT; ++f)
            five[f] = QVector<float>(DIAGNOSE_TILE_COUNT, float(f) + 0.25f);
        five[1][13] = 2.5f;
        QTest::newRow("five item lines set every tolerance") << true << Items(five) << int(ToleranceFileRead) << five;
        QTest::newRow("byte-order mark") << true << "\xEF\xBB\xBF" + Items(five) << int(ToleranceFileRead) << five;
        QByteArray crlf = Items(five);
        crlf.replace("\n", "\r\n");
        QTest::newRow("CR LF line ends") << true << crlf << int(ToleranceFileRead) << five;
        QByteArray padded = Items(five);
        padded.replace("\t0.5\t", "\t 0.5 \t");
        QTest::newRow("blanks around a number") << true << padded << int(ToleranceFileRead) << five;

        // A damaged file gives the shipped tolerances, not those of its good
        // lines, and never 0.
        const QList<QByteArray> lines = Items(five).split('\n');
        // lines[0] is the header, so this content has just two items.
        QTest::newRow("only two item lines") << true << lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n"
                                             << int(ToleranceFileDamaged) << ShippedMatrix();
        QByteArray shortLine = Items(five);
        // 1.8 occurs once, at the end of item 0, so only that line loses a field.
        shortLine.replace("\t1.8\n", "\n");
        QTest::newRow("a line one field short") << true << shortLine << int(ToleranceFileDamaged) << ShippedMatrix();
        QByteArray blank = Items(five);
        // Header ends in a line feed, so the insertion puts the blank line where the first item
        // belongs.
        blank.insert(Header.size(), "\n");
        QTest::newRow("a blank line among the items") << true << blank << int(ToleranceFileDamaged)
                                                      << ShippedMatrix();
        // Each text replaces the second tile of item 0. Some are no numbers at all, while "0" and
        // "-1" are numbers but not positive, and "1e999" is too large for a float. One bad field
        // discards all the good ones.
        for (const char* bad : { "abc", "", "1,5", "nan", "inf", "-inf", "0", "-1", "0x10", "1e999", "--1" }) {
            QByteArray content = Items(five);
            content.replace("\t0.6\t", "\t" + QByteArray(bad) + "\t");
            QTest::newRow(qPrintable(QStringLiteral("field \"%1\"").arg(QLatin1String(bad))))
                << true << content << int(ToleranceFileDamaged) << ShippedMatrix();
        }
        // The search is case-sensitive and hits only "Item" in the header. Bytes that are not
        // UTF-8 thus damage the file even where no tolerance is affected.
        QTest::newRow("not UTF-8") << true << QByteArray(Items(five)).replace("Item", "\xFF\xFE")
                                   << int(ToleranceFileDamaged) << ShippedMatrix();
        // The good lines come first and the filling would only be a surplus line after them, so it
        // is the size alone that makes this file damaged.
        QTest::newRow("larger than the limit") << true << Items(five) + QByteArray(int(TOLERANCE_FILE_MAX_BYTES), '#')
                                               << int(ToleranceFileDamaged) << ShippedMatrix();

        Matrix extra = UntouchedMatrix();
        for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f)
            extra[f] = QVector<float>(DIAGNOSE_TILE_COUNT, float(f + 1));
        QByteArray six = Header;
        // Two lines more than there are formulas are written, the line numbered f holding f in
        // every tile. Only the first ones may arrive.
        for (int f = 1; f <= DIAGNOSE_FORMULA_COUNT + 2; ++f) {
            six += "x";
            for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
                six += "\t" + QByteArray::number(f);
            six += "\n";
        }
        QTest::newRow("lines after the fifth item are not used") << true << six << int(ToleranceFileRead) << extra;

        QByteArray longer = Items(five);
        // Within the tiles "-3" would make the file damaged; behind the last tile it is not looked
        // at.
        longer.replace("\t1.8\n", "\t1.8\t-3\tjunk\n");
        QTest::newRow("fields beyond the fourteenth tile are ignored") << true << longer << int(ToleranceFileRead)
                                                                       << five;
    }

    void fromFile()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(Matrix, expected);
        QCOMPARE(expected.size(), DIAGNOSE_FORMULA_COUNT); // the shipped file was read

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("toleranceDefaultSetting.txt"));
        // The file object ends with this block, which closes it and writes out its buffer before
        // the loader opens the same path. Without the block the folder stays empty and the file is
        // missing.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }

        tToleranceSetting items[DIAGNOSE_FORMULA_COUNT];
        Prefill(items);
        QCOMPARE(int(GetDefaultToleranceValue(items, path)), status);

        // State, Formula, Count and Tile are set in all three outcomes, even for a missing file;
        // only the tolerances depend on the status.
        for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
            QCOMPARE(items[f].State, 2);
            QCOMPARE(items[f].Formula, f);
            QCOMPARE(items[f].Count, DIAGNOSE_TILE_COUNT);
            for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
                QCOMPARE(items[f].Entries[t].Tile, t);
                QCOMPARE(items[f].Entries[t].Tolerance, expected[f][t]);
            }
        }
    }

    // The file shipped beside the program is found there and gives every
    // tile of every formula a positive tolerance.
    void shippedFile()
    {
        QVERIFY2(QFile::exists(GetDefaultToleranceFilePath()), qPrintable(GetDefaultToleranceFilePath()));
        tToleranceSetting shipped[DIAGNOSE_FORMULA_COUNT];
        Prefill(shipped);
        QCOMPARE(int(GetDefaultToleranceValue(shipped)), int(ToleranceFileRead));

        tToleranceSetting source[DIAGNOSE_FORMULA_COUNT];
        Prefill(source);
        GetDefaultToleranceValue(source, QStringLiteral(MERVIK_SOURCE_DIR "/data/toleranceDefaultSetting.txt"));

        for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
            for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
                const float tolerance = shipped[f].Entries[t].Tolerance;
                QVERIFY(tolerance > 0.0f && tolerance < 5.0f);
                QCOMPARE(tolerance, source[f].Entries[t].Tolerance);
            }
        }
        QCOMPARE(shipped[4].Entries[0].Tolerance, 0.8f); // dE00 of WHITE

        // The program's own copy, for a damaged file, equals the file.
        tToleranceSetting builtIn[DIAGNOSE_FORMULA_COUNT];
        Prefill(builtIn);
        // Whoever changes a number in the data file has to change it in SetShippedToleranceValue
        // as well, or the comparison below fails.
        SetShippedToleranceValue(builtIn);
        for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
            QCOMPARE(builtIn[f].State, 2);
            QCOMPARE(builtIn[f].Formula, f);
            for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
                QCOMPARE(builtIn[f].Entries[t].Tile, t);
                QCOMPARE(builtIn[f].Entries[t].Tolerance, shipped[f].Entries[t].Tolerance);
            }
        }
    }

    // Has no comparison: the test passes when the call returns without touching the null array.
    void nullArrayIsIgnored() { GetDefaultToleranceValue(nullptr, QStringLiteral("/nonexistent")); }
};

// Creates a QCoreApplication but no GUI, so code that asks for the application's folder works
// here.
QTEST_GUILESS_MAIN(TestToleranceDefaults)
#include "tst_tolerancedefaults.moc"
