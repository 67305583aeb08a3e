// CIODataFile: the keyword and table operations of CGATS text that the chart
// readers use, all over the one tokenizer CCgatsText.
#include "CIODataFile.h"

#include <QTextStream>

#include "CgatsText.h"

namespace {

// The next line of the stream and the pieces it holds: readLine ends a line
// at LF or CR LF, a CR alone ends one too.
bool NextLines(QTextStream& stream, QStringList& lines)
{
    if (stream.atEnd()) {
        return false;
    }
    lines = stream.readLine().split(QLatin1Char('\r'));
    return true;
}

// True when the separator splits at blanks and tabs alike.
bool IsWhiteSpace(const QRegExp& separator)
{
    return separator.exactMatch(QStringLiteral(" ")) && separator.exactMatch(QStringLiteral("\t"));
}

// The stream forms of GetItemValue: the first line whose first part is key.
template <typename Separator>
QString StreamItemValue(QTextStream& stream, const QString& key, const Separator& separator)
{
    QStringList lines;
    while (NextLines(stream, lines)) {
        for (const QString& line : lines) {
            if (!line.contains(key)) {
                continue;
            }
            const QStringList parts = CCgatsText::LeadingParts(line, separator, 2);
            if (!parts.isEmpty() && parts.first() == key) {
                return parts.value(1);
            }
        }
    }
    return QString();
}

} // namespace

QString CIODataFile::GetItemValue(QTextStream& stream, const QString& key, const QString& separator)
{
    return StreamItemValue(stream, key, separator);
}

QString CIODataFile::GetItemValue(QTextStream& stream, const QString& key, const QRegExp& separator)
{
    return StreamItemValue(stream, key, separator);
}

QString CIODataFile::GetItemValue(const QStringList& lines, const QString& key, const QRegExp& separator)
{
    return CCgatsText::ItemValue(lines, key, separator);
}

QString CIODataFile::GetItemValue(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        const int at = line.indexOf(key);
        if (at >= 0) {
            return line.mid(at + key.size());
        }
    }
    return QString();
}

bool CIODataFile::FindItem(QTextStream& stream, const QString& text)
{
    QStringList lines;
    while (NextLines(stream, lines)) {
        for (const QString& line : lines) {
            if (line.contains(text)) {
                return true;
            }
        }
    }
    return false;
}

QStringList CIODataFile::GetCgatsFileHeader(QTextStream& stream)
{
    stream.seek(0);
    return CCgatsText::Parse(stream, 0).header;
}

QList<QStringList> CIODataFile::GetCgatsPatchData(QTextStream& stream, QRegExp separator)
{
    // The tokenizer splits rows at white space outside quotes; no reader
    // splits a CGATS table otherwise.
    if (!IsWhiteSpace(separator)) {
        return {};
    }
    stream.seek(0);
    return CCgatsText::Parse(stream, int(IMPORT_PATCH_MAX) + 1).rows;
}
