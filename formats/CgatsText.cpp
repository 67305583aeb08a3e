// The shared CGATS tokenizer and the text-file reading of the chart importers.
#include "CgatsText.h"

#include <QFile>
#include <QTextStream>

QStringList CCgatsText::Tokens(const QString& line)
{
    QStringList tokens;
    QString current;
    bool quoted = false;
    bool inToken = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inToken = true;
        } else if (!quoted && c.isSpace()) {
            if (inToken) {
                tokens << current;
                current.clear();
                inToken = false;
            }
        } else {
            current += c;
            inToken = true;
        }
    }
    if (inToken) {
        tokens << current;
    }
    return tokens;
}

namespace {

// The state of one parse, fed line by line.
class CCgatsParser
{
public:
    explicit CCgatsParser(int rowLimit)
        : m_rowLimit(rowLimit)
    {
    }
    // False once the first table has ended.
    bool Feed(const QString& raw);
    CCgatsText Finish()
    {
        m_result.fields = CCgatsText::FieldNames(m_result.header);
        return m_result;
    }

private:
    enum class Section { Header, Format, Data, Done };
    CCgatsText m_result;
    Section m_section = Section::Header;
    bool m_formatSeen = false;
    int m_rowLimit;
};

bool CCgatsParser::Feed(const QString& raw)
{
    const QString line = raw.simplified();
    if (line.isEmpty()) {
        return true;
    }
    const bool comment = line.startsWith(QLatin1Char('#'));
    switch (m_section) {
    case Section::Header:
        if (!comment && line == QLatin1String("BEGIN_DATA")) {
            m_section = m_rowLimit > 0 ? Section::Data : Section::Done;
            break;
        }
        if (!comment && line == QLatin1String("BEGIN_DATA_FORMAT") && !m_formatSeen) {
            m_section = Section::Format;
            m_formatSeen = true;
        }
        m_result.header << line;
        break;
    case Section::Format:
        m_result.header << line;
        if (line == QLatin1String("END_DATA_FORMAT")) {
            m_section = Section::Header;
        }
        break;
    case Section::Data:
        if (comment) {
            break;
        }
        if (line == QLatin1String("END_DATA")) {
            m_section = Section::Done;
        } else if (m_result.rows.size() < m_rowLimit) {
            m_result.rows << CCgatsText::Tokens(line);
        } else {
            m_result.tooManyRows = true;
            m_section = Section::Done;
        }
        break;
    case Section::Done:
        break;
    }
    return m_section != Section::Done;
}

} // namespace

CCgatsText CCgatsText::Parse(QTextStream& stream, int rowLimit)
{
    CCgatsParser parser(rowLimit);
    bool more = true;
    while (more && !stream.atEnd()) {
        // readLine ends a line at LF or CR LF; a CR alone ends one too.
        const QString chunk = stream.readLine();
        for (const QStringRef& line : chunk.splitRef(QLatin1Char('\r'))) {
            more = parser.Feed(line.toString());
            if (!more) {
                break;
            }
        }
    }
    return parser.Finish();
}

CCgatsText CCgatsText::Parse(const QString& text, int rowLimit)
{
    QString shared = text; // read only: no copy of the text is made
    QTextStream stream(&shared, QIODevice::ReadOnly);
    return Parse(stream, rowLimit);
}

QStringList CCgatsText::FieldNames(const QStringList& header)
{
    QStringList names;
    const int begin = header.indexOf(QStringLiteral("BEGIN_DATA_FORMAT"));
    if (begin < 0) {
        return names;
    }
    for (int i = begin + 1; i < header.size() && header[i] != QLatin1String("END_DATA_FORMAT"); ++i) {
        if (!header[i].startsWith(QLatin1Char('#'))) {
            names << Tokens(header[i]);
        }
    }
    return names;
}

QString CCgatsText::ItemValue(const QStringList& lines, const QString& key, const QRegExp& separator)
{
    for (const QString& line : lines) {
        // A line whose first part is key holds it: the others are not split.
        if (!line.contains(key)) {
            continue;
        }
        const QStringList parts = line.split(separator, Qt::SkipEmptyParts);
        if (!parts.isEmpty() && parts.first() == key) {
            return parts.value(1);
        }
    }
    return QString();
}

QString CCgatsText::Keyword(const QString& key) const
{
    static const QRegExp whiteSpace(QStringLiteral("\\s"));
    return ItemValue(header, key, whiteSpace);
}

int CCgatsText::KeywordNumber(const QString& key) const
{
    bool ok = false;
    const int value = Keyword(key).toInt(&ok);
    return ok ? value : 0;
}

QString DecodeText(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

int ReadFileBytes(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 70001;
    }
    if (file.size() > maxBytes) {
        return 70002;
    }
    bytes = file.read(maxBytes + 1);
    return bytes.size() > maxBytes ? 70002 : 0;
}

int ReadTextFile(const QString& path, qint64 maxBytes, QString& text)
{
    QByteArray bytes;
    const int read = ReadFileBytes(path, maxBytes, bytes);
    if (read == 0) {
        text = DecodeText(bytes);
    }
    return read;
}
