// Constant standard tables of liblxcolor (generated into ColorTables.cpp by
// tools/gen_tables.py).
#ifndef LXCOLOR_COLORTABLES_H
#define LXCOLOR_COLORTABLES_H

#include "lxcolor.h"

namespace lxcolor {

constexpr int kIlluminantRows = 26;
// Weighting tables: codes 0..13, then the user illuminant (14), then the
// UV-cut A (160).
constexpr int kWeightTables = 16;
constexpr int kWeightUser = 14;
constexpr int kWeightUvCut = 15;

struct tagTcpLine {
    int k;          // row number 1..65; -1 ends the table
    int mired;      // reciprocal temperature, MK^-1 (not used by the search)
    float u, v;     // Planckian locus, CIE 1960
    float t;        // slope du/dv of the isotemperature line
};

struct tagChromaticity {
    int x;   // x * 100000
    int y;   // y * 100000
};

extern const tILLUMINANT TBL_ILLUMINANT[kIlluminantRows];
extern const double TblWeight[kWeightTables][2][3][43];
extern const double TblWhitePoint[kWeightTables][2][3];
extern const double TblCmf02[3][421];
extern const double TblCmf10[3][421];
extern const double TblScotopic[421];
extern const float dDenWght[18][36];
extern const tagTcpLine tableTcp_02[66];
extern const tagTcpLine tableTcp_10[66];
extern const tagChromaticity Locus2[70];
extern const tagChromaticity Locus10[70];
extern const double dRendering_Ref05[15][81];
extern const double dE_R05[3][81];
extern const double TblBrightnessR457[38];

} // namespace lxcolor

#endif
