#pragma once
// The one number formatter of the exchange files: fixed notation, "." as the
// decimal point, no grouping, a leading "-" for negatives, whatever the
// interface language.  Values are formatted straight into a byte buffer,
// without a QString per value.

#include <QString>

#include <string>

// Appends value with the given number of decimals (a float is widened to
// double first: 12.34f with 7 decimals is "12.3400002").
void AppendFixed(std::string& out, double value, int decimals);
void AppendInteger(std::string& out, long long value);
// The same as a QString.
QString FixedText(double value, int decimals);
