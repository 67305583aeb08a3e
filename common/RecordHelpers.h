#pragma once

// Helpers over the chart and measurement records.

// The resolution of a scan in dots per inch: its stored value, or 150 for 0
// (older store files carry no resolution).
unsigned GetCisImageDpi(unsigned dpi);

// True when a patch's 152-value spectral block holds a measurement: any value
// is non-zero (a NaN counts as non-zero).
bool IsPatchMeasured(const float* block);
