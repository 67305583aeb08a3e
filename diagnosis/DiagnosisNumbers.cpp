// The number text of the diagnosis tables and files.
#include "DiagnosisNumbers.h"

QString DiagnosisNumberText(float value, int decimals)
{
    QString text = QString::number(double(value), 'f', decimals);
    if (text.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (const QChar c : text.midRef(1))
            zero = zero && (c == QLatin1Char('0') || c == QLatin1Char('.'));
        if (zero)
            text.remove(0, 1);
    }
    return text;
}
