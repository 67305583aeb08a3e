// The number texts of the exchange files: exact values of the floats,
// rounded as Qt rounds, whatever the interface language.
#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

#include "NumberFormat.h"

// Checks FixedText, AppendFixed and AppendInteger against literal texts and against Qt's own
// number formatting. Qt Test runs the private slots as tests, except that fixed_data only fills
// the table whose rows are fed to fixed one at a time.
class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void fixed_data();
    void fixed();
    void agreesWithQtOverManyFloats();
    void integers();
};

void TestNumberFormat::fixed_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    // The float nearest 12.34 is about 12.34000015, so seven decimals show the stored value, not
    // the literal.
    QTest::newRow("float widened") << 12.34f << 7 << "12.3400002";
    QTest::newRow("spectral half") << 0.5f << 7 << "0.5000000";
    QTest::newRow("density") << 1.23456f << 3 << "1.235";
    QTest::newRow("tint") << 255.0f << 2 << "255.00";
    // 0.125 is exact in binary, hence a true tie; rounding to even would give 0.12.
    QTest::newRow("tie away from zero") << 0.125f << 2 << "0.13";
    QTest::newRow("negative tie") << -0.125f << 2 << "-0.13";
    QTest::newRow("density tie") << 1.0625f << 3 << "1.063";
    QTest::newRow("no decimals") << 2.5f << 0 << "3";
    // A nonzero value that rounds to zero keeps its sign; negative zero in the next row loses it.
    QTest::newRow("small negative") << -0.001f << 2 << "-0.00";
    QTest::newRow("negative zero") << -0.0f << 2 << "0.00";
    QTest::newRow("negative") << -14.875f << 2 << "-14.88";
    // Beyond the 64-bit integer range, yet every digit of the stored float is expected.
    QTest::newRow("large") << 1e20f << 2 << "100000002004087734272.00";
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 3 << "0.000";
}

void TestNumberFormat::fixed()
{
    QFETCH(float, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // German writes a decimal comma, so a text that followed the default locale would fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FixedText(value, decimals), expected);
    std::string appended = "x";
    AppendFixed(appended, value, decimals);
    QCOMPARE(QString::fromStdString(appended), "x" + expected);
    QLocale::setDefault(QLocale::c());
}

// Over floats of every magnitude an export meets, the texts are those of
// Qt's own fixed notation of the widened value.
void TestNumberFormat::agreesWithQtOverManyFloats()
{
    // The constant seed repeats the same values in each run, so a failure can be reproduced.
    QRandomGenerator random(20240301);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = i % 8;
        // Exponents run from -4 to 5.
        const float magnitude = std::pow(10.0f, float(int(random.bounded(10)) - 4));
        float value = float(random.generateDouble() * 2.0 - 1.0) * magnitude;
        // At i = 65 there is one decimal and the divisor is 4, so a numerator of 1 gives the tie
        // 0.25.
        if (i % 5 == 0) {
            // Exact binary fractions meet the ties.
            value = float(int(random.bounded(4000)) - 2000) / float(1 << (i % 9));
        }
        const QString expected = QString::number(double(value), 'f', decimals);
        const QString text = FixedText(value, decimals);
        // Only a zero value may differ, and only by Qt's minus sign.
        if (text != expected && !(value == 0.0f && expected == "-" + text)) {
            QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3, Qt %4")
                                 .arg(double(value), 0, 'g', 9).arg(decimals).arg(text, expected)));
        }
    }
}

void TestNumberFormat::integers()
{
    std::string text;
    AppendInteger(text, -42);
    text += ' ';
    // The largest signed 64-bit value.
    AppendInteger(text, 9223372036854775807LL);
    QCOMPARE(QString::fromStdString(text), QStringLiteral("-42 9223372036854775807"));
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
