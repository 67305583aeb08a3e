#pragma once
// The one number formatter of the exchange files: fixed notation, "." as the
// decimal point, no grouping, a leading "-" for negatives, whatever the
// interface language.  Values are formatted straight into a byte buffer,
// without a QString per value.
//
// Every exported value is a single-precision float; it is written as its
// exact value (the float widened to double: 12.34f with 7 decimals is
// "12.3400002"), rounded to the decimals asked for, an exact half away from
// zero (0.125 with 2 decimals is "0.13"), as Qt's own number texts round.
// A negative zero is written without its sign.

#include <QString>

#include <string>

void AppendFixed(std::string& out, float value, int decimals);
void AppendInteger(std::string& out, long long value);
// The same as a QString.
QString FixedText(float value, int decimals);
