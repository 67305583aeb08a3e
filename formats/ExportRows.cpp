// The small texts every measurement writer puts into its head.
#include "ExportRows.h"

#include <QLocale>

// Turns a measurement's creation text into a local date-time and that into ISO 8601, and fits
// names into a line or a quoted value; QuotedValueText builds on SingleLineText.
QDateTime ParseCreateTime(const QString& createTime)
{
    QDateTime time = QLocale::c().toDateTime(createTime, QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    time.setTimeSpec(Qt::LocalTime);
    return time;
}

QString IsoCreateTime(const QDateTime& time)
{
    if (!time.isValid()) {
        return QString();
    }
    QString text = QLocale::c().toString(time, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const int offset = time.offsetFromUtc();
    if (offset == 0) {
        return text + QLatin1Char('Z');
    }
    // The sign is written apart, so the divisions work on the absolute offset: -12600 seconds are
    // 210 minutes and give "-03:30".
    const int minutes = qAbs(offset) / 60;
    text += offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    text += QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QString SingleLineText(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        // One character is exchanged for one blank, so the length stays the same and a CR LF
        // becomes two blanks.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return line;
}

QString QuotedValueText(const QString& text)
{
    QString value = SingleLineText(text);
    value.replace(QLatin1Char('"'), QLatin1Char('\''));
    return value;
}

void AppendUtf8(std::string& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), std::size_t(utf8.size()));
}
