// Number fields that show and take a decimal point whatever the locale.
#pragma once

class QDoubleSpinBox;

// Makes `spin` show its value with a decimal point and no group separators,
// as the program's labels and exported files write numbers under any locale,
// and take a typed decimal comma as the point, so that "65,5" and "65.5"
// both give 65.5 and neither is cut to 65.
void UseDecimalPoint(QDoubleSpinBox* spin);
