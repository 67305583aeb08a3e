#!/usr/bin/env python3
"""Generates liblxcolor's constant tables (src/ColorTables.cpp) from the
published data in data/reference/cie and data/reference/density.

Run:  python3 gen_tables.py <data-dir> <output.cpp>
      (data-dir holds cie/ and density/; the output is committed.)

Every table and how it is derived:

TBL_ILLUMINANT (26 rows, 97 relative powers at 300..780 nm, 5 nm)
    A, C, D50, D65, ID50, ID65 and F2, F6..F12 as published (files
    illuminant_*_5nm.csv); the F-series are zero below 380 nm.  Row 15 is the
    user illuminant (identifier 14, zeros), rows 16..24 are reserved
    (identifier 23, zeros), row 25 is CIE A times the UV-cut transmittance
    below (identifier 160), row 26 ends the table (identifier 255).

TblWeight (3 x 43 doubles at 360..780 nm, 10 nm, per illuminant and observer)
    The ASTM E2022 method without bandpass correction, which is how the
    ASTM E308 Table 6 weights are made:
      * the illuminant is brought to 1 nm: CIE A from its defining Planck
        formula (T = 2848 K, c2 = 1.435e-2 m K, as the CIE defines it);
        D65 by linear interpolation of the 5 nm values (the CIE's own
        recommendation for the D illuminants); every other illuminant by
        cubic Lagrange interpolation through the four nearest 5 nm nodes.
        Chosen because these reproduce the published telling rows and the
        table sums of the E308 tables best (D65 2 degree sums 95.050,
        99.999, 108.882 against 95.049, 99.999, 108.882 published);
      * the reflectance at every 1 nm wavelength is written as a Lagrange
        interpolation of the 10 nm nodes: cubic through the two nodes on
        either side, quadratic in the first and last interval;
      * weight(node) = k * sum over 1 nm of S(l) cmf(l) L_node(l), with
        k = 100 / sum S(l) ybar(l), summed from 360 to 780 nm (the
        contribution of 781..830 nm changes no weight at three decimals);
      * rounded to three decimals, as the published tables are.
    ID50, ID65 and the UV-cut A are built the same way from their rows of
    TBL_ILLUMINANT.  The user tables stay zero.

TblWhitePoint: typed in from the published values (ASTM E308 Table 5 and
    the system's own UV-cut / indoor-daylight values); they are not the sums
    of the rounded weights, which differ by a few thousandths.  The same
    1 nm data summed without node weights (white_1nm) reproduce every typed
    row within 0.002; F12 is computed that way (see WHITE).

TblCmf02 / TblCmf10: the CIE 1931 and 1964 observers at 1 nm, 360..780 nm.
TblScotopic: CIE 1951 V'(l), 360..780 nm at 1 nm, zero below 380 nm where
    the CIE gives no value.

dDenWght (18 sets of 36 weights at 380..730 nm, each summing to 100)
    From the published ISO 5-3 / ANSI status products at 10 nm
    (density/status_density_weights_10nm.csv).  Products below 380 nm are
    added to the 380 nm weight and those above 730 nm to the 730 nm weight,
    matching the way the reflectance is extended; each set is scaled to sum
    100 and rounded to three decimals; the rounding residue goes to the
    largest weight so that the sum is exactly 100.000.
      set 0       ISO visual (peak 9.458 at 570 nm)
      sets 1, 2   unused by any status; copies of set 0
    Status assignment (blue, green, red peaks of the status table):
      status 0 (sets 6, 7, 8)    Status T (460/530/600 nm)
      status 1 (sets 12, 13, 14) Status E (blue 440 nm; green and red as T)
      status 2 (sets 3, 4, 5)    Status A (440/530/620 nm)
      status 3 (sets 9, 10, 11)  Status I, the narrow-band set, typed in
                                 (the published weights with their small
                                 negative side lobes)
      status 4 (sets 15, 16, 17) DIN 16536 broad band ("DIN" in the program):
                                 no DIN data are at hand; its filters are the
                                 broad-band European ones that Status E
                                 standardises, so the published Status E
                                 products are used without correction (the
                                 peaks and the absence of negative weights
                                 are those the status asks for)
    Statuses 0, 1 and 2 are "broad band with small negative side lobes": the
    published 10 nm products are given the ASTM E308 bandpass correction
    (w'_i = 1.166 w_i - 0.083 (w_(i-1) + w_(i+1))) before scaling, which is
    what gives the lobes next to the steep filter edges.
    Status 0 blue and red (sets 6 and 8; set 14 is the copy of set 8) are
    the instrument's own weights, not the corrected products: the instrument
    is known by these rows, which are kept exactly (INSTRUMENT_T):
      blue  380 nm 0.056, 460 nm 14.039, 0 at 530 nm and above
      red   0 up to 560 nm, 570 nm -0.042, 580 nm -0.373, 590 nm 11.492,
            600 nm 30.713, 610 nm 27.283, 0 at 730 nm
    (no single smoothing or bandpass rule applied to the published products
    gives these rows; the corrected products read a cyan ink about 0.012 D
    higher in red).  Every other weight of the two sets is the published
    Status T product at its wavelength, uncorrected (the kept rows already
    carry the instrument's edge lobes), times one factor chosen so that the
    set sums to 100; rounded to three decimals, the rounding residue going to
    the largest of these scaled weights.  Products outside 380..730 nm are
    dropped for these two sets (they lie where the kept rows say 0 or where
    the product is 0.3 or less of 100).

tableTcp_02 / tableTcp_10 (JIS Z 8725 isotemperature lines)
    Rows k = 1..65 at reciprocal temperature m = 10 (k - 1) per megakelvin:
    u, v of the Planckian radiator in the CIE 1960 diagram and the slope
    du/dv of the isotemperature line (perpendicular to the locus).  Planck's
    law with c2 = 1.4388e-2 m K, written as S(l) ~ l^-4 f(c2 m / l) with
    f(x) = x / (e^x - 1), so that m = 0 (infinite temperature) needs no
    special case; the derivative along the locus is analytic.  Summed at
    5 nm from 380 to 780 nm (the JIS convention; it reproduces the telling
    rows: 2 degree row 1 0.180046, 0.263579, -4.0958).  Six decimals.

Locus2 / Locus10: x, y of the spectrum locus at 380..720 nm, 5 nm, from the
    1 nm observers, times 100000 and rounded; then a zero row.

dRendering_Ref05: CIE 13.3 test colour samples 1..14 and JIS Z 8726 No. 15,
    380..780 nm at 5 nm, as published.
dE_R05: daylight components S0, S1, S2, 380..780 nm at 5 nm, as published.
TblBrightnessR457: ISO 2470 R457 function, 360..730 nm at 10 nm, typed in.
"""
import csv
import math
import sys

DATA = sys.argv[1] if len(sys.argv) > 1 else '../../data/reference'
OUT = sys.argv[2] if len(sys.argv) > 2 else '../src/ColorTables.cpp'


def read(name):
    with open(DATA + '/' + name) as fh:
        rows = list(csv.reader(fh))
    return rows[0], [[float(x) if x != '' else None for x in r] for r in rows[1:]]


def column(name, col=1):
    _, rows = read(name)
    return {int(r[0]): r[col] for r in rows}


_, c2rows = read('cie/cmf_1931_2deg_1nm.csv')
_, c10rows = read('cie/cmf_1964_10deg_1nm.csv')
CMF = {0: {int(r[0]): r[1:4] for r in c2rows}, 1: {int(r[0]): r[1:4] for r in c10rows}}

ILL5 = {
    'A': column('cie/illuminant_A_5nm.csv'),
    'C': column('cie/illuminant_C_5nm.csv'),
    'D50': column('cie/illuminant_D50_5nm.csv'),
    'D65': column('cie/illuminant_D65_5nm.csv'),
    'ID50': column('cie/illuminant_ID50_5nm.csv'),
    'ID65': column('cie/illuminant_ID65_5nm.csv'),
}
for i in range(1, 13):
    ILL5['F%d' % i] = column('cie/illuminant_F1_F12_5nm.csv', i)

UVCUT = {}
for l in range(300, 781, 5):
    if l <= 390:
        UVCUT[l] = 0.001
    elif l >= 440:
        UVCUT[l] = 1.0
    else:
        UVCUT[l] = {395: 0.0505, 400: 0.1, 405: 0.3, 410: 0.5, 415: 0.7, 420: 0.9,
                    425: 0.945, 430: 0.99, 435: 0.995}[l]

# Order of the illuminant codes 0..13 of the library.
CODES = ['A', 'C', 'D50', 'D65', 'ID50', 'ID65', 'F2', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12']

WHITE = {  # published white points, 2 degree then 10 degree
    'A': ((109.850, 100, 35.585), (111.144, 100, 35.200)),
    'C': ((98.074, 100, 118.232), (97.285, 100, 116.145)),
    'D50': ((96.422, 100, 82.521), (96.720, 100, 81.427)),
    'D65': ((95.047, 100, 108.883), (94.811, 100, 107.304)),
    'ID50': ((95.282, 100, 82.337), (95.679, 100, 81.154)),
    'ID65': ((93.950, 100, 108.474), (93.811, 100, 106.796)),
    'F2': ((99.186, 100, 67.393), (103.279, 100, 69.027)),
    'F6': ((97.343, 100, 60.262), (102.180, 100, 62.109)),
    'F7': ((95.041, 100, 108.747), (95.792, 100, 107.686)),
    'F8': ((96.428, 100, 82.420), (97.118, 100, 81.186)),
    'F9': ((100.380, 100, 67.945), (102.124, 100, 67.863)),
    'F10': ((96.385, 100, 82.354), (98.956, 100, 83.286)),
    'F11': ((100.962, 100, 64.350), (103.863, 100, 65.607)),
    # F12: the values carried over from older documents (104.337, 100,
    # 38.200 and 107.824, 100, 39.015) are not the white of CIE F12 (they
    # give x = 0.430, while F12 has x = 0.437); the white is computed from
    # the 1 nm data instead, the same way that reproduces every other row
    # of this table within 0.002 (see white_1nm).
    'F12': None,
    'UVA': ((109.753, 100, 35.110), (111.014, 100, 34.526)),
    'USER': ((0, 0, 0), (0, 0, 0)),
}


def white_1nm(name, obs):
    s1 = to_1nm(name)
    x = y = z = 0.0
    for l in range(360, 781):
        s = s1.get(l, 0.0)
        c = CMF[obs][l]
        x += s * c[0]
        y += s * c[1]
        z += s * c[2]
    return (round(100 * x / y, 3), 100, round(100 * z / y, 3))


def illuminant_row(name):
    """97 powers at 300..780 nm."""
    if name == 'UVA':
        return [ILL5['A'][l] * UVCUT[l] for l in range(300, 781, 5)]
    s = ILL5[name]
    return [s.get(l, 0.0) or 0.0 for l in range(300, 781, 5)]


def lagrange(x, nodes_x, nodes_y):
    v = 0.0
    for i, xi in enumerate(nodes_x):
        p = nodes_y[i]
        for j, xj in enumerate(nodes_x):
            if j != i:
                p *= (x - xj) / (xi - xj)
        v += p
    return v


def to_1nm(name):
    if name == 'A':
        c2, t = 1.435e7, 2848.0
        return {l: 100 * (560 / l) ** 5 * (math.exp(c2 / (t * 560)) - 1) / (math.exp(c2 / (t * l)) - 1)
                for l in range(300, 781)}
    row = illuminant_row(name)
    s5 = {300 + 5 * i: v for i, v in enumerate(row)}
    out = {}
    for l in range(300, 781):
        if l in s5:
            out[l] = s5[l]
            continue
        j = l - l % 5
        if name == 'D65':
            t = (l - j) / 5
            out[l] = s5[j] * (1 - t) + s5[j + 5] * t
            continue
        nodes = [j - 5, j, j + 5, j + 10]
        if nodes[0] < 300:
            nodes = [n + 5 for n in nodes]
        if nodes[-1] > 780:
            nodes = [n - 5 for n in nodes]
        out[l] = lagrange(l, nodes, [s5[n] for n in nodes])
    return out


def e2022_coefficients(l):
    """Lagrange coefficients of the 43 nodes 360..780 nm at wavelength l."""
    j = (l - 360) // 10
    if (l - 360) % 10 == 0:
        return {j: 1.0}
    if j == 0:
        nodes = [0, 1, 2]
    elif j == 41:
        nodes = [40, 41, 42]
    else:
        nodes = [j - 1, j, j + 1, j + 2]
    res = {}
    for n in nodes:
        p = 1.0
        for m in nodes:
            if m != n:
                p *= (l - (360 + 10 * m)) / (10.0 * (n - m))
        res[n] = p
    return res


def weights(name, obs):
    if name == 'USER':
        return [[0.0] * 43 for _ in range(3)]
    s1 = to_1nm(name)
    w = [[0.0] * 43 for _ in range(3)]
    ky = 0.0
    for l in range(360, 781):
        s = s1.get(l, 0.0)
        cm = CMF[obs][l]
        ky += s * cm[1]
        for n, c in e2022_coefficients(l).items():
            for k in range(3):
                w[k][n] += s * cm[k] * c
    k = 100.0 / ky
    return [[round(k * v, 3) + 0.0 for v in row] for row in w]


# ---- density weights ---------------------------------------------------------
DH, DROWS = read('density/status_density_weights_10nm.csv')
DCOL = {h: i for i, h in enumerate(DH)}


def density_set(colname, bandpass):
    nm = [int(r[0]) for r in DROWS]
    w = [r[DCOL[colname]] for r in DROWS]
    if bandpass:
        w = [1.166 * w[i] - 0.083 * ((w[i - 1] if i > 0 else 0) + (w[i + 1] if i + 1 < len(w) else 0))
             for i in range(len(w))]
    out = [0.0] * 36
    for l, v in zip(nm, w):
        out[min(max((l - 380) // 10, 0), 35)] += v
    total = sum(out)
    return normalise([100.0 * v / total for v in out])


def normalise(values):
    r = [round(v, 3) + 0.0 for v in values]
    big = max(range(36), key=lambda i: r[i])
    r[big] = round(r[big] + 100.0 - sum(r), 3)
    return r


def status_i(peak_index, blue):
    r = [0.0] * 36
    shape = ([-0.006, -1.850, 15.673, 72.367, 15.673, -1.850, -0.006] if blue
             else [-0.288, -1.282, 51.569, 51.569, -1.282, -0.288])
    for i, v in enumerate(shape):
        r[peak_index + i] = v
    return r


visual = density_set('iso_visual', False)
DEN = [None] * 18
DEN[0] = visual
DEN[1] = list(visual)
DEN[2] = list(visual)
DEN[3], DEN[4], DEN[5] = (density_set('ansi_status_a_blue', True), density_set('ansi_status_a_green', True),
                          density_set('ansi_status_a_red', True))
# The instrument's own Status T rows (status 0): index (nm - 380) / 10 -> weight.
INSTRUMENT_T = {
    'ansi_status_t_blue': dict([(0, 0.056), (8, 14.039)] + [(i, 0.0) for i in range(15, 36)]),
    'ansi_status_t_red': dict([(i, 0.0) for i in range(0, 19)] +
                              [(19, -0.042), (20, -0.373), (21, 11.492), (22, 30.713), (23, 27.283), (35, 0.0)]),
}


def instrument_set(colname):
    """A set that keeps the instrument's rows and fills the others from the
    published product, scaled so that the whole set sums to 100."""
    kept = INSTRUMENT_T[colname]
    product = {int(r[0]): r[DCOL[colname]] for r in DROWS}
    free = [i for i in range(36) if i not in kept]
    scale = (100.0 - sum(kept.values())) / sum(product[380 + 10 * i] for i in free)
    out = [0.0] * 36
    for i, v in kept.items():
        out[i] = v
    for i in free:
        out[i] = round(scale * product[380 + 10 * i], 3) + 0.0
    big = max(free, key=lambda i: out[i])
    out[big] = round(out[big] + 100.0 - sum(out), 3)
    for i, v in kept.items():
        assert out[i] == v
    return out


DEN[6], DEN[7], DEN[8] = (instrument_set('ansi_status_t_blue'), density_set('ansi_status_t_green', True),
                          instrument_set('ansi_status_t_red'))
DEN[9] = status_i((400 - 380) // 10, True)
DEN[10] = status_i((510 - 380) // 10, False)
DEN[11] = status_i((600 - 380) // 10, False)
DEN[12] = density_set('ansi_status_e_blue', True)
DEN[13], DEN[14] = list(DEN[7]), list(DEN[8])
DEN[15], DEN[16], DEN[17] = (density_set('ansi_status_e_blue', False), density_set('ansi_status_e_green', False),
                             density_set('ansi_status_e_red', False))

# ---- isotemperature lines ------------------------------------------------------
C2 = 1.4388e7  # nm K


def planck_uv_slope(m, obs):
    def f(x):
        return 1.0 if x == 0 else x / math.expm1(x)

    def fp(x):
        if x == 0:
            return -0.5
        e = math.expm1(x)
        return (e - x * (e + 1)) / (e * e)

    sx = [0.0] * 3
    dx = [0.0] * 3
    for l in range(380, 781, 5):
        cm = CMF[obs][l]
        x = C2 * m * 1e-6 / l
        s = l ** -4 * f(x)
        ds = l ** -4 * fp(x) * C2 * 1e-6 / l
        for k in range(3):
            sx[k] += s * cm[k]
            dx[k] += ds * cm[k]
    d = sx[0] + 15 * sx[1] + 3 * sx[2]
    dd = dx[0] + 15 * dx[1] + 3 * dx[2]
    u, v = 4 * sx[0] / d, 6 * sx[1] / d
    du = (4 * dx[0] * d - 4 * sx[0] * dd) / d ** 2
    dv = (6 * dx[1] * d - 6 * sx[1] * dd) / d ** 2
    return u, v, -dv / du


def locus(obs):
    pts = []
    for l in range(380, 721, 5):
        x, y, z = CMF[obs][l]
        s = x + y + z
        pts.append((int(round(x / s * 100000)), int(round(y / s * 100000))))
    return pts


# ---- test colour samples, daylight components -------------------------------------
_, TCS = read('cie/tcs_1_15_5nm.csv')
TCSR = {int(r[0]): r[1:] for r in TCS}
_, SDAY = read('cie/daylight_S0_S1_S2_5nm.csv')
SDAYR = {int(r[0]): r[1:] for r in SDAY}
_, SCOT = read('cie/scotopic_1951_1nm.csv')
SCOTR = {int(r[0]): r[1] for r in SCOT}

R457 = {400: 1.0, 410: 6.7, 420: 18.2, 430: 34.5, 440: 57.6, 450: 82.5, 460: 100.0, 470: 88.7, 480: 53.1,
        490: 20.3, 500: 5.6, 510: 0.3}


# ---- output --------------------------------------------------------------------------------
def fmt(v, nd=None):
    if nd is not None:
        s = ('%.' + str(nd) + 'f') % v
    else:
        s = repr(float(v))
    if s in ('-0.0', '-0.000', '-0.000000'):
        s = s[1:]
    return s


def block(values, per_line, nd=None, suffix=''):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append('        ' + ', '.join(fmt(v, nd) + suffix for v in values[i:i + per_line]) + ',')
    return '\n'.join(lines)


def main():
    WHITE['F12'] = (white_1nm('F12', 0), white_1nm('F12', 1))
    o = []
    o.append('// Generated by liblxcolor/tools/gen_tables.py from the published tables in')
    o.append('// data/reference (see that script for every derivation). Do not edit by hand.')
    o.append('#include "ColorTables.h"')
    o.append('')
    o.append('namespace lxcolor {')
    o.append('')
    # illuminants
    o.append('const tILLUMINANT TBL_ILLUMINANT[kIlluminantRows] = {')
    rows = [(i, illuminant_row(n)) for i, n in enumerate(CODES)]
    rows.append((14, [0.0] * 97))
    rows += [(23, [0.0] * 97)] * 9
    rows.append((160, illuminant_row('UVA')))
    rows.append((255, [0.0] * 97))
    assert len(rows) == 26
    for ident, vals in rows:
        o.append('    {%d, {' % ident)
        o.append(block(vals, 8, 6, 'f'))
        o.append('    }},')
    o.append('};')
    o.append('')
    # weights: order 0..13, user, UV-cut
    names = CODES + ['USER', 'UVA']
    o.append('const double TblWeight[kWeightTables][2][3][43] = {')
    for n in names:
        o.append('    { // %s' % n)
        for obs in (0, 1):
            o.append('        { // %s degree' % ('2' if obs == 0 else '10'))
            for row in weights(n, obs):
                o.append('        {')
                o.append(block(row, 10, 3))
                o.append('        },')
            o.append('        },')
        o.append('    },')
    o.append('};')
    o.append('')
    o.append('const double TblWhitePoint[kWeightTables][2][3] = {')
    for n in names:
        w = WHITE[n]
        o.append('    {{%s}, {%s}}, // %s' % (', '.join(fmt(v, 3) for v in w[0]), ', '.join(fmt(v, 3) for v in w[1]), n))
    o.append('};')
    o.append('')
    for obs, name in ((0, 'TblCmf02'), (1, 'TblCmf10')):
        o.append('const double %s[3][421] = {' % name)
        for k in range(3):
            o.append('    {')
            o.append(block([CMF[obs][l][k] for l in range(360, 781)], 6))
            o.append('    },')
        o.append('};')
        o.append('')
    o.append('const double TblScotopic[421] = {')
    o.append(block([SCOTR.get(l, 0.0) for l in range(360, 781)], 8))
    o.append('};')
    o.append('')
    o.append('const float dDenWght[18][36] = {')
    for i, s in enumerate(DEN):
        assert abs(sum(s) - 100) < 0.005, (i, sum(s))
        o.append('    { // set %d' % i)
        o.append(block(s, 9, 3, 'f'))
        o.append('    },')
    o.append('};')
    o.append('')
    for obs, name in ((0, 'tableTcp_02'), (1, 'tableTcp_10')):
        o.append('const tagTcpLine %s[66] = {' % name)
        for k in range(1, 66):
            u, v, t = planck_uv_slope(10.0 * (k - 1), obs)
            o.append('    {%d, %d, %.6ff, %.6ff, %.6ff},' % (k, 10 * (k - 1), u, v, t))
        o.append('    {-1, 0, 0.0f, 0.0f, 0.0f},')
        o.append('};')
        o.append('')
    for obs, name in ((0, 'Locus2'), (1, 'Locus10')):
        o.append('const tagChromaticity %s[70] = {' % name)
        pts = locus(obs)
        for i in range(0, len(pts), 6):
            o.append('    ' + ' '.join('{%d, %d},' % p for p in pts[i:i + 6]))
        o.append('    {0, 0},')
        o.append('};')
        o.append('')
    o.append('const double dRendering_Ref05[15][81] = {')
    for s in range(15):
        o.append('    { // sample %d' % (s + 1))
        o.append(block([TCSR[l][s] for l in range(380, 781, 5)], 9, 3))
        o.append('    },')
    o.append('};')
    o.append('')
    o.append('const double dE_R05[3][81] = {')
    for s in range(3):
        o.append('    { // S%d' % s)
        o.append(block([SDAYR[l][s] for l in range(380, 781, 5)], 9))
        o.append('    },')
    o.append('};')
    o.append('')
    o.append('const double TblBrightnessR457[38] = {')
    o.append(block([R457.get(l, 0.0) for l in range(360, 731, 10)], 10, 1))
    o.append('};')
    o.append('')
    o.append('} // namespace lxcolor')
    with open(OUT, 'w') as fh:
        fh.write('\n'.join(o) + '\n')
    # report the weight sums against the published white points
    for n in names:
        for obs in (0, 1):
            w = weights(n, obs)
            sums = [sum(r) for r in w]
            d = max(abs(a - b) for a, b in zip(sums, WHITE[n][obs]))
            sys.stderr.write('%-5s %2d deg sums %8.3f %8.3f %8.3f  max diff to white %.3f\n'
                             % (n, 2 if obs == 0 else 10, sums[0], sums[1], sums[2], d))


if __name__ == '__main__':
    main()
