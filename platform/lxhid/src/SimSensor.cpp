// The simulated LX-610K's sensor model: its factory and calibration data, its lamp, the raw counts of
// a reading (the inverse of liblxcalib's irradiance pipeline for this model) and its stored illuminants.
#include "SimInstrument.h"

#include "lx610k.h"
#include "lxcolor.h"

#include <cmath>
#include <cstring>

namespace lxsim {

namespace {

constexpr int32_t kReferenceExposure = 4000;
constexpr float kTemperature = 25.0f;
constexpr float kOffset = 200.0f;
constexpr float kDark = 80.0f;  // at the reference exposure

float PixelWavelength(int i)
{
    return 360.0f + 420.0f * static_cast<float>(i) / 127.0f;
}

float Level(int i)
{
    return 1.5e-6f * (1.0f + 0.25f * std::sin(0.05f * static_cast<float>(i)));
}

// Illuminance in lux of a 421-value spectrum, through liblxcolor.
float Illuminance(const float* spectrum)
{
    tCOLOR color = {};
    color.colorSpace = COLORSPACE_EVXY;
    color.observer = OBSERVER_2;
    color.illuminant = ILLUMINANT_EMISSIVE;
    if (SpectrumToColor(spectrum, 421, &color) != CALCOLOR_SUCCESS) return 0.0f;
    return color.values[2];
}

void ScaleTo(float* spectrum, float lux)
{
    const float ev = Illuminance(spectrum);
    if (ev <= 0.0f) return;
    for (int i = 0; i < 421; ++i) spectrum[i] *= lux / ev;
}

// Linear interpolation of one row of liblxcolor's illuminant table (300..780 nm, 5 nm) to 1 nm.
bool PublishedIlluminant(uint32_t identifier, float* spectrum)
{
    const tILLUMINANT* table = nullptr;
    int count = 0;
    if (GetIlluminantTable(&table, &count) != CALCOLOR_SUCCESS || !table) return false;
    for (int r = 0; r < count; ++r) {
        if (table[r].identifier != identifier) continue;
        for (int i = 0; i < 421; ++i) {
            const int nm = 360 + i;
            const int k = (nm - 300) / 5;
            const float f = static_cast<float>((nm - 300) % 5) / 5.0f;
            const float a = table[r].value[k];
            const float b = k + 1 < 97 ? table[r].value[k + 1] : a;
            spectrum[i] = a + (b - a) * f;
        }
        return true;
    }
    return false;
}


} // namespace

uint32_t ReadingExposure()
{
    return static_cast<uint32_t>(kReferenceExposure);
}

void DefaultLamp(float* spectrum)
{
    // A tungsten lamp: Planck's law at 2856 K, 500 lx.
    for (int i = 0; i < 421; ++i) {
        const double nm = 360.0 + i;
        const double x = 1.4388e7 / (nm * 2856.0);
        spectrum[i] = static_cast<float>(1.0e15 / (std::pow(nm, 5.0) * (std::exp(x) - 1.0)));
    }
    ScaleTo(spectrum, 500.0f);
}

void DefaultRecords(std::vector<tLXSIM_RECORD>& records)
{
    struct Entry {
        uint32_t illuminant;
        float lux;
        uint8_t month, day, hour;
    };
    const Entry entries[] = {{ILLUMINANT_D65, 1000.0f, 3, 2, 9},
                             {ILLUMINANT_A, 500.0f, 3, 2, 10},
                             {ILLUMINANT_F11, 750.0f, 4, 18, 14}};
    records.clear();
    for (const Entry& e : entries) {
        tLXSIM_RECORD r = {};
        if (!PublishedIlluminant(e.illuminant, r.spectrum)) continue;
        ScaleTo(r.spectrum, e.lux);
        r.year = 2026;
        r.month = e.month;
        r.day = e.day;
        r.hour = e.hour;
        r.minute = 15;
        r.second = 30;
        r.observer = 0;
        r.carriedA = 1;
        r.carriedB = 2;
        r.carriedC = 3;
        records.push_back(r);
    }
}

void BuildFactoryData(CInstrument& inst)
{
    // Device ID: identification word, model 01 00 (BCD 0100), the serial as eight BCD digits,
    // handed-on bytes 12 and 16..19, the factory signature.
    std::vector<uint8_t>& id = inst.kind[0];
    id.assign(kKindSize[0], 0);
    std::memcpy(&id[0], "LX61", 4);
    id[6] = 0x01;
    id[7] = 0x00;
    for (int i = 0; i < 4; ++i)
        id[8 + i] = static_cast<uint8_t>(((inst.serial[2 * i] - '0') << 4) | (inst.serial[2 * i + 1] - '0'));
    id[12] = 0x01;
    PutU16(&id[16], 0x0102);
    id[18] = 0x03;
    id[19] = 0x04;
    std::memcpy(&id[20], LX610K_FACTORY_SIGNATURE, LX610K_FACTORY_SIGNATURE_SIZE);

    // Main factory data: ascending pixel wavelengths over 360..780 nm, identity stray light, second
    // order off (all deconvolution coefficients 0), smooth level factors.
    std::vector<uint8_t>& m = inst.kind[1];
    m.assign(kKindSize[1], 0);
    PutF32(&m[8], 0.002f);    // sensitivity temperature coefficient
    PutF32(&m[12], 0.05f);    // dark temperature exponent
    PutF32(&m[16], 1.0f);     // sensitivity-coefficient line
    PutF32(&m[24], 0.5f);     // offset temperature slope
    for (int i = 0; i < 128; ++i) {
        PutF32(&m[44 + 4 * i], PixelWavelength(i));
        PutF32(&m[568 + 4 * i], Level(i));
        // Packed stray-light matrix: row i keeps the columns of its own parity, column j at j / 2.
        PutF32(&m[1080 + 4 * (64 * i + i / 2)], 1.0f);
    }
    PutU32(&m[560], static_cast<uint32_t>(kReferenceExposure));
    PutF32(&m[564], kTemperature);

    // Opaque kind 2: a pattern.
    std::vector<uint8_t>& k2 = inst.kind[2];
    k2.assign(kKindSize[2], 0);
    for (size_t i = 0; i < k2.size(); ++i) k2[i] = static_cast<uint8_t>(i * 7);

    // Calibration data: wavelength shift and dark both determined (flags 0 and 1).
    std::vector<uint8_t>& c = inst.kind[3];
    c.assign(kKindSize[3], 0);
    PutU32(&c[0], 3);
    PutF32(&c[8], kTemperature);
    PutF32(&c[12], kTemperature);
    for (int i = 0; i < 128; ++i) {
        PutF32(&c[20 + 4 * i], kDark);
        PutF32(&c[1556 + 4 * i], kOffset);
        PutF32(&c[2068 + 4 * i], 0.001f);
        PutF32(&c[2580 + 4 * i], PixelWavelength(i));
    }
}

constexpr float kAutoCeiling = 16000.0f;

void RawReading(const CInstrument& inst, bool dark, uint32_t exposure, float out[132], uint32_t* usedExposure)
{
    // The inverse of the pipeline for this model: at the reference temperature and exposure the dark
    // and offset are added back, the level factor divided out; wavelengths and stray light are identity.
    // The lamp at each pixel's wavelength (linear between the 1 nm values), per reference exposure.
    float perReference[128];
    float highest = 0.0f;
    for (int i = 0; i < 128; ++i) {
        perReference[i] = 0.0f;
        if (!dark) {
            const float x = PixelWavelength(i) - 360.0f;
            int k = static_cast<int>(x);
            if (k > 419) k = 419;
            const float f = x - static_cast<float>(k);
            const float s = inst.lamp[k] + (inst.lamp[k + 1] - inst.lamp[k]) * f;
            perReference[i] = s / Level(i);
        }
        if (perReference[i] > highest) highest = perReference[i];
    }
    // A normal reading (no exposure asked for) halves its exposure while its highest count would
    // pass kAutoCeiling, as the instrument keeps a bright lamp inside the sensor's range.
    uint32_t t = exposure ? exposure : ReadingExposure();
    if (!exposure)
        while (t > 1 && kOffset + (kDark + highest) * static_cast<float>(t) / kReferenceExposure > kAutoCeiling)
            t /= 2;
    const float scale = static_cast<float>(t) / static_cast<float>(kReferenceExposure);
    for (int i = 0; i < 128; ++i) out[i] = kOffset + kDark * scale + perReference[i] * scale;
    out[128] = kTemperature;
    out[129] = 1.0f;
    out[130] = 2.0f;
    out[131] = 3.0f;
    *usedExposure = t;
}


} // namespace lxsim
