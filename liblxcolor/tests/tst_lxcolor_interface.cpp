// liblxcolor's C interface as a whole: refusals of non-finite input, error codes, tables, version, any codes at all.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "LxColorTestSupport.h"
#include "lxcolor.h"

namespace {

// The exported functions that compute from floating-point input.
enum Entry {
    kConvertReflective,  // ConvertColor with D65, 2 degrees
    kConvertEmissive,    // ConvertColor of a light
    kReflectiveColor,    // SpectrumToColor, 36 reflectances under D65
    kEmissiveColor,      // SpectrumToColor, 421 values of D65 as a light
    kDensity,            // SpectrumToDensity, status T
    kBrightness,         // SpectrumToIndex, ISO brightness
    kWhiteness,          // SpectrumToIndex, E313 under D65, 10 degrees
    kDotArea,            // CalcDotArea: tint, paper, solid of the red channel, n
    kHueGreyness,        // CalcDenHG: sample red, green, blue, paper red, green, blue
    kDenFilter,          // EvaluateDenFilter, the same six densities
    kTduv02,             // CalcXYZ02_ToTduv: X, Y, Z
    kTduv10,             // CalcXYZ10_ToTduv: X, Y, Z
    kTJis,               // CalcXYZ_ToTJISduv: Y, x, y
};

// Code and write flag are kept apart because a refusal has two halves: the right code, and outputs
// left alone. The code by itself would not reveal a call that stored part of its result before
// refusing.
struct Outcome {
    int code;
    bool written;  // some output differs from what it held before the call
};

// Valid values of a colour of the space (D65 reflective, or a D65 light).
void ColourOf(uint32_t space, float* v)
{
    // The colour space code is the row index, so the rows must stay in the order of the codes,
    // L*a*b* first and Hunter Lab last. In the Yxy row the luminance comes third: x 0.33, y 0.35,
    // Y 21.
    static const float kValues[][3] = {
        {52.0f, 10.0f, -20.0f},    // L*a*b*
        {52.0f, 22.0f, 300.0f},    // L*C*h
        {20.0f, 21.0f, 18.0f},     // XYZ
        {0.33f, 0.35f, 21.0f},     // Yxy
        {46.0f, 5.0f, 3.0f},       // Hunter Lab
    };
    // All 16 values are filled first because a rendering record uses every one of them; the spaces
    // of the table then overwrite just the first three. A space beyond Hunter Lab keeps 50, 51, 52
    // and so on.
    for (int k = 0; k < 16; ++k) v[k] = 50.0f + k;  // Ra, R1..R15 or a peak wavelength
    if (space <= COLORSPACE_HUNTERLAB) std::copy(kValues[space], kValues[space] + 3, v);
}

// Compares bytes, not values, so a NaN stored over the pattern counts as a change like any other
// result. T has to be a plain type that memcmp can compare.
template <typename T>
bool Differs(const T& after, const T& before)
{
    return std::memcmp(&after, &before, sizeof(T)) != 0;
}

// One call of the entry on valid input of its own, with the input value at
// `slot` replaced by `bad` (slot -1: all valid). Every output starts as a
// pattern that no computation writes.
Outcome Call(int entry, uint32_t from, uint32_t to, int slot, double bad)
{
    // Works on float and double inputs alike: the bad value is cast to the element type, and NaN
    // and the infinities survive the cast to float. The slot is not checked against the array, so
    // each table row must name a slot that its entry really has.
    const auto spoil = [&](auto* values) {
        if (slot >= 0) values[slot] = static_cast<std::remove_pointer_t<decltype(values)>>(bad);
    };
    // Every byte becomes 0x5a. Read as a float that is about 1.5e16, finite and far from any
    // colour, density or temperature computed here, so an overwritten output is recognised.
    const auto fill = [](auto& output) { std::memset(&output, 0x5a, sizeof(output)); };
    switch (entry) {
    case kConvertReflective:
    case kConvertEmissive: {
        // Source and target get the same observer and illuminant, since ConvertColor refuses a
        // pair that differs in either; the refusal would then have nothing to do with the spoiled
        // value.
        const uint32_t illuminant = entry == kConvertEmissive ? ILLUMINANT_EMISSIVE : ILLUMINANT_D65;
        tCOLOR f = Request(from, OBSERVER_2, illuminant);
        ColourOf(from, f.values);
        // Raises the sample colour to the level of a light. XYZ 20, 21, 18 becomes 1000, 1050,
        // 900; of a Yxy colour only Y is scaled, 21 to 1050, because x and y are ratios that do
        // not change with the level.
        if (entry == kConvertEmissive)
            for (int k = 0; k < 3; ++k) f.values[k] *= from == COLORSPACE_YXY && k < 2 ? 1.0f : 50.0f;
        spoil(f.values);
        tCOLOR t = Request(to, OBSERVER_2, illuminant);
        // Only the values are filled. The space, observer and illuminant of the record are the
        // request itself and must reach the library intact.
        fill(t.values);
        // The copy covers the whole record, so a call that altered the request codes would also
        // count as having written.
        const tCOLOR before = t;
        const int code = ConvertColor(&f, &t);
        return {code, Differs(t, before)};
    }
    case kReflectiveColor:
    case kEmissiveColor: {
        // The spectrum's length follows the kind of measurement, 421 values for a light and 36 for
        // reflectances, and is passed on through s.size(). The parameter `from` serves here as the
        // space asked for; `to` plays no part.
        auto s = entry == kEmissiveColor ? Emissive(ILLUMINANT_D65) : Flat(0.5f, 36);
        spoil(s.data());
        tCOLOR c = Request(from, OBSERVER_2, entry == kEmissiveColor ? ILLUMINANT_EMISSIVE : ILLUMINANT_D65);
        fill(c.values);
        const tCOLOR before = c;
        const int code = SpectrumToColor(s.data(), int(s.size()), &c);
        return {code, Differs(c, before)};
    }
    case kDensity: {
        auto r = Flat(0.5f, 36);
        spoil(r.data());
        tDENSITY d;
        // Sets all four densities, so the comparison below never reads an uninitialised member.
        fill(d);
        const tDENSITY before = d;
        const int code = SpectrumToDensity(r.data(), 36, &d, DENSITY_STATUS_T);
        return {code, Differs(d, before)};
    }
    case kBrightness:
    case kWhiteness: {
        // A bluish white paper, inside the validity of the whiteness formula.
        std::vector<float> r(36);
        // A flat 0.92 with a bump centred on 440 nm: i = 6 gives 0.92 + 0.04 = 0.96, while i = 35,
        // 730 nm, is back at 0.92.
        for (int i = 0; i < 36; ++i) r[i] = 0.92f + 0.04f * std::exp(-std::pow((380 + 10 * i - 440) / 30.0, 2.0));
        spoil(r.data());
        tINDEX idx;
        // Has to come before the observer and illuminant are set, or it would overwrite them. The
        // brightness call leaves the pattern in those two fields and is still expected to succeed,
        // so it must not depend on them.
        fill(idx);
        if (entry == kWhiteness) {
            idx.field1.observer = OBSERVER_10;
            idx.illuminant = ILLUMINANT_D65;
        }
        // Taken after the request fields are set; an earlier copy would report them as written by
        // the library.
        const tINDEX before = idx;
        const int code = SpectrumToIndex(r.data(), 36, &idx,
                                         entry == kWhiteness ? INDEX_WHITENESS_E313 : INDEX_BRIGHTNESS_ISO);
        return {code, Differs(idx, before)};
    }
    case kDotArea: {
        // Tint and solid lie 0.3 and 1.4 above the paper, so with n = 1 the valid call gives 100
        // (1 - 10^-0.3) / (1 - 10^-1.4), about 51.9.
        float v[4] = {0.4f, 0.1f, 1.5f, 1.0f};
        spoil(v);
        // Only the red channel takes values from v. The other channels stay finite, so a refusal
        // can come only from the channel asked for or from n.
        const tDENSITY tint{v[0], 0.4f, 0.4f, 0.4f}, paper{v[1], 0.1f, 0.1f, 0.1f}, solid{v[2], 1.5f, 1.5f, 1.5f};
        float area;
        fill(area);
        const float before = area;
        const int code = CalcDotArea(&area, &tint, &paper, &solid, DENFILTER_RED, v[3]);
        return {code, Differs(area, before)};
    }
    case kHueGreyness:
    case kDenFilter: {
        // Over the paper these are red 0.15, green 1.45 and blue 0.75, so the valid call has a
        // clear highest filter, green. The visual densities are constants and are not among the
        // slots.
        float v[6] = {0.2f, 1.5f, 0.8f, 0.05f, 0.05f, 0.05f};
        spoil(v);
        const tDENSITY sample{v[0], v[1], v[2], 0.9f}, paper{v[3], v[4], v[5], 0.05f};
        if (entry == kDenFilter) {
            int filter;
            fill(filter);
            const int before = filter;
            const int code = EvaluateDenFilter(&filter, &sample, &paper);
            return {code, Differs(filter, before)};
        }
        // Both results sit in one array so that a single comparison notices a write to either of
        // them.
        float out[2];
        fill(out);
        float before[2];
        std::memcpy(before, out, sizeof(out));
        const int code = CalcDenHG(&out[0], &out[1], &sample, &paper);
        return {code, std::memcmp(out, before, sizeof(out)) != 0};
    }
    case kTduv02:
    case kTduv10:
    case kTJis: {
        // D65: X, Y, Z of its observer, or Y, x, y.
        double v[3] = {95.047, 100.0, 108.883};
        if (entry == kTduv10) v[0] = 94.811, v[2] = 107.304;
        // This entry takes Y first, then x and y, unlike the x, y, Y order of a colour record;
        // slot 0 therefore spoils the luminance.
        if (entry == kTJis) v[0] = 100.0, v[1] = 0.3127, v[2] = 0.3290;
        // These inputs are doubles, so the bad value arrives without being narrowed to float.
        spoil(v);
        float out[2];
        fill(out);
        float before[2];
        std::memcpy(before, out, sizeof(out));
        const int code = entry == kTduv02   ? CalcXYZ02_ToTduv(out, v)
                         : entry == kTduv10 ? CalcXYZ10_ToTduv(out, v)
                                            : CalcXYZ_ToTJISduv(OBSERVER_2, out, v);
        return {code, std::memcmp(out, before, sizeof(out)) != 0};
    }
    }
    // Reached only by an entry without a case. The code -1 fails the test's comparison with 0, so
    // an enumerator added without a call here does not pass unnoticed.
    return {-1, false};
}

} // namespace

// Qt Test runs the private slots as test functions; the one ending in _data is not a test but
// fills the rows for the slot whose name it extends.
class TestLxColorInterface : public QObject {
    Q_OBJECT

private slots:
    void nonFiniteInputRefused_data();
    void nonFiniteInputRefused();
    void errorCodes();
    void tablesAndVersion();
    void everyCodeCombinationIsSafe();
};

// Each row names one entry, one input slot and one bad value, and Call turns it into a library
// call. Testing the slots one at a time keeps a check that misses a single input from hiding
// behind the others.
void TestLxColorInterface::nonFiniteInputRefused_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<uint32_t>("from");  // colour space of the input record or request
    QTest::addColumn<uint32_t>("to");    // colour space asked for by ConvertColor
    QTest::addColumn<int>("slot");       // input value replaced
    QTest::addColumn<double>("bad");
    const struct {
        const char* name;
        double value;
    } bads[] = {{"NaN", std::nan("")}, {"infinity", INFINITY}, {"negative infinity", -INFINITY}};
    // Adds one row per slot and bad value, three for each slot, with names such as "CalcDotArea,
    // value 3 NaN". The typed parameters also matter: they turn the enumerators into the int and
    // uint32_t that the columns were declared with, and Qt Test rejects a row value of another
    // type.
    const auto add = [&](const QString& what, int entry, uint32_t from, uint32_t to, std::initializer_list<int> places) {
        for (int slot : places)
            for (const auto& b : bads)
                QTest::addRow("%s, value %d %s", qPrintable(what), slot, b.name) << entry << from << to << slot << b.value;
    };
    // Every conversion among the reflective spaces, and copies within one.
    for (uint32_t from = COLORSPACE_LAB; from <= COLORSPACE_HUNTERLAB; ++from)
        for (uint32_t to = COLORSPACE_LAB; to <= COLORSPACE_HUNTERLAB; ++to)
            add(QString("ConvertColor %1 to %2").arg(from).arg(to), kConvertReflective, from, to, {0, 1, 2});
    // Slots 0 and 15 are the first and last of the 16 values of a rendering record, so a check
    // that stopped after three values would be caught.
    add("ConvertColor rendering copy", kConvertReflective, COLORSPACE_RENDERING, COLORSPACE_RENDERING, {0, 15});
    // Only slot 0 is spoiled, because a peak record holds a single value.
    add("ConvertColor peak copy", kConvertReflective, COLORSPACE_PEAK, COLORSPACE_PEAK, {0});
    for (uint32_t from : {uint32_t(COLORSPACE_XYZ), uint32_t(COLORSPACE_YXY)})
        for (uint32_t to : {uint32_t(COLORSPACE_EVXY), uint32_t(COLORSPACE_TCP_JIS)})
            add(QString("ConvertColor light %1 to %2").arg(from).arg(to), kConvertEmissive, from, to, {0, 1, 2});
    // First, middle and last sample of the 36: 380, 550 and 730 nm at 10 nm steps.
    for (uint32_t space : {uint32_t(COLORSPACE_LAB), uint32_t(COLORSPACE_YXY)})
        add(QString("SpectrumToColor reflective %1").arg(space), kReflectiveColor, space, 0, {0, 17, 35});
    // The 421 samples start at 360 nm in steps of 1 nm, so the slots are 360, 560 and 780 nm.
    for (uint32_t space : {2u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u})
        add(QString("SpectrumToColor emissive %1").arg(space), kEmissiveColor, space, 0, {0, 200, 420});
    add("SpectrumToDensity", kDensity, 0, 0, {0, 17, 35});
    // Slot 8 is 460 nm, close to the peak of the ISO brightness weighting, whereas slot 35, 730
    // nm, lies outside it. Refusal is expected there too: every sample has to be finite, even one
    // that cannot affect the result.
    add("SpectrumToIndex brightness", kBrightness, 0, 0, {0, 8, 35});
    add("SpectrumToIndex whiteness", kWhiteness, 0, 0, {0, 8, 35});
    // Slots 0 to 2 are the red densities of tint, paper and solid; slot 3 is the factor n.
    add("CalcDotArea", kDotArea, 0, 0, {0, 1, 2, 3});
    add("CalcDenHG", kHueGreyness, 0, 0, {0, 1, 2, 3, 4, 5});
    add("EvaluateDenFilter", kDenFilter, 0, 0, {0, 1, 2, 3, 4, 5});
    add("CalcXYZ02_ToTduv", kTduv02, 0, 0, {0, 1, 2});
    add("CalcXYZ10_ToTduv", kTduv10, 0, 0, {0, 1, 2});
    add("CalcXYZ_ToTJISduv", kTJis, 0, 0, {0, 1, 2});
}

// Makes the call twice, first on valid input and then with one value spoiled. Without the first
// call, an entry refused for some unrelated reason would pass every row.
void TestLxColorInterface::nonFiniteInputRefused()
{
    QFETCH(int, entry);
    QFETCH(uint32_t, from);
    QFETCH(uint32_t, to);
    QFETCH(int, slot);
    QFETCH(double, bad);
    // The same call on valid input answers and writes its result.
    const Outcome valid = Call(entry, from, to, -1, 0.0);
    QCOMPARE(valid.code, 0);
    // Also proves that a write by this entry is visible to the comparison, without which the last
    // check would mean nothing.
    QVERIFY(valid.written);
    // A NaN or an infinity in one input value: refused, nothing written.
    const Outcome refused = Call(entry, from, to, slot, bad);
    QCOMPARE(refused.code, int(CALCOLOR_ERR_ARGUMENT));
    QVERIFY(!refused.written);
}

// Records are reused from check to check, each one altering a single field of an otherwise valid
// request and putting it back. The order therefore matters: a field left altered would cause the
// next refusal for the wrong reason.
void TestLxColorInterface::errorCodes()
{
    const auto r = Flat(0.5f, 36);
    const auto e = Emissive(ILLUMINANT_D65);
    tCOLOR c = Request(COLORSPACE_LAB, 0, ILLUMINANT_D65);
    const int arg = CALCOLOR_ERR_ARGUMENT;

    // SpectrumToColor
    QCOMPARE(SpectrumToColor(nullptr, 36, &c), arg);
    QCOMPARE(SpectrumToColor(r.data(), 36, nullptr), arg);
    QCOMPARE(SpectrumToColor(r.data(), 35, &c), arg);
    // An illuminant code without a table gives the calculation error, not the argument error that
    // an unknown observer gives.
    c.illuminant = 15;
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), int(CALCOLOR_ERR_CALCULATION));
    c.illuminant = ILLUMINANT_D65;
    c.observer = 2;
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), arg);
    c.observer = 0;
    c.colorSpace = COLORSPACE_RESERVED;
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), int(CALCOLOR_ERR_NOT_SUPPORTED));
    c.colorSpace = COLORSPACE_TCP_FORMULA;
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), arg);
    tCOLOR em = Request(COLORSPACE_XYZ, 0, ILLUMINANT_EMISSIVE2);
    // A marker: with 36 values for a light the call must be refused and leave the 7 in place. The
    // same record then succeeds with 421 values.
    em.values[0] = 7.0f;
    QCOMPARE(SpectrumToColor(r.data(), 36, &em), arg);
    QCOMPARE(em.values[0], 7.0f);
    QCOMPARE(SpectrumToColor(e.data(), 421, &em), 0);

    // ConvertColor
    tCOLOR a = Request(COLORSPACE_XYZ, 0, ILLUMINANT_D65), b = Request(COLORSPACE_LAB, 1, ILLUMINANT_D65);
    QCOMPARE(ConvertColor(nullptr, &b), arg);
    QCOMPARE(ConvertColor(&a, nullptr), arg);
    QCOMPARE(ConvertColor(&a, &b), arg);  // observers differ
    b = Request(COLORSPACE_LAB, 0, ILLUMINANT_D50);
    QCOMPARE(ConvertColor(&a, &b), arg);  // illuminants differ
    // The target is rebuilt with D65 to match the source again; otherwise the differing
    // illuminants would be refused first and the unsupported source space never reached.
    a.colorSpace = COLORSPACE_TCP_JIS;
    b = Request(COLORSPACE_LAB, 0, ILLUMINANT_D65);
    QCOMPARE(ConvertColor(&a, &b), int(CALCOLOR_ERR_NOT_SUPPORTED));
    tCOLOR ef = Request(COLORSPACE_TCP_FORMULA, 0, ILLUMINANT_EMISSIVE), et = Request(COLORSPACE_XYZ, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(ConvertColor(&ef, &et), int(CALCOLOR_ERR_INDEX_RANGE));
    // Observer 1 is the only difference in kind from the conversion that succeeds further down,
    // which starts from XYZ with observer 0.
    ef = Request(COLORSPACE_XYZ, 1, ILLUMINANT_EMISSIVE);
    et = Request(COLORSPACE_EVXY, 1, ILLUMINANT_EMISSIVE);
    QCOMPARE(ConvertColor(&ef, &et), int(CALCOLOR_ERR_INDEX_RANGE));
    ef = Request(COLORSPACE_XYZ, 0, ILLUMINANT_EMISSIVE);
    ef.values[0] = 95.047f; ef.values[1] = 100.0f; ef.values[2] = 108.883f;
    et = Request(COLORSPACE_TCP_JIS, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(ConvertColor(&ef, &et), 0);
    // The colour temperature is the second value of the record, not the first.
    QVERIFY(std::fabs(et.values[1] - 6504.0f) < 5.0f);
    et = Request(COLORSPACE_LAB, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(ConvertColor(&ef, &et), arg);

    // CalcDeltaE: the differences are written before the formula is checked.
    const float s[3] = {50, 1, 2}, t[3] = {49, 0, 0}, f[3] = {1, 1, 1}, zero[3] = {0, 1, 1};
    float res[4] = {-1, -1, -1, -1};
    QCOMPARE(CalcDeltaE(nullptr, s, t, 0, f), arg);
    QCOMPARE(CalcDeltaE(res, nullptr, t, 0, f), arg);
    QCOMPARE(CalcDeltaE(res, s, nullptr, 0, f), arg);
    QCOMPARE(CalcDeltaE(res, s, t, 5, f), arg);
    QCOMPARE(res[0], -1.0f);
    // The components are s minus t: 50 - 49 = 1 in res[1] and 2 - 0 = 2 in res[3]. The total in
    // res[0] keeps its marker because the formula code 5 is refused.
    QCOMPARE(res[1], 1.0f);
    QCOMPARE(res[3], 2.0f);
    QCOMPARE(CalcDeltaE(res, s, t, DELTAE_CIEDE2000, nullptr), arg);
    // A factor of zero is refused for CIE94, while CIE76 below uses no factors and accepts a null
    // pointer for them.
    QCOMPARE(CalcDeltaE(res, s, t, DELTAE_CIE94, zero), arg);
    QCOMPARE(CalcDeltaE(res, s, t, DELTAE_CIE76, nullptr), 0);

    // CalcMetameriIndex
    float mi = -1;
    QCOMPARE(CalcMetameriIndex(&mi, s, t, s, t), 0);
    QCOMPARE(mi, 0.0f);
    // Swapping the second pair turns its difference from (1, 1, 2) into (-1, -1, -2). The two
    // differences are (2, 2, 4) apart, and the index is that length, sqrt(24) = 2 sqrt(6), about
    // 4.9.
    QCOMPARE(CalcMetameriIndex(&mi, s, t, t, s), 0);
    QVERIFY(std::fabs(mi - 2.0f * std::sqrt(6.0f)) < 1e-5f);
    QCOMPARE(CalcMetameriIndex(nullptr, s, t, s, t), arg);
    QCOMPARE(CalcMetameriIndex(&mi, s, t, s, nullptr), arg);

    // Densities
    tDENSITY d{};
    QCOMPARE(SpectrumToDensity(nullptr, 36, &d, DENSITY_STATUS_T), arg);
    QCOMPARE(SpectrumToDensity(r.data(), 36, nullptr, DENSITY_STATUS_T), arg);
    // 421 values are a valid length for a light but not here: densities are taken from 36
    // reflectances only.
    QCOMPARE(SpectrumToDensity(r.data(), 421, &d, DENSITY_STATUS_T), arg);
    QCOMPARE(SpectrumToDensity(r.data(), 36, &d, static_cast<eDENSITYSTATUS>(5)), arg);
    float area;
    QCOMPARE(CalcDotArea(&area, &d, &d, &d, 4, 1.0f), arg);
    QCOMPARE(CalcDotArea(nullptr, &d, &d, &d, 0, 1.0f), arg);
    QCOMPARE(CalcDotArea(&area, &d, nullptr, &d, 0, 1.0f), arg);
    float h, g;
    QCOMPARE(CalcDenHG(nullptr, &g, &d, &d), arg);
    QCOMPARE(CalcDenHG(&h, nullptr, &d, &d), arg);
    QCOMPARE(CalcDenHG(&h, &g, nullptr, &d), arg);
    int filter;
    QCOMPARE(EvaluateDenFilter(nullptr, &d, &d), arg);
    QCOMPARE(EvaluateDenFilter(&filter, nullptr, &d), arg);
    QCOMPARE(EvaluateDenFilter(&filter, &d, nullptr), arg);
    tINDEX idx{};
    QCOMPARE(SpectrumToIndex(nullptr, 36, &idx, 0), arg);
    QCOMPARE(SpectrumToIndex(r.data(), 36, nullptr, 0), arg);
    QCOMPARE(SpectrumToIndex(r.data(), 35, &idx, 0), arg);
    QCOMPARE(SpectrumToIndex(r.data(), 36, &idx, 3), arg);

    // Colour temperature
    float out[2] = {-5, -5};
    const double xyz[3] = {95.047, 100.0, 108.883};
    QCOMPARE(CalcXYZ02_ToTduv(nullptr, xyz), arg);
    QCOMPARE(CalcXYZ10_ToTduv(out, nullptr), arg);
    QCOMPARE(CalcXYZ_ToTJISduv(0, nullptr, xyz), arg);
    const double negative[3] = {100.0, -0.01, 0.3};
    // The input is Y, x, y, so the negative value is x. An argument refusal leaves the marker -5
    // in the output.
    QCOMPARE(CalcXYZ_ToTJISduv(0, out, negative), arg);
    QCOMPARE(out[0], -5.0f);
    QCOMPARE(CalcXYZ02_ToTduv(out, xyz), 0);
    QVERIFY(std::fabs(out[0] - 6504.0f) < 60.0f);
    // u = 4X / (X + 15Y + 3Z) = 0.2869 is beyond the 2 degree formula's range.
    const double u02869[3] = {4.6326, 1.0, 0.0};
    const double yxy65[3] = {100.0, 0.3127, 0.3290};
    QCOMPARE(CalcXYZ_ToTJISduv(0, out, yxy65), 0);
    QVERIFY2(std::fabs(out[0] - 6506.0f) < 3.0f, qPrintable(QString::number(out[0])));
    QVERIFY2(std::fabs(out[1] - 0.0032f) < 0.0003f, qPrintable(QString::number(out[1], 'f', 5)));
    const double yxyA[3] = {100.0, 0.4476, 0.4074};
    QCOMPARE(CalcXYZ_ToTJISduv(0, out, yxyA), 0);
    QVERIFY2(std::fabs(out[0] - 2855.0f) < 3.0f, qPrintable(QString::number(out[0])));
    QVERIFY(std::fabs(out[1]) < 0.0005f);
    const double offLocus[3] = {100.0, 0.2, 0.6};  // a saturated green, far off the locus
    // Unlike an argument refusal, an out-of-range result does write: the temperature is replaced
    // by the no-value constant, so callers cannot mistake an old number for an answer.
    QCOMPARE(CalcXYZ_ToTJISduv(0, out, offLocus), int(CALCOLOR_ERR_OUT_OF_RANGE));
    QCOMPARE(out[0], CALCOLOR_NO_VALUE);

    // Colour rendering whose Tcp fails: every value stays -11000.
    auto green = Flat(0.0f, 421);
    // Light at 530 nm alone, sample 170 of a spectrum starting at 360 nm: a saturated green too
    // far from the locus to have a colour temperature.
    green[530 - 360] = 1.0f;
    tCOLOR ra = Request(COLORSPACE_RENDERING, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(green.data(), 421, &ra), int(CALCOLOR_ERR_OUT_OF_RANGE));
    for (float v : ra.values) QCOMPARE(v, CALCOLOR_NO_VALUE);
}

void TestLxColorInterface::tablesAndVersion()
{
    tCALCOLOR_VERSION v{};
    QCOMPARE(GetCalColorVersion(nullptr), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(GetCalColorVersion(&v), 0);
    QCOMPARE(v.major, 1u);
    QCOMPARE(v.minor, 21u);
    QCOMPARE(v.third, 1u);

    const tILLUMINANT* table = nullptr;
    int count = 0;
    QCOMPARE(GetIlluminantTable(nullptr, &count), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(GetIlluminantTable(&table, nullptr), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(GetIlluminantTable(&table, &count), 0);
    QCOMPARE(count, 26);
    QCOMPARE(table[count - 1].identifier, 255u);
    // Position and identifier agree here but not throughout: position 24 holds identifier 160 and
    // the last one 255. A lookup has to compare identifiers.
    QCOMPARE(table[3].identifier, 3u);
    // Illuminant values start at 300 nm in steps of 5 nm, so 560 nm is index 52.
    QCOMPARE(table[3].value[(560 - 300) / 5], 100.0f);  // D65 is 100 at 560 nm
    QCOMPARE(table[24].identifier, 160u);
    // UV-cut A: 0.001 of A below 390 nm, A itself from 440 nm.
    QVERIFY(std::fabs(table[24].value[(380 - 300) / 5] - 0.001f * table[0].value[(380 - 300) / 5]) < 1e-6f);
    QCOMPARE(table[24].value[(500 - 300) / 5], table[0].value[(500 - 300) / 5]);
    QCOMPARE(table[6].value[(375 - 300) / 5], 0.0f);  // F2 is zero below 380 nm

    tILLUMINANT user{};
    QCOMPARE(GetUserIlluminant(nullptr), int(CALCOLOR_ERR_ARGUMENT));
    user.identifier = 3;
    QCOMPARE(GetUserIlluminant(&user), int(CALCOLOR_ERR_NOT_SUPPORTED));
    user.identifier = 14;
    // A marker that the successful call must replace with 0, which shows that the record passed in
    // is overwritten.
    user.value[10] = 5.0f;
    QCOMPARE(GetUserIlluminant(&user), 0);
    QCOMPARE(user.value[10], 0.0f);

    const void* w = nullptr;
    const double* wp = nullptr;
    // GetWeightFunction and GetVisionScotopic return 1 for success and 0 for failure, the reverse
    // of the error codes used by the other functions.
    QCOMPARE(GetWeightFunction(ILLUMINANT_D65, OBSERVER_2, nullptr, &wp), 0);
    QCOMPARE(GetWeightFunction(static_cast<tILLUMINANTS>(15), OBSERVER_2, &w, &wp), 0);
    QCOMPARE(GetWeightFunction(static_cast<tILLUMINANTS>(-1), OBSERVER_2, &w, &wp), 0);
    QCOMPARE(GetWeightFunction(ILLUMINANT_D65, static_cast<tOBSERVER>(2), &w, &wp), 0);
    QVERIFY(w == nullptr && wp == nullptr);
    // D65, 2 degree, 560 nm: 5.626, 9.419, 0.037 (ASTM E308 Table 6).
    QCOMPARE(GetWeightFunction(ILLUMINANT_D65, OBSERVER_2, &w, &wp), 1);
    // The pointer is untyped and its layout depends on the illuminant: rows of 43 values at 10 nm
    // from 360 nm here, rows of 421 at 1 nm for a light. Column 20 is 360 + 200 = 560 nm.
    const auto* t = static_cast<const double(*)[43]>(w);
    QCOMPARE(t[0][20], 5.626);
    QCOMPARE(t[1][20], 9.419);
    QCOMPARE(t[2][20], 0.037);
    // Emissive: the 1 nm colour-matching functions; ybar(555 nm) = 1.
    const double* keep = wp;
    QCOMPARE(GetWeightFunction(ILLUMINANT_EMISSIVE, OBSERVER_2, &w, &wp), 1);
    // The emissive call leaves the second pointer as the D65 call set it, so a caller must not
    // take it for a white point of the light.
    QCOMPARE(wp, keep);
    QCOMPARE(static_cast<const double(*)[421]>(w)[1][555 - 360], 1.0);

    const void* scot = nullptr;
    QCOMPARE(GetVisionScotopic(nullptr), 0);
    QCOMPARE(GetVisionScotopic(&scot), 1);
    QCOMPARE(static_cast<const double*>(scot)[0], 0.0);
    QCOMPARE(static_cast<const double*>(scot)[507 - 360], 1.0);  // V' peaks at 507 nm
}

void TestLxColorInterface::everyCodeCombinationIsSafe()
{
    // Every combination of colour space, observer and illuminant code, on a
    // white, a black and an irregular spectrum: a known result code, and on
    // success only finite values.
    const QList<int> known = {0, 1, 2, 4, 6, 7, 8, 9, 12};
    std::vector<float> irregular36(36), irregular421(421);
    // Stays between 0 and 1, as a reflectance should; the light below ranges from 0 to 3 and is
    // never negative.
    for (int i = 0; i < 36; ++i) irregular36[i] = 0.5f + 0.5f * std::sin(i * 1.7f);
    for (int i = 0; i < 421; ++i) irregular421[i] = std::fabs(std::sin(i * 0.37f)) * 3.0f;
    const std::vector<std::vector<float>> spectra36 = {Flat(1.0f, 36), Flat(0.0f, 36), irregular36};
    const std::vector<std::vector<float>> spectra421 = {Emissive(ILLUMINANT_D65), Flat(0.0f, 421), irregular421};
    // Mixes codes that have a table with codes that have none, such as 15. With 16 spaces, 3
    // observers and 3 spectra, these 22 codes make 3168 calls.
    const uint32_t illuminants[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 23, 160, 240, 241, 255, 100000};
    int successes = 0;
    for (uint32_t space = 0; space < 16; ++space)
        for (uint32_t observer = 0; observer < 3; ++observer)
            for (uint32_t illuminant : illuminants) {
                // Codes 240 and 241 are the two emissive ones and need the 421-value spectra; with
                // 36 values they would be refused for length and nothing further would be tested.
                const bool emissive = illuminant == 240 || illuminant == 241;
                for (const auto& s : emissive ? spectra421 : spectra36) {
                    tCOLOR c = Request(space, observer, illuminant);
                    const int code = SpectrumToColor(s.data(), int(s.size()), &c);
                    QVERIFY2(known.contains(code), qPrintable(QString::number(code)));
                    if (code != 0) continue;
                    ++successes;
                    // Only the values the space defines are checked: 16 for rendering, 1 for a
                    // peak, otherwise 3.
                    const int n = space == COLORSPACE_RENDERING ? 16 : (space == COLORSPACE_PEAK ? 1 : 3);
                    for (int k = 0; k < n; ++k)
                        QVERIFY2(std::isfinite(c.values[k]),
                                 qPrintable(QString("space %1 obs %2 ill %3 value %4").arg(space).arg(observer).arg(illuminant).arg(k)));
                    // Every reflective colour converts to every other space.
                    if (!emissive)
                        for (uint32_t to = 0; to < 16; ++to) {
                            // Keeps the observer and illuminant of the source, because a mismatch
                            // would be refused before any conversion took place.
                            tCOLOR t = Request(to, observer, illuminant);
                            const int cc = ConvertColor(&c, &t);
                            QVERIFY(known.contains(cc));
                            if (cc == 0)
                                for (int k = 0; k < 3; ++k) QVERIFY(std::isfinite(t.values[k]));
                        }
                }
            }
    // Refusals are skipped above, so a library that refused everything would pass the loop. This
    // lower bound demands that a good number of combinations really compute.
    QVERIFY(successes > 300);
}

// No application object is created; the tests only call plain functions and need no event loop.
QTEST_APPLESS_MAIN(TestLxColorInterface)
#include "tst_lxcolor_interface.moc"
