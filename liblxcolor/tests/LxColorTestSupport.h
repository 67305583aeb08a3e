// What liblxcolor's test programs share: flat spectra, the library's illuminants as lights, colour requests.
#pragma once

#include <cstdint>
#include <vector>

#include "lxcolor.h"

// `n` values of `v`.
std::vector<float> Flat(float v, int n);

// An illuminant of the library's own table (5 nm, 300..780 nm) brought to
// the emissive grid 360..780 nm at 1 nm by linear interpolation.
std::vector<float> Emissive(uint32_t identifier);

// A colour record asking for `space` under `observer` and `illuminant`, its values 0.
tCOLOR Request(uint32_t space, uint32_t observer, uint32_t illuminant);
