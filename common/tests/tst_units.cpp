/*
 * Checks the conversions between whole-number scaled lengths, shown values, millimetres and
 * pixels. A scaled length is an int in hundredths of a millimetre for unit 0 and thousandths of an
 * inch for unit 1, while a double is the value as shown, so the argument type picks the overload.
 * Slots ending in _data fill the table whose rows Qt Test feeds to the slot of the same name,
 * which fetches the cells by column name and type.
 */
#include "common/Units.h"

#include <QtTest>

#include <climits>

class TestUnits : public QObject
{
    Q_OBJECT

private slots:
    // Halves go towards positive infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2.
    void roundingIsHalfUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("scaled");
        QTest::newRow("2.5") << 2.5 << 0 << 3;
        QTest::newRow("-2.5") << -2.5 << 0 << -2;
        QTest::newRow("-2.6") << -2.6 << 0 << -3;
        QTest::newRow("-2.4") << -2.4 << 0 << -2;
        QTest::newRow("0.125 mm") << 0.125 << 2 << 13;
        QTest::newRow("8.268 inch") << 8.268 << 3 << 8268;
        // Converting an out-of-range double to int is undefined in C++, so the result has to stop
        // at the int limits.
        QTest::newRow("beyond int") << 1e12 << 0 << INT_MAX;
        QTest::newRow("below int") << -1e12 << 0 << INT_MIN;
    }

    void roundingIsHalfUp()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(int, scaled);
        QCOMPARE(ConvertData(value, decimals), scaled);
    }

    void scaledToShown()
    {
        QCOMPARE(ConvertData(21000, 2), 210.0);
        QCOMPARE(ConvertData(-5, 1), -0.5);
        QCOMPARE(ConvertUnitData(0u, 21000), 210.0);
        QCOMPARE(ConvertUnitData(1u, 8268), 8.268);
        // The literal must stay 1.0: as a double it is a shown inch and gives 1000, while an int 1
        // would mean a thousandth of an inch.
        QCOMPARE(ConvertUnitData(1u, 1.0), 1000);
        QCOMPARE(ConvertUnitData(0u, 12.345), 1235);
    }

    void unitTable()
    {
        QCOMPARE(GetUnitNameList(), QStringList({ "mm", "inch" }));
        QCOMPARE(GetUnitName(1), QStringLiteral("inch"));
        QCOMPARE(GetUnitDecimals(0), 2);
        QCOMPARE(GetUnitDecimals(1), 3);
        QCOMPARE(GetUnitSingleStep(0), 0.01);
        QCOMPARE(GetUnitSingleStep(1), 0.001);
    }

    // The source of FromMM is in hundredths of a millimetre for both units. The int source of ToMM
    // is scaled in the given unit, so 1000 in unit 1 is one inch, 25.4 mm.
    void toAndFromMillimetres()
    {
        QCOMPARE(ConvertUnitDataFromMM(1, 2540), 1.0);
        QCOMPARE(ConvertUnitDataFromMM(0, 2540), 25.4);
        QCOMPARE(ConvertUnitDataToMM(1, 1000), 25.4);
        QCOMPARE(ConvertUnitDataToMM(0, 2540), 25.4);
        QCOMPARE(ConvertUnitDataToMM(1, 2.0), 50.8);
        QCOMPARE(ConvertUnitDataToMM(0, 2.0), 2.0);
    }

    // A length shown in inches and typed back unchanged keeps its value.
    void typedBackLengths_data()
    {
        QTest::addColumn<unsigned>("unit");
        QTest::addColumn<int>("scaled");
        // The candidates are lengths in hundredths of a millimetre. 21000 is 8.2677 inch, shown as
        // 8.268, so typing 8268 returns 21000. Plain conversion gives 8.268 * 2540 = 21000.72,
        // hence 21001 when no candidate fits.
        QTest::addColumn<int>("mmA");
        QTest::addColumn<int>("mmB");
        QTest::addColumn<int>("mm100");
        QTest::newRow("A4 width, first candidate") << 1u << 8268 << 21000 << 0 << 21000;
        QTest::newRow("A4 width, second candidate") << 1u << 8268 << 0 << 21000 << 21000;
        QTest::newRow("A4 width, other candidates") << 1u << 8268 << 0 << 29700 << 21001;
        QTest::newRow("one inch") << 1u << 1000 << 2540 << 0 << 2540;
        QTest::newRow("mm ignores the candidates") << 0u << 12345 << 21000 << 29700 << 12345;
        QTest::newRow("mm, candidate would match") << 0u << 8268 << 21000 << 0 << 8268;
    }

    void typedBackLengths()
    {
        QFETCH(unsigned, unit);
        QFETCH(int, scaled);
        QFETCH(int, mmA);
        QFETCH(int, mmB);
        QFETCH(int, mm100);
        QCOMPARE(ConvertUnitDataToMM(unit, scaled, mmA, mmB), mm100);
        // The shown form of the same length has to find the same candidate as the scaled form.
        const double shown = scaled / (unit == 1 ? 1000.0 : 100.0);
        QCOMPARE(ConvertUnitDataToMM(unit, shown, mmA, mmB), mm100);
    }

    void shownFormConvertsFromTheDouble()
    {
        // 0.0004 inch is below the display step; the result comes from the
        // value itself, not from its rounded rendering.
        QCOMPARE(ConvertUnitDataToMM(1u, 1.0004, 0, 0), 2541); // 2541.016
        QCOMPARE(ConvertUnitDataToMM(0u, 1.125, 21000, 0), 113); // 112.5 up
    }

    // The expected value is pixels / dpi inches, scaled and rounded: 100 / 300 * 2540 = 846.67
    // gives 847. A dpi of 0 gives 0 instead of a division.
    void pixels_data()
    {
        QTest::addColumn<unsigned>("unit");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("scaled");
        QTest::newRow("100 px at 300 dpi in mm") << 0u << 100.0 << 300 << 847;
        QTest::newRow("28 px at 300 dpi in mm") << 0u << 28.0 << 300 << 237;
        QTest::newRow("300 px is one inch") << 1u << 300.0 << 300 << 1000;
        QTest::newRow("150 dpi") << 0u << 150.0 << 150 << 2540;
        QTest::newRow("negative half rounds up") << 1u << -1.0 << 2000 << 0; // -0.5 exactly
        QTest::newRow("no resolution") << 0u << 100.0 << 0 << 0;
    }

    void pixels()
    {
        QFETCH(unsigned, unit);
        QFETCH(double, pixels);
        QFETCH(int, dpi);
        QFETCH(int, scaled);
        QCOMPARE(ConvertUnitDataFromPixel(unit, pixels, dpi), scaled);
    }

    void toPixels()
    {
        QCOMPARE(ConvertUnitDataToPixel(0, 2540, 300), 300.0);
        QCOMPARE(ConvertUnitDataToPixel(1, 1000, 300), 300.0);
        // One millimetre is about 11.81 pixels. QCOMPARE compares doubles with a tolerance, so the
        // order of the operations here need not match the function's.
        QCOMPARE(ConvertUnitDataToPixel(0, 100, 300), 300.0 * 100 / 25.4 / 100); // not rounded
        QCOMPARE(ConvertUnitDataToPixel(0, 2540, 0), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"
