// liblxcolor's user illuminants: which lights colours can be calculated under, and the emissive form that
// calculation takes of them.  The lights are rows of the library's own illuminant table, cut to bands.
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "lxcolor.h"

namespace {

using Powers = std::array<float, 97>;

// Row `identifier` of the illuminant table, kept from `first` to `last` nm and 0 elsewhere, times `scale`.
Powers Light(uint32_t identifier, int first = 300, int last = 780, float scale = 1.0f)
{
    Powers powers{};
    const tILLUMINANT* table = nullptr;
    int count = 0;
    if (GetIlluminantTable(&table, &count) != 0)
        return powers;
    for (int row = 0; row < count; ++row) {
        if (table[row].identifier != identifier)
            continue;
        for (int i = 0; i < 97; ++i) {
            const int nm = 300 + 5 * i;
            powers[size_t(i)] = nm >= first && nm <= last ? table[row].value[i] * scale : 0.0f;
        }
    }
    return powers;
}

} // namespace

Q_DECLARE_METATYPE(Powers)

class TestLxUserIlluminant : public QObject {
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void checkRefusesWhatItCannotRead();
    void emissiveForm();
    void emissiveFormRefusesWhatCannotBeUsed_data();
    void emissiveFormRefusesWhatCannotBeUsed();
};

void TestLxUserIlluminant::check_data()
{
    QTest::addColumn<Powers>("powers");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("detail");
    QTest::newRow("D65") << Light(ILLUMINANT_D65) << 0 << int(USER_ILLUMINANT_USABLE) << 0;
    QTest::newRow("A") << Light(ILLUMINANT_A) << 0 << int(USER_ILLUMINANT_USABLE) << 0;
    // Colours are related to the light's own white: its scale does not matter, down to the smallest
    // powers or up to the float range.
    QTest::newRow("D65 times 1e36") << Light(ILLUMINANT_D65, 300, 780, 1e36f) << 0 << int(USER_ILLUMINANT_USABLE) << 0;
    QTest::newRow("D65 times 1e-35") << Light(ILLUMINANT_D65, 300, 780, 1e-35f) << 0 << int(USER_ILLUMINANT_USABLE)
                                     << 0;
    QTest::newRow("all 0") << Powers{} << int(CALCOLOR_ERR_UNDEFINED) << int(USER_ILLUMINANT_DARK) << 0;
    Powers negative = Light(ILLUMINANT_D65);
    negative[2] = -0.001f;
    QTest::newRow("-0.001 at 310 nm") << negative << int(CALCOLOR_ERR_UNDEFINED) << int(USER_ILLUMINANT_NEGATIVE) << 2;
    Powers nan = Light(ILLUMINANT_D65);
    nan[40] = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("NaN at 500 nm") << nan << int(CALCOLOR_ERR_ARGUMENT) << int(USER_ILLUMINANT_NOT_FINITE) << 40;
    Powers infinite = Light(ILLUMINANT_D65);
    infinite[96] = std::numeric_limits<float>::infinity();
    QTest::newRow("infinity at 780 nm") << infinite << int(CALCOLOR_ERR_ARGUMENT) << int(USER_ILLUMINANT_NOT_FINITE)
                                        << 96;
    // The CIE 1931 z-bar of the 1 nm table is 0 from 650 nm on, the CIE 1964 one from 560 nm on: red light
    // gives no Z for either observer (the 2 degree one named first); from 650 nm the straight line to the
    // 645 nm value of 0 leaves some at 649 nm for the 2 degree observer, and orange light has Z for it.
    QTest::newRow("red only, from 655 nm") << Light(ILLUMINANT_D65, 655) << int(CALCOLOR_ERR_UNDEFINED)
                                           << int(USER_ILLUMINANT_UNSEEN) << 2;
    QTest::newRow("red only, from 650 nm") << Light(ILLUMINANT_D65, 650) << int(CALCOLOR_ERR_UNDEFINED)
                                           << int(USER_ILLUMINANT_UNSEEN) << 5;
    QTest::newRow("orange and red, from 565 nm") << Light(ILLUMINANT_D65, 565) << int(CALCOLOR_ERR_UNDEFINED)
                                                 << int(USER_ILLUMINANT_UNSEEN) << 5;
    // The emissive form starts at 360 nm: an ultraviolet lamp has no X.
    QTest::newRow("ultraviolet only, to 355 nm") << Light(ILLUMINANT_D65, 300, 355) << int(CALCOLOR_ERR_UNDEFINED)
                                                 << int(USER_ILLUMINANT_UNSEEN) << 0;
    QTest::newRow("blue to red, 400 to 700 nm") << Light(ILLUMINANT_D65, 400, 700) << 0 << int(USER_ILLUMINANT_USABLE)
                                                << 0;
}

void TestLxUserIlluminant::check()
{
    QFETCH(Powers, powers);
    QFETCH(int, code);
    QFETCH(int, fault);
    QFETCH(int, detail);
    int said = -1;
    int where = -1;
    QCOMPARE(CheckUserIlluminant(powers.data(), 97, &said, &where), code);
    QCOMPARE(said, fault);
    QCOMPARE(where, detail);
    // The fault alone, or nothing asked: the same answer.
    QCOMPARE(CheckUserIlluminant(powers.data(), 97, nullptr, nullptr), code);

    // A usable light's white is what colours under it are related to: its X, Y and Z, as single floats,
    // are above 0 for both observers; an unseen one's named value is not.
    std::array<float, 421> emissive{};
    if (fault == USER_ILLUMINANT_USABLE || fault == USER_ILLUMINANT_UNSEEN) {
        QCOMPARE(UserIlluminantToEmissive(powers.data(), 97, emissive.data()), 0);
        for (uint32_t observer : {0u, 1u}) {
            tCOLOR white{COLORSPACE_XYZ, observer, ILLUMINANT_EMISSIVE, {}};
            QCOMPARE(SpectrumToColor(emissive.data(), 421, &white), 0);
            for (int c = 0; c < 3; ++c) {
                const bool named = fault == USER_ILLUMINANT_UNSEEN && int(observer) * 3 + c == detail;
                QVERIFY2(std::isfinite(white.values[c]), qPrintable(QString::number(c)));
                if (fault == USER_ILLUMINANT_USABLE)
                    QVERIFY(white.values[c] > 0.0f);
                if (named)
                    QCOMPARE(white.values[c], 0.0f);
            }
        }
    }
}

void TestLxUserIlluminant::checkRefusesWhatItCannotRead()
{
    const Powers d65 = Light(ILLUMINANT_D65);
    int fault = 77;
    int detail = 77;
    QCOMPARE(CheckUserIlluminant(nullptr, 97, &fault, &detail), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(CheckUserIlluminant(d65.data(), 96, &fault, &detail), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(CheckUserIlluminant(d65.data(), 421, &fault, &detail), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(fault, 77);
    QCOMPARE(detail, 77);
}

void TestLxUserIlluminant::emissiveForm()
{
    // At 360, 365, ... nm the table's value, between them the straight line, all divided by the largest
    // of the 97 powers (D65's largest, 117.8 at 460 nm, lies in the visible range: it becomes 1).
    const Powers d65 = Light(ILLUMINANT_D65);
    float peak = 0.0f;
    for (float p : d65)
        peak = std::max(peak, p);
    std::array<float, 421> emissive{};
    QCOMPARE(UserIlluminantToEmissive(d65.data(), 97, emissive.data()), 0);
    for (int i = 0; i < 421; ++i) {
        const int k = (60 + i) / 5;
        const int r = (60 + i) % 5;
        const double expected = r == 0 ? d65[size_t(k)] / double(peak)
                                        : (d65[size_t(k)] + (d65[size_t(k + 1)] - d65[size_t(k)]) * r / 5.0) / peak;
        QVERIFY2(std::fabs(emissive[size_t(i)] - expected) <= 1e-6 * std::max(1.0, expected),
                 qPrintable(QStringLiteral("%1 nm: %2, expected %3").arg(360 + i).arg(emissive[size_t(i)]).arg(expected)));
    }
    QCOMPARE(*std::max_element(emissive.begin(), emissive.end()), 1.0f);

    // The scale of the powers is gone: 1e36 times D65 gives the same form (within a float's rounding).
    const Powers bright = Light(ILLUMINANT_D65, 300, 780, 1e36f);
    std::array<float, 421> scaled{};
    QCOMPARE(UserIlluminantToEmissive(bright.data(), 97, scaled.data()), 0);
    for (int i = 0; i < 421; ++i)
        QVERIFY(std::fabs(scaled[size_t(i)] - emissive[size_t(i)]) <= 1e-6f);
}

void TestLxUserIlluminant::emissiveFormRefusesWhatCannotBeUsed_data()
{
    QTest::addColumn<Powers>("powers");
    QTest::addColumn<int>("count");
    QTest::newRow("all 0") << Powers{} << 97;
    Powers negative = Light(ILLUMINANT_A);
    negative[0] = -1.0f;
    QTest::newRow("a negative power") << negative << 97;
    Powers nan = Light(ILLUMINANT_A);
    nan[50] = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("NaN") << nan << 97;
    QTest::newRow("96 powers") << Light(ILLUMINANT_A) << 96;
}

void TestLxUserIlluminant::emissiveFormRefusesWhatCannotBeUsed()
{
    QFETCH(Powers, powers);
    QFETCH(int, count);
    std::array<float, 421> emissive{};
    emissive.fill(5.0f);
    QCOMPARE(UserIlluminantToEmissive(powers.data(), count, emissive.data()), int(CALCOLOR_ERR_ARGUMENT));
    for (float value : emissive)
        QCOMPARE(value, 5.0f);
    QCOMPARE(UserIlluminantToEmissive(powers.data(), 97, nullptr), int(CALCOLOR_ERR_ARGUMENT));
}

QTEST_MAIN(TestLxUserIlluminant)
#include "tst_lxuserilluminant.moc"
