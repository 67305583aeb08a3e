// Bounded reading of small outside text files and their lines.
#include "TextLines.h"

#include <QFile>
#include <QLocale>
#include <QTextCodec>

#include <cmath>

bool ReadBoundedFile(const QString& path, qint64 maxBytes, QByteArray& out)
{
    // Emptied first, so that every early return below leaves out empty.
    out.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Refuses by size before reading, so an oversized file is not loaded into memory.
    if (file.size() > maxBytes)
        return false;
    out = file.read(maxBytes + 1); // a file that grew meanwhile still counts against the limit
    if (out.size() > maxBytes) {
        out.clear();
        return false;
    }
    return true;
}

bool SplitTextLines(const QByteArray& bytes, QStringList& lines)
{
    lines.clear();
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = codec->toUnicode(data.constData(), data.size(), &state);
    // toUnicode does not stop at bad bytes but counts them; remainingChars covers a sequence cut
    // off at the end.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty())
        return true;
    lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return true;
}

bool ParseFiniteNumber(const QString& text, double& value)
{
    QLocale c = QLocale::c();
    // Makes "1,000" an error instead of 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString WithoutControlCharacters(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        // Tabs and line breaks belong to this category too: "A", a tab and "B" become "AB".
        if (c.category() != QChar::Other_Control)
            clean += c;
    }
    return clean;
}
