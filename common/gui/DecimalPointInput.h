// Number fields that show and take a decimal point whatever the locale.
#pragma once

class QDoubleSpinBox;
class QString;

// Makes `spin` show its value with a decimal point and no group separators,
// as the program's labels and exported files write numbers under any locale,
// and take a typed decimal comma as the point, so that "65,5" and "65.5"
// both give 65.5 and neither is cut to 65.
void UseDecimalPoint(QDoubleSpinBox* spin);

// Reads a number written with a decimal point, or with a decimal comma as
// typed under many locales ("12,5" is 12.5, as in a field of UseDecimalPoint).
// Blanks around it are ignored; *ok (when given) says whether it was a number;
// what is not a number reads as 0.
double ReadDecimalNumber(const QString& text, bool* ok = nullptr);
