// The locale-independent number formatter.
#include "NumberFormat.h"

#include <charconv>
#include <cmath>

void AppendFixed(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    char buffer[352];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

void AppendInteger(std::string& out, long long value)
{
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

QString FixedText(double value, int decimals)
{
    std::string text;
    AppendFixed(text, value, decimals);
    return QString::fromLatin1(text.data(), int(text.size()));
}
