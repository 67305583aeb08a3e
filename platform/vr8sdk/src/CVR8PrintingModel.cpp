#include "CVR8PrintingModel.h"

#include "CVR8ColourEngine.h"
#include "SpectralBlock.h"

#include <lxcolor.h>

#include <algorithm>
#include <cmath>

namespace {

using tSpectrum = CVR8PrintingModel::tSpectrum;
using tBlock = CVR8PrintingModel::tBlock;

const int kBands = SPECTRAL_BLOCK_BANDS;
const double kYuleNielsen = 2.0;       // n of the Yule-Nielsen modified Neugebauer model
const double kBrightener = 0.42;       // excitation peak of the paper's optical brightener
const double kDotGainCmy = 0.14;       // tone value increase at 50 % (0.14 = 50 % prints as 64 %)
const double kDotGainK = 0.17;
const double kProofMaxDensity = 3.0;   // the proof printer's strongest dye layer

double Nm(int i)
{
    return 380.0 + 10.0 * i;
}

double Gauss(double nm, double centre, double width)
{
    const double x = (nm - centre) / width;
    return std::exp(-0.5 * x * x);
}

double Logistic(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

// Coated paper: a neutral base that falls off towards the violet (the base is slightly yellowish).
const tSpectrum& PaperReflectance()
{
    static const tSpectrum paper = [] {
        tSpectrum p{};
        for (int i = 0; i < kBands; ++i)
            p[i] = 0.89 - 0.30 * std::exp(-(Nm(i) - 380.0) / 25.0);
        return p;
    }();
    return paper;
}

// Spectral densities of the solid process inks (light through the ink film to the paper and back).
const tSpectrum& ProcessInk(int ink)
{
    static const std::array<tSpectrum, 4> inks = [] {
        std::array<tSpectrum, 4> d{};
        for (int i = 0; i < kBands; ++i) {
            const double l = Nm(i);
            d[0][i] = 0.04 + 1.75 * Logistic((l - 572.0) / 20.0) * (1.0 - 0.2 * Logistic((l - 700.0) / 30.0))
                      + 0.10 * Gauss(l, 470.0, 40.0);
            d[1][i] = 0.04 + 1.50 * Gauss(l, 540.0, 34.0) + 0.55 * Gauss(l, 445.0, 40.0);
            d[2][i] = 0.03 + 1.25 * Logistic((493.0 - l) / 10.0);
            d[3][i] = 1.62 + 0.08 * (l - 380.0) / 400.0;
        }
        return d;
    }();
    return inks[ink];
}

// The proof printer's three idealised dyes: they absorb the blue, green and red thirds of the spectrum.
const std::array<tSpectrum, 3>& ProofDyes()
{
    static const std::array<tSpectrum, 3> dyes = [] {
        std::array<tSpectrum, 3> d{};
        for (int i = 0; i < kBands; ++i) {
            const double l = Nm(i);
            d[0][i] = Logistic((l - 592.0) / 9.0);                                // cyan
            d[1][i] = Logistic((l - 492.0) / 9.0) * Logistic((592.0 - l) / 9.0); // magenta
            d[2][i] = Logistic((492.0 - l) / 9.0);                                // yellow
        }
        return d;
    }();
    return dyes;
}

// The spectral distribution of the brightener's emission, per 10 nm band.
const tSpectrum& Emission()
{
    static const tSpectrum emission = [] {
        tBlock block{};
        SpectralBlockSetBrightener(block.data(), 1.0f);
        tSpectrum e{};
        for (int i = 0; i < kBands; ++i)
            e[i] = block[SPECTRAL_BLOCK_EMISSION + i] * 10.0;
        return e;
    }();
    return emission;
}

// How much of the brightener's effect survives an ink layer of density d: the UV reaches the paper
// through the layer, which absorbs it at least as strongly as the violet (the layer's density at 380 nm,
// there and back, stands for one pass of the UV), and the emission leaves through it once.
double BrightenerThrough(const tSpectrum& d)
{
    double out = 0.0;
    for (int i = 0; i < kBands; ++i)
        out += Emission()[i] * std::pow(10.0, -d[i] / 2.0);
    return std::pow(10.0, -d[0]) * out;
}

tBlock MakeBlock(const tSpectrum& reflectance, double brightener)
{
    tBlock block{};
    block[SPECTRAL_BLOCK_TAG] = SPECTRAL_BLOCK_LAYOUT_V1;
    block[SPECTRAL_BLOCK_SOURCE] = float(SPECTRAL_SOURCE_VR8);
    for (int i = 0; i < kBands; ++i)
        block[SPECTRAL_BLOCK_REFLECTANCE + i] = float(std::clamp(reflectance[i], 0.0, 1.5));
    if (brightener > 1e-4)
        SpectralBlockSetBrightener(block.data(), float(std::min(1.0, brightener)));
    return block;
}

// A uniform layer of density d on the paper.
tBlock Layer(const tSpectrum& d)
{
    tSpectrum r{};
    for (int i = 0; i < kBands; ++i)
        r[i] = PaperReflectance()[i] * std::pow(10.0, -d[i]);
    return MakeBlock(r, kBrightener * BrightenerThrough(d));
}

double DotGain(double tint, double gain)
{
    const double a = std::clamp(tint / 100.0, 0.0, 1.0);
    return std::clamp(a + 4.0 * gain * a * (1.0 - a), 0.0, 1.0);
}

bool Lab(const tBlock& block, double lab[3])
{
    float out[3] = {};
    if (!CVR8PrintingModel::LabM1(block, out))
        return false;
    for (int c = 0; c < 3; ++c)
        lab[c] = out[c];
    return true;
}

// The sRGB value as the program's colour conversion takes it to L*a*b*: the sRGB (D65) matrix into XYZ,
// read as XYZ relative to D50 without adaptation.
void SrgbToLab(const float rgb[3], double lab[3])
{
    double lin[3];
    for (int c = 0; c < 3; ++c) {
        const double v = std::clamp(double(rgb[c]), 0.0, 255.0) / 255.0;
        lin[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    tCOLOR from{COLORSPACE_XYZ, OBSERVER_2, ILLUMINANT_D50, {}};
    from.values[0] = float(100.0 * (0.4124 * lin[0] + 0.3576 * lin[1] + 0.1805 * lin[2]));
    from.values[1] = float(100.0 * (0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]));
    from.values[2] = float(100.0 * (0.0193 * lin[0] + 0.1192 * lin[1] + 0.9505 * lin[2]));
    tCOLOR to{COLORSPACE_LAB, OBSERVER_2, ILLUMINANT_D50, {}};
    if (ConvertColor(&from, &to) != 0) {
        lab[0] = lab[1] = lab[2] = 0.0;
        return;
    }
    for (int c = 0; c < 3; ++c)
        lab[c] = to.values[c];
}

tSpectrum ProofDensity(const double amounts[3])
{
    tSpectrum d{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < kBands; ++i)
            d[i] += amounts[k] * ProofDyes()[k][i];
    return d;
}

// The dye amounts (0..kProofMaxDensity) whose layer on the paper comes closest to `target` under M1:
// damped Gauss-Newton on the three L*a*b* differences, bounded to the dyes' range.
void SolveProof(const double target[3], double amounts[3])
{
    amounts[0] = amounts[1] = amounts[2] = 0.2;
    double lambda = 1e-3;
    auto error = [&](const double a[3], double lab[3]) {
        if (!Lab(Layer(ProofDensity(a)), lab))
            return 1e30;
        double e = 0.0;
        for (int c = 0; c < 3; ++c)
            e += (lab[c] - target[c]) * (lab[c] - target[c]);
        return e;
    };
    double lab[3];
    double current = error(amounts, lab);
    for (int iteration = 0; iteration < 60 && current > 1e-6; ++iteration) {
        double jacobian[3][3];
        for (int k = 0; k < 3; ++k) {
            double step[3] = {amounts[0], amounts[1], amounts[2]};
            const double h = 1e-4;
            step[k] += h;
            double shifted[3];
            error(step, shifted);
            for (int c = 0; c < 3; ++c)
                jacobian[c][k] = (shifted[c] - lab[c]) / h;
        }
        // (J^T J + lambda diag) x = J^T r
        double a[3][3] = {}, b[3] = {};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                for (int c = 0; c < 3; ++c)
                    a[i][j] += jacobian[c][i] * jacobian[c][j];
            for (int c = 0; c < 3; ++c)
                b[i] += jacobian[c][i] * (target[c] - lab[c]);
        }
        bool improved = false;
        for (int attempt = 0; attempt < 12 && !improved; ++attempt) {
            double m[3][4];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    m[i][j] = a[i][j] + (i == j ? lambda * (a[i][i] + 1e-9) : 0.0);
                m[i][3] = b[i];
            }
            for (int i = 0; i < 3; ++i) { // Gaussian elimination with partial pivoting
                int pivot = i;
                for (int r = i + 1; r < 3; ++r)
                    if (std::fabs(m[r][i]) > std::fabs(m[pivot][i]))
                        pivot = r;
                std::swap(m[i], m[pivot]);
                if (std::fabs(m[i][i]) < 1e-15)
                    m[i][i] = 1e-15;
                for (int r = 0; r < 3; ++r) {
                    if (r == i)
                        continue;
                    const double f = m[r][i] / m[i][i];
                    for (int col = i; col < 4; ++col)
                        m[r][col] -= f * m[i][col];
                }
            }
            double next[3];
            for (int k = 0; k < 3; ++k)
                next[k] = std::clamp(amounts[k] + m[k][3] / m[k][k], 0.0, kProofMaxDensity);
            double nextLab[3];
            const double e = error(next, nextLab);
            if (e < current) {
                std::copy(next, next + 3, amounts);
                std::copy(nextLab, nextLab + 3, lab);
                const bool small = current - e < 1e-9;
                current = e;
                lambda = std::max(1e-7, lambda * 0.3);
                improved = true;
                if (small)
                    return;
            } else {
                lambda *= 10.0;
            }
        }
        if (!improved)
            return;
    }
}

} // namespace

bool CVR8PrintingModel::LabM1(const tBlock& block, float lab[3])
{
    tVR8ColourOptions options; // M1, D50, 2 degrees, L*a*b*
    unsigned count = 3;
    return CVR8ColourEngine::Calculate(options, nullptr, block.data(), VR8_BLOCK_VALUES, lab, &count) == VR8_OK;
}

CVR8PrintingModel::tBlock CVR8PrintingModel::Paper()
{
    return Layer(tSpectrum{});
}

CVR8PrintingModel::tSpectrum CVR8PrintingModel::SpotInkDensity(const float lab[3])
{
    const double target[3] = {lab[0], lab[1], lab[2]};
    double amounts[3];
    SolveProof(target, amounts);
    return ProofDensity(amounts);
}

CVR8PrintingModel::tBlock CVR8PrintingModel::PrintRgb(const float rgb[3])
{
    double target[3];
    SrgbToLab(rgb, target);
    double amounts[3];
    SolveProof(target, amounts);
    return Layer(ProofDensity(amounts));
}

CVR8PrintingModel::tBlock CVR8PrintingModel::PrintInks(const float* tints, unsigned inks,
                                                       const std::vector<tSpectrum>& extra)
{
    inks = std::min<unsigned>(inks, 4u + unsigned(std::min<size_t>(extra.size(), 4)));
    std::vector<const tSpectrum*> density;
    std::vector<double> area;
    for (unsigned k = 0; k < inks; ++k) {
        density.push_back(k < 4 ? &ProcessInk(int(k)) : &extra[k - 4]);
        area.push_back(DotGain(tints ? tints[k] : 0.0, k == 3 ? kDotGainK : kDotGainCmy));
    }
    // Demichel: every combination of inks is a Neugebauer primary with the product of the areas.
    tSpectrum root{};
    double brightener = 0.0;
    const unsigned primaries = 1u << inks;
    for (unsigned p = 0; p < primaries; ++p) {
        double weight = 1.0;
        tSpectrum d{};
        for (unsigned k = 0; k < inks; ++k) {
            if (p & (1u << k)) {
                weight *= area[k];
                for (int i = 0; i < kBands; ++i)
                    d[i] += (*density[k])[i];
            } else {
                weight *= 1.0 - area[k];
            }
        }
        if (weight <= 0.0)
            continue;
        for (int i = 0; i < kBands; ++i)
            root[i] += weight * std::pow(PaperReflectance()[i] * std::pow(10.0, -d[i]), 1.0 / kYuleNielsen);
        brightener += weight * BrightenerThrough(d);
    }
    tSpectrum r{};
    for (int i = 0; i < kBands; ++i)
        r[i] = std::pow(root[i], kYuleNielsen);
    return MakeBlock(r, kBrightener * brightener);
}
