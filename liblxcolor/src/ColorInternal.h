// Internal routines of liblxcolor. Nothing here is exported; the public
// interface is lxcolor.h.
#ifndef LXCOLOR_COLORINTERNAL_H
#define LXCOLOR_COLORINTERNAL_H

#include "lxcolor.h"

namespace lxcolor {

// Below this a value counts as absent.
constexpr double ZERO = 1e-37;

struct tagXYZ { double X, Y, Z; };
struct tagLab { double L, a, b; };
struct tagLCh { double L, C, h; };
struct tagYxy { double Y, x, y; };

// Tables (GetWeightFunction without the pointer checks).
bool WeightTable(unsigned illuminant, unsigned observer, const double (**weights)[43],
                 const double** white);
const double (*CmfTable(unsigned observer))[421];

// Tristimulus values and colour spaces.
int CalcRefSpectralToXYZ(const float* reflectance, int count, const double weights[3][43], tagXYZ* out);
int CalcRadSpectralToXYZ(const float* spectrum, int count, const double cmf[3][421], tagXYZ* out);
int irrad_spectrum_to_xyz(const float* spectrum, unsigned observer, tagXYZ* out);
int XYZ2RefColor(tagXYZ sample, tagXYZ white, tCOLOR* color);
int XYZ2RadColor(tagXYZ xyz2, tagXYZ xyz10, tCOLOR* color);
int CalcXYZToLab(tagXYZ sample, tagLab* out, const tagXYZ* white);
int CalcLabToLCh(tagLab lab, tagLCh* out);
// L*, C*, h as the polar form of a*, b* whatever L* is (h = 0 when a* and b*
// are both below ZERO); CalcLabToLCh answers a black (L* below ZERO) with zeros.
tagLCh LabPolar(const tagLab& lab);
int CalcXYZToYxy(tagXYZ xyz, tagYxy* out);
int CalcXYZToLvuvD(tagXYZ xyz, double out[3]);
int Cal_HLab(const double xyz[3], double out[3], const double white[3]);
int YxyToXYZ(const double Yxy[3], double xyz[3]);
int LCHToLab(const double LCh[3], double Lab[3]);
int LabToXYZ(const double Lab[3], double xyz[3], const double white[3]);
int HLabToXYZ(const double HLab[3], double xyz[3], const double white[3]);
int CalcPeakWavelength(const float* spectrum, tCOLOR* color);

// Colour temperature and dominant wavelength.
int TcpFormula02(float out[2], const tagXYZ& xyz);
int TcpFormula10(float out[2], const tagXYZ& xyz);
int TcpJis(int observer, float out[2], const tagYxy& Yxy);
int Cal_DominantWL(const double Yxy[3], tCOLOR* color);

// Colour rendering and scotopic quantities.
int Cal_Rendering(int sample, int observer, const double light[421], const double& Tcp, double& Ri);
int CalcScotopicLux(const float* spectrum, float* scotopic, float* ratio);

// Colour differences.
int Cal_dE2000(const tagLab& sample, const tagLab& target, const float factors[3], double* dE,
               double components[3]);

// Densities.
int CalcRefSpectralToDensityOne(const float* reflectance, float* density, const float weights[36]);
int Cal_Brightness_ISO(const float* reflectance, double* brightness);
int Cal_WI_ASTM_E313_96(const double Yxy[3], unsigned observer, unsigned illuminant, double out[2]);

// True for zero, subnormal, infinite and NaN values.
bool Unusable(double v);

// True when none of the count values is NaN or infinite: every exported
// function refuses such input, with nothing written.
bool AllFinite(const float* values, int count);
bool AllFinite(const double* values, int count);

} // namespace lxcolor

#endif
