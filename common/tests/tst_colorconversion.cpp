/*
 * Checks the conversions between sRGB, XYZ, L*a*b*, CMYK and ink tints, and the two functions that
 * turn patch or measured values into something to display. Most tests are table driven: a slot
 * ending in _data supplies rows, and the slot of the same name runs once for each. Results go
 * through COMPARE_NEAR with a tolerance chosen for that conversion: tight where the output is
 * unrounded, around 0.01 where channels are rounded to two decimals. Where an inverse exists,
 * several tests also convert back and compare with the input.
 */
#include "common/ColorConversion.h"

#include <QtTest>

#include <cmath>

using Triple = QVector<double>;
// Makes the vector type known to Qt's meta-type system, which addColumn and QFETCH need to store
// and fetch it.
Q_DECLARE_METATYPE(Triple)

// Compares float results with a tolerance stated by the caller.
static bool Near(const float* got, const Triple& want, double tolerance, QString* why)
{
    // The length comes from `want`, so `got` must have at least that many elements, and components
    // past the end of `want` go unchecked. Despite its name a Triple may therefore hold four or
    // eight values.
    for (int i = 0; i < want.size(); ++i) {
        // Written as a negated <= so that NaN fails: any comparison with NaN is false, and a plain
        // > would let it pass.
        if (!(std::fabs(got[i] - want[i]) <= tolerance)) {
            *why = QStringLiteral("component %1: got %2, want %3 (+-%4)")
                       .arg(i).arg(double(got[i]), 0, 'f', 6).arg(want[i], 0, 'f', 6).arg(tolerance);
            return false;
        }
    }
    return true;
}

// A macro and not a function, because QVERIFY2 has to return from the test itself and report the
// line of the caller. A braced list passed as an argument needs parentheses around it, as its
// commas would otherwise split it into several macro arguments.
#define COMPARE_NEAR(got, want, tol)                                                                    \
    do {                                                                                                \
        QString why_;                                                                                   \
        QVERIFY2(Near(got, want, tol, &why_), qPrintable(why_));                                        \
    } while (false)

// Takes L*, a* and b* as integers in hundredths, so 6800 stands for L* 68.00.
static tSetting::Channel Ink(const char* name, int l, int a, int b)
{
    tSetting::Channel c;
    c.Name = QString::fromLatin1(name);
    c.L = l;
    c.A = a;
    c.B = b;
    return c;
}

// The default ink channels of the settings (L*, a*, b* times 100).
static QList<tSetting::Channel> DefaultChannels()
{
    // The order matters: tests take cyan by index 0 and magenta by index 1, and the multi-ink
    // conversion pairs tint i with channel i.
    return { Ink("Cyan", 6800, -4600, -5100), Ink("Magenta", 5700, 8700, -600), Ink("Yellow", 10000, -600, 10200),
             Ink("Black", 1500, 200, 100),    Ink("Orange", 6900, 6400, 11200), Ink("Green", 3900, -6600, 2800),
             Ink("Red", 4900, 7900, 2000),    Ink("Blue", 3600, 6100, -11100) };
}

class TestColorConversion : public QObject
{
    Q_OBJECT

private slots:
    // sRGB primaries and white against the sRGB (D65) matrix columns as
    // published by B. Lindbloom, "RGB/XYZ Matrices" (sRGB row); the
    // tolerance is float precision on a 0..100 scale.
    void srgbToXyz_data()
    {
        QTest::addColumn<Triple>("rgb");
        QTest::addColumn<Triple>("xyz");
        QTest::newRow("white") << Triple{ 255, 255, 255 } << Triple{ 95.047, 100.0, 108.883 };
        QTest::newRow("red") << Triple{ 255, 0, 0 } << Triple{ 41.24564, 21.26729, 1.93339 };
        QTest::newRow("green") << Triple{ 0, 255, 0 } << Triple{ 35.75761, 71.51522, 11.9192 };
        QTest::newRow("blue") << Triple{ 0, 0, 255 } << Triple{ 18.04375, 7.2175, 95.03041 };
        QTest::newRow("black") << Triple{ 0, 0, 0 } << Triple{ 0, 0, 0 };
        // IEC 61966-2-1 curve: 128 -> 0.21586 linear; 10 lies on the linear toe (10/255/12.92).
        QTest::newRow("grey 128") << Triple{ 128, 128, 128 } << Triple{ 20.5169, 21.5861, 23.5035 };
        // 10 / 255 is 0.0392, just under the 0.04045 where the curve starts, so only the linear
        // branch gives the 0.30353 expected for Y.
        QTest::newRow("toe 10") << Triple{ 10, 10, 10 } << Triple{ 0.28850, 0.30353, 0.33050 };
    }

    void srgbToXyz()
    {
        QFETCH(Triple, rgb);
        QFETCH(Triple, xyz);
        const float in[3] = { float(rgb[0]), float(rgb[1]), float(rgb[2]) };
        float out[3];
        CalculateSRGBtoXYZ(out, in);
        COMPARE_NEAR(out, xyz, 0.0005);
    }

    void xyzToSrgb_data()
    {
        QTest::addColumn<Triple>("xyz");
        QTest::addColumn<Triple>("rgb");
        QTest::newRow("D65 white") << Triple{ 95.047, 100.0, 108.883 } << Triple{ 255, 255, 255 };
        QTest::newRow("red") << Triple{ 41.24564, 21.26729, 1.93339 } << Triple{ 255, 0, 0 };
        QTest::newRow("black") << Triple{ 0, 0, 0 } << Triple{ 0, 0, 0 };
        // Worked through the inverse matrix, X = 100 alone gives linear red 3.24, green -0.97 and
        // blue 0.0556. Red is cut to 255, green to 0 before the power function could make it NaN,
        // and blue encodes to 66.71.
        QTest::newRow("red beyond 1 clamps, negatives give 0") << Triple{ 100, 0, 0 } << Triple{ 255, 0, 66.71 };
        QTest::newRow("grey 128, two decimals") << Triple{ 20.5169, 21.5861, 23.5035 } << Triple{ 128, 128, 128 };
    }

    void xyzToSrgb()
    {
        QFETCH(Triple, xyz);
        QFETCH(Triple, rgb);
        const float in[3] = { float(xyz[0]), float(xyz[1]), float(xyz[2]) };
        float out[3];
        CalculateXYZtoSRGB(out, in);
        // Half of the 0.01 step, the most that rounding to two decimals can move a channel.
        COMPARE_NEAR(out, rgb, 0.005);
        // The limit leaves room for float storage: near 255 a float is off by up to about
        // 0.0000076, or 0.00076 after the multiplication by 100.
        for (float c : out) // channels carry two decimals at most
            QVERIFY(std::fabs(c * 100.0 - std::round(c * 100.0)) < 1e-3);
    }

    // Walks 24 colours, red in steps of 51 and green from 3 in steps of 84 with blue fixed, and
    // allows a little over one 0.01 step after both conversions.
    void srgbRoundTripKeepsTwoDecimals()
    {
        for (int r = 0; r <= 255; r += 51) {
            for (int g = 3; g <= 255; g += 84) {
                const float rgb[3] = { float(r), float(g), 17.0f };
                float xyz[3];
                float back[3];
                CalculateSRGBtoXYZ(xyz, rgb);
                CalculateXYZtoSRGB(back, xyz);
                COMPARE_NEAR(back, (Triple{ double(r), double(g), 17.0 }), 0.011);
            }
        }
    }

    // CIE 15:2004 L*a*b* with the D50 white: the white is L* 100; Y/Yn =
    // 0.184186 is L* 50 (cube of 66/116); Y/Yn = 0.005 lies on the linear
    // segment, L* = 903.3 * 0.005 = 4.5165.
    void xyzToLab_data()
    {
        QTest::addColumn<Triple>("xyz");
        QTest::addColumn<Triple>("lab");
        QTest::newRow("D50 white") << Triple{ 96.422, 100.0, 82.521 } << Triple{ 100, 0, 0 };
        QTest::newRow("L* 50 neutral") << Triple{ 96.422 * 0.184186, 18.4186, 82.521 * 0.184186 } << Triple{ 50, 0, 0 };
        QTest::newRow("dark neutral") << Triple{ 96.422 * 0.005, 0.5, 82.521 * 0.005 } << Triple{ 4.5165, 0, 0 };
        QTest::newRow("black") << Triple{ 0, 0, 0 } << Triple{ 0, 0, 0 };
    }

    void xyzToLab()
    {
        QFETCH(Triple, xyz);
        QFETCH(Triple, lab);
        const float in[3] = { float(xyz[0]), float(xyz[1]), float(xyz[2]) };
        float out[3];
        CalculateXYZtoLAB(out, in);
        COMPARE_NEAR(out, lab, 0.001);
        // Converts the computed L*a*b* back, not the value from the table, so rounding in the
        // table plays no part in the round trip.
        float back[3];
        CalculateLABtoXYZ(back, out);
        COMPARE_NEAR(back, xyz, 0.001);
    }

    // sRGB straight into L*a*b* with the D50 white, no adaptation.
    void srgbToLab_data()
    {
        QTest::addColumn<Triple>("rgb");
        QTest::addColumn<Triple>("lab");
        // White does not come out neutral because its D65 values are measured against the D50
        // white: Z is 108.883 / 82.521 = 1.319 times the reference, whose cube root 1.0968 gives
        // b* = 200 * (1 - 1.0968) = -19.36.
        QTest::newRow("white") << Triple{ 255, 255, 255 } << Triple{ 100.00, -2.39, -19.36 };
        QTest::newRow("red") << Triple{ 255, 0, 0 } << Triple{ 53.24, 78.28, 62.15 };
        QTest::newRow("black") << Triple{ 0, 0, 0 } << Triple{ 0, 0, 0 };
    }

    void srgbToLab()
    {
        QFETCH(Triple, rgb);
        QFETCH(Triple, lab);
        const float in[3] = { float(rgb[0]), float(rgb[1]), float(rgb[2]) };
        float out[3];
        CalculateSRGBtoLAB(out, in);
        COMPARE_NEAR(out, lab, 0.005);
        float back[3];
        CalculateLABtoSRGB(back, out);
        COMPARE_NEAR(back, rgb, 0.011);
    }

    void labToSrgb_data()
    {
        QTest::addColumn<Triple>("lab");
        QTest::addColumn<Triple>("rgb");
        // The reverse of the white row in srgbToLab: neutral L* 100 is the D50 white, which holds
        // less blue than sRGB white. Linear red comes to 1.18 and is cut to 255, while blue
        // reaches only 0.722, encoded as 220.87.
        QTest::newRow("L* 100 neutral is not sRGB white") << Triple{ 100, 0, 0 } << Triple{ 255, 252.26, 220.87 };
        QTest::newRow("black") << Triple{ 0, 0, 0 } << Triple{ 0, 0, 0 };
    }

    void labToSrgb()
    {
        QFETCH(Triple, lab);
        QFETCH(Triple, rgb);
        const float in[3] = { float(lab[0]), float(lab[1]), float(lab[2]) };
        float out[3];
        CalculateLABtoSRGB(out, in);
        COMPARE_NEAR(out, rgb, 0.001);
    }

    // Covers three rules for null. A null input leaves the output untouched in the five calls that
    // follow, a null output is ignored, and the two conversions between sRGB and L*a*b* treat a
    // null input as black and do write.
    void nullPointers()
    {
        float out[3] = { 7, 7, 7 };
        const float in[3] = { 1, 2, 3 };
        CalculateSRGBtoXYZ(out, nullptr);
        CalculateXYZtoSRGB(out, nullptr);
        CalculateXYZtoLAB(out, nullptr);
        CalculateLABtoXYZ(out, nullptr);
        CalculateSRGBtoCMYK(out, nullptr);
        COMPARE_NEAR(out, (Triple{ 7, 7, 7 }), 0.0);
        CalculateSRGBtoXYZ(nullptr, in);
        CalculateLABtoSRGB(nullptr, in);
        CalculateSRGBtoLAB(nullptr, in);

        CalculateSRGBtoLAB(out, nullptr); // no colour counts as black
        COMPARE_NEAR(out, (Triple{ 0, 0, 0 }), 1e-6);
        // Starts at 9 so that the zeros expected below prove the function wrote them.
        float rgb[3] = { 9, 9, 9 };
        CalculateLABtoSRGB(rgb, nullptr);
        COMPARE_NEAR(rgb, (Triple{ 0, 0, 0 }), 0.0);
    }

    void srgbToCmyk_data()
    {
        QTest::addColumn<Triple>("rgb");
        QTest::addColumn<Triple>("cmyk");
        QTest::newRow("red") << Triple{ 255, 0, 0 } << Triple{ 0, 100, 100, 0 };
        QTest::newRow("black") << Triple{ 0, 0, 0 } << Triple{ 0, 0, 0, 100 };
        QTest::newRow("white") << Triple{ 255, 255, 255 } << Triple{ 0, 0, 0, 0 };
        QTest::newRow("half cyan") << Triple{ 127.5, 255, 255 } << Triple{ 50, 0, 0, 0 };
        // The largest channel sets black: 1 - 200 / 255 = 21.57 %. The others are relative to it:
        // cyan (200 - 100) / 200 = 50 and magenta (200 - 150) / 200 = 25. The unrounded black is
        // 21.5686, so the 0.0001 tolerance also requires rounding to two decimals.
        QTest::newRow("with black") << Triple{ 100, 150, 200 } << Triple{ 50, 25, 0, 21.57 };
        // The largest channel is 0 here, the divisor in the ink formula, so this has to take the
        // same path as pure black.
        QTest::newRow("negative channel, no division by zero") << Triple{ -5, 0, 0 } << Triple{ 0, 0, 0, 100 };
    }

    void srgbToCmyk()
    {
        QFETCH(Triple, rgb);
        QFETCH(Triple, cmyk);
        const float in[3] = { float(rgb[0]), float(rgb[1]), float(rgb[2]) };
        float out[4];
        CalculateSRGBtoCMYK(out, in);
        COMPARE_NEAR(out, cmyk, 0.0001);
    }

    void cmykToSrgb_data()
    {
        QTest::addColumn<Triple>("cmyk");
        QTest::addColumn<Triple>("rgb");
        QTest::newRow("half cyan") << Triple{ 50, 0, 0, 0 } << Triple{ 127.5, 255, 255 };
        QTest::newRow("K 100") << Triple{ 20, 40, 60, 100 } << Triple{ 0, 0, 0 };
        QTest::newRow("paper") << Triple{ 0, 0, 0, 0 } << Triple{ 255, 255, 255 };
        // 255 * (1 - 0.2157) * (1 - 0.50) is 99.998, not quite 100, because the black value was
        // already rounded; the tolerance of 0.011 takes that up.
        QTest::newRow("with black") << Triple{ 50, 25, 0, 21.57 } << Triple{ 100, 150, 200 };
        QTest::newRow("full coverage") << Triple{ 100, 100, 100, 0 } << Triple{ 0, 0, 0 };
    }

    void cmykToSrgb()
    {
        QFETCH(Triple, cmyk);
        QFETCH(Triple, rgb);
        const float in[4] = { float(cmyk[0]), float(cmyk[1]), float(cmyk[2]), float(cmyk[3]) };
        float out[3];
        CalculateCMYKtoSRGB(out, in);
        COMPARE_NEAR(out, rgb, 0.011);
    }

    // Follows one ink, cyan, from no tone over half to full tone.
    void tintsMixTowardsPaperWhite()
    {
        const QList<tSetting::Channel> inks = DefaultChannels();
        float rgb[3];
        CalculateTONEtoSRGB(rgb, 0.0f, inks.at(0));
        COMPARE_NEAR(rgb, (Triple{ 255, 255, 255 }), 0.011);

        // Full tone: the ink's own L*a*b*.
        float full[3];
        const float cyanLab[3] = { 68.0f, -46.0f, -51.0f };
        CalculateLABtoSRGB(full, cyanLab);
        CalculateTONEtoSRGB(rgb, 100.0f, inks.at(0));
        // Zero tolerance: full tone must give exactly what the ink's L*a*b* gives, with no trace
        // of the mixing with paper.
        COMPARE_NEAR(rgb, (Triple{ full[0], full[1], full[2] }), 0.0);
        QVERIFY(rgb[0] < 100.0f && rgb[2] > 150.0f); // a cyan

        // Half tone lies between paper and full tone in every channel.
        float half[3];
        CalculateTONEtoSRGB(half, 50.0f, inks.at(0));
        for (int c = 0; c < 3; ++c)
            QVERIFY(half[c] <= 255.0f && half[c] >= rgb[c]);
    }

    // Each ink acts as a filter on the light left by the others, so the channels of the single-ink
    // colours are multiplied as fractions of 255. Channels of 200 and 100, for example, would mix
    // to 200 * 100 / 255 = 78.4.
    void multiInkMixesSubtractively()
    {
        const QList<tSetting::Channel> inks = DefaultChannels();
        const float none[8] = {};
        float rgb[3];
        CalculateTONEtoSRGB(rgb, 6, none, inks);
        COMPARE_NEAR(rgb, (Triple{ 255, 255, 255 }), 0.011);

        float cyan[3];
        float magenta[3];
        CalculateTONEtoSRGB(cyan, 100.0f, inks.at(0));
        CalculateTONEtoSRGB(magenta, 80.0f, inks.at(1));
        const float tints[5] = { 100.0f, 80.0f, 0.0f, 0.0f, 0.0f };
        CalculateTONEtoSRGB(rgb, 3, tints, inks);
        Triple product;
        for (int c = 0; c < 3; ++c)
            product.append(cyan[c] * (magenta[c] / 255.0) * 1.0); // paper-white inks keep the product
        // Wider than for a single ink, since the factors may already be rounded before they are
        // multiplied.
        COMPARE_NEAR(rgb, product, 0.02);

        // A channel list shorter than the colour space leaves the missing inks out.
        CalculateTONEtoSRGB(rgb, 6, tints, inks.mid(0, 1));
        // The second tint is 80, yet the result is cyan alone, because the shortened list has no
        // channel for it.
        COMPARE_NEAR(rgb, (Triple{ cyan[0], cyan[1], cyan[2] }), 0.0001);
    }

    void displayValuesOfAMeasuredColour()
    {
        const float white[3] = { 95.047f, 100.0f, 108.883f };
        // The -1 marks elements not yet written. The same array goes through all the calls below,
        // so their order matters: each comparison also shows how many elements that colour space
        // fills.
        float out[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
        ConvertColorSpaceData(out, 0, white, 0.0f);
        // Space 0 writes nothing, space 1 three values, space 2 four and space 4 six, the last
        // being copies of the tone value and not derived from the colour.
        COMPARE_NEAR(out, (Triple{ -1, -1, -1, -1, -1, -1, -1, -1 }), 0.0);
        ConvertColorSpaceData(out, 1, white, 0.0f);
        COMPARE_NEAR(out, (Triple{ 255, 255, 255, -1 }), 0.0);
        ConvertColorSpaceData(out, 2, white, 0.0f);
        COMPARE_NEAR(out, (Triple{ 0, 0, 0, 0, -1 }), 0.0);
        ConvertColorSpaceData(out, 4, white, 12.5f);
        COMPARE_NEAR(out, (Triple{ 12.5, 12.5, 12.5, 12.5, 12.5, 12.5, -1, -1 }), 0.0);
        ConvertColorSpaceData(out, 7, white, 3.0f);
        // Space 7 is not handled and must leave the array alone, so the values of the previous
        // call are still there and the 3.0 appears nowhere.
        COMPARE_NEAR(out, (Triple{ 12.5, 12.5, 12.5, 12.5, 12.5, 12.5, -1, -1 }), 0.0);
    }

    void screenColourOfAPatch_data()
    {
        QTest::addColumn<int>("space");
        QTest::addColumn<QVector<float>>("values");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("none is white") << 0 << QVector<float>{ 0, 0, 0 } << QColor(255, 255, 255);
        QTest::newRow("unknown is white") << 9 << QVector<float>{ 0, 0, 0 } << QColor(255, 255, 255);
        QTest::newRow("RGB") << 1 << QVector<float>{ 255, 128, 0 } << QColor(255, 128, 0);
        QTest::newRow("RGB out of range is held") << 1 << QVector<float>{ 300, -4, 0 } << QColor(255, 0, 0);
        QTest::newRow("CMYK red") << 2 << QVector<float>{ 0, 100, 100, 0 } << QColor(255, 0, 0);
        QTest::newRow("CMYK black") << 2 << QVector<float>{ 0, 0, 0, 100 } << QColor(0, 0, 0);
        QTest::newRow("inks at 0 are paper") << 5 << QVector<float>{ 0, 0, 0, 0, 0, 0, 0 } << QColor(255, 255, 255);
    }

    void screenColourOfAPatch()
    {
        QFETCH(int, space);
        QFETCH(QVector<float>, values);
        QFETCH(QColor, colour);
        tChartDefinitionData::PatchColor patch;
        patch.ColorSpace = space;
        // Copies as many values as the row has, up to seven; the remaining elements keep the
        // defaults of a newly declared patch.
        std::copy(values.begin(), values.end(), patch.ColorValue);
        // Converted to RGB and compared channel by channel, because QColor's own comparison also
        // looks at the colour model and would tell a CMYK red from an RGB red.
        const QColor got = CreateColor(patch, DefaultChannels()).toRgb();
        // An invalid QColor reads as opaque black, so without this check the CMYK black row could
        // pass on a colour that was never set.
        QVERIFY(got.isValid());
        QCOMPARE(got.alpha(), 255);
        QCOMPARE(got.red(), colour.red());
        QCOMPARE(got.green(), colour.green());
        QCOMPARE(got.blue(), colour.blue());
    }
};

// Runs with a QCoreApplication and needs no display; QColor is a plain value type and works
// without a GUI application. The moc file has to be included below because the Q_OBJECT class is
// declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestColorConversion)
#include "tst_colorconversion.moc"
