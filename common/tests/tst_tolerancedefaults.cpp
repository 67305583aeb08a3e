#include "common/ToleranceDefaults.h"

#include <QtTest>

namespace {

constexpr float Untouched = 9.25f; // what the caller's array held before

using Matrix = QVector<QVector<float>>; // [item][tile]

Matrix UntouchedMatrix()
{
    return Matrix(DIAGNOSE_FORMULA_COUNT, QVector<float>(DIAGNOSE_TILE_COUNT, Untouched));
}

QVector<float> Row(std::initializer_list<float> values)
{
    QVector<float> row(values);
    while (row.size() < DIAGNOSE_TILE_COUNT)
        row << Untouched;
    return row;
}

void Prefill(tToleranceSetting* items)
{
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

} // namespace

class TestToleranceDefaults : public QObject
{
    Q_OBJECT

private slots:
    void fromFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Matrix>("expected");

        QTest::newRow("no file") << false << QByteArray() << UntouchedMatrix();
        QTest::newRow("header only") << true << Header << UntouchedMatrix();

        Matrix two = UntouchedMatrix();
        two[0] = Row({ 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f });
        two[1] = Row({ 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2.5f });
        QTest::newRow("header and two lines set dL* and da*")
            << true
            << Header + "dL*\t0.5\t0.6\t0.7\t0.8\t0.9\t1.0\t1.1\t1.2\t1.3\t1.4\t1.5\t1.6\t1.7\t1.8\n"
                        "da*\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2\t2.5\n"
            << two;

        Matrix shortLine = UntouchedMatrix();
        shortLine[0] = Row({ 1.5f, 2.5f, 3.5f });
        shortLine[1] = Row({});
        QTest::newRow("short lines leave the missing tiles") << true << Header + "dL*\t1.5\t2.5\t3.5\nda*\n"
                                                             << shortLine;

        Matrix malformed = UntouchedMatrix();
        malformed[0] = Row({ 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 3 });
        QTest::newRow("fields that are not numbers read as 0")
            << true << Header + "dL*\tabc\t\t 0.25 \t1,5\tnan\tinf\t0x10\t1e0\t--1\t.\t-\t+\t\t3\n"
            << malformed;

        Matrix crlf = UntouchedMatrix();
        crlf[2] = Row({ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4 });
        QTest::newRow("CR LF line ends") << true
                                         << QByteArray("h\r\n\r\n\r\ndb*\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t4\r\n")
                                         << crlf;

        Matrix extra = UntouchedMatrix();
        for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f)
            extra[f] = QVector<float>(DIAGNOSE_TILE_COUNT, float(f + 1));
        QByteArray six = Header;
        for (int f = 1; f <= DIAGNOSE_FORMULA_COUNT + 2; ++f) {
            six += "x";
            for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
                six += "\t" + QByteArray::number(f);
            six += "\n";
        }
        QTest::newRow("lines after the fifth item are not used") << true << six << extra;

        Matrix longLine = UntouchedMatrix();
        longLine[4] = QVector<float>(DIAGNOSE_TILE_COUNT, 0.75f);
        QByteArray fifteen = "dE00";
        for (int t = 0; t < DIAGNOSE_TILE_COUNT + 5; ++t)
            fifteen += "\t0.75";
        QTest::newRow("fields beyond the fourteenth tile are ignored") << true << Header + "\n\n\n\n" + fifteen + "\n"
                                                                       << longLine;
    }

    void fromFile()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(Matrix, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("toleranceDefaultSetting.txt"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }

        tToleranceSetting items[DIAGNOSE_FORMULA_COUNT];
        Prefill(items);
        GetDefaultToleranceValue(items, path);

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
        GetDefaultToleranceValue(shipped);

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
    }

    void nullArrayIsIgnored() { GetDefaultToleranceValue(nullptr, QStringLiteral("/nonexistent")); }
};

QTEST_GUILESS_MAIN(TestToleranceDefaults)
#include "tst_tolerancedefaults.moc"
