// The locale-independent number formatter.
#include "NumberFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

// A float times a power of ten up to 10^7 needs at most 48 significant bits:
// exact in the x87 extended (or any wider) long double.
static_assert(std::numeric_limits<long double>::digits >= 64, "the exact scaling needs a 64-bit significand");

namespace {

// Writes numbers as plain decimal text at the end of a byte string. AppendFixed scales a float to
// a whole number, rounds it once and prints its two parts, and leaves large magnitudes and unusual
// decimal counts to std::to_chars. FixedText wraps it for callers that need a QString.
constexpr int MAX_EXACT_DECIMALS = 7;
constexpr long long POWERS_OF_TEN[MAX_EXACT_DECIMALS + 1] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000 };
// Below this magnitude the scaled value stays under 2^60, where adding one
// half is exact.
constexpr float MAX_EXACT_MAGNITUDE = 1e11f;

void AppendUnsigned(std::string& out, unsigned long long value)
{
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // std::to_chars writes no terminating zero, so the returned pointer marks the end.
    out.append(buffer, result.ptr);
}

} // namespace

void AppendFixed(std::string& out, float value, int decimals)
{
    // NaN and the infinities are written as zero, "0.00" with two decimals.
    if (!std::isfinite(value)) {
        value = 0.0f;
    }
    if (decimals < 0 || decimals > MAX_EXACT_DECIMALS || std::fabs(value) >= MAX_EXACT_MAGNITUDE) {
        char buffer[352];
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                                                          std::chars_format::fixed, qMax(0, decimals));
        out.append(buffer, result.ptr);
        return;
    }
    const long long power = POWERS_OF_TEN[decimals];
    const long double scaled = std::fabs((long double)value * (long double)power);
    // Rounding comes before the split, so a carry reaches the whole part: 1.999f with 2 decimals
    // scales to about 199.9, becomes 200 and gives "2.00".
    const unsigned long long rounded = (unsigned long long)std::floor(scaled + 0.5L);
    if (value < 0.0f) {
        out += '-';
    }
    AppendUnsigned(out, rounded / (unsigned long long)power);
    if (decimals > 0) {
        out += '.';
        char digits[MAX_EXACT_DECIMALS];
        unsigned long long fraction = rounded % (unsigned long long)power;
        // Filling from the right keeps leading zeros: 305 with 2 decimals leaves the fraction 5,
        // written as "05".
        for (int i = decimals - 1; i >= 0; --i) {
            digits[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        out.append(digits, std::size_t(decimals));
    }
}

void AppendInteger(std::string& out, long long value)
{
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

QString FixedText(float value, int decimals)
{
    std::string text;
    AppendFixed(text, value, decimals);
    return QString::fromLatin1(text.data(), int(text.size()));
}
