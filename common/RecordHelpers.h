#pragma once

// Helpers over the chart and measurement records.

// The resolution of a scan in dots per inch: its stored value, or 150 for 0
// (older store files carry no resolution).
unsigned GetCisImageDpi(unsigned dpi);
