// The shared CGATS tokenizer and the text-file reading of the chart importers.
#include "CgatsText.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

QStringList CCgatsText::Tokens(const QString& line, int maxTokens)
{
    QStringList tokens;
    if (maxTokens == 0) {
        return tokens;
    }
    QString current;
    bool quoted = false;
    bool inToken = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inToken = true;
        } else if (!quoted && c.isSpace()) {
            if (inToken) {
                // A copy of its own size: the grown buffer stays for the next token.
                tokens << QString(current.constData(), current.size());
                current.truncate(0);
                inToken = false;
                if (tokens.size() == maxTokens) {
                    return tokens;
                }
            }
        } else {
            current += c;
            inToken = true;
        }
    }
    if (inToken) {
        tokens << QString(current.constData(), current.size());
    }
    return tokens;
}

namespace {

// Short values repeat (0, 100, 12.5 ...): held once and shared among the rows,
// up to this many distinct ones.
constexpr int SHARED_TOKEN_LENGTH = 4;
constexpr int SHARED_TOKEN_MAX = 1 << 16;

// The parse over any source of lines (nextLine fills a line, false at the end).
template <typename NextLine>
CCgatsText ParseLines(NextLine nextLine, int rowLimit)
{
    enum class Section { Header, Format, Data, Done };
    CCgatsText result;
    Section section = Section::Header;
    bool formatSeen = false;
    qint64 tokens = 0;
    const qint64 tokenLimit = qint64(rowLimit) * CCgatsText::ROW_VALUE_MEAN;
    QSet<QString> shared;
    QString raw;
    while (section != Section::Done && nextLine(raw)) {
        const QString line = std::move(raw).simplified();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        switch (section) {
        case Section::Header:
        case Section::Format:
            // Keyword lines: no more than a chart has rows.
            if (result.header.size() >= rowLimit) {
                result.tooManyRows = true;
                section = Section::Done;
                break;
            }
            result.header << line;
            if (section == Section::Format) {
                if (line == QLatin1String("END_DATA_FORMAT")) {
                    section = Section::Header;
                } else {
                    const QStringList names = CCgatsText::Tokens(line, CCgatsText::LINE_VALUE_MAX + 1);
                    result.fields << names;
                    tokens += names.size();
                    if (result.fields.size() > CCgatsText::LINE_VALUE_MAX) {
                        result.tooManyRows = true;
                        section = Section::Done;
                    }
                }
            } else if (line == QLatin1String("BEGIN_DATA_FORMAT") && !formatSeen) {
                section = Section::Format;
                formatSeen = true;
            } else if (line == QLatin1String("BEGIN_DATA")) {
                section = Section::Data;
            }
            break;
        case Section::Data:
            if (line == QLatin1String("END_DATA")) {
                section = Section::Done;
            } else if (result.rows.size() < rowLimit) {
                // Values beyond the named fields are never read; the row is
                // held in a list of its own size.
                const QStringList values = CCgatsText::Tokens(line, result.fields.size());
                QStringList row;
                row.reserve(std::min(values.size(), result.fields.size()));
                for (int t = 0; t < values.size() && t < result.fields.size(); ++t) {
                    row << values[t];
                }
                for (QString& token : row) {
                    if (token.size() <= SHARED_TOKEN_LENGTH) {
                        const auto found = shared.constFind(token);
                        if (found != shared.constEnd()) {
                            token = *found;
                        } else if (shared.size() < SHARED_TOKEN_MAX) {
                            shared.insert(token);
                        }
                    }
                }
                tokens += row.size();
                result.rows << row;
            } else {
                result.tooManyRows = true;
                section = Section::Done;
            }
            break;
        case Section::Done:
            break;
        }
        if (tokens > tokenLimit) {
            result.tooManyRows = true;
            section = Section::Done;
        }
    }
    // The header ends before BEGIN_DATA.
    const int data = result.header.indexOf(QStringLiteral("BEGIN_DATA"));
    if (data >= 0) {
        result.header = result.header.mid(0, data);
    }
    return result;
}

} // namespace

CCgatsText CCgatsText::Parse(const QString& text, int rowLimit)
{
    int start = 0;
    return ParseLines(
        [&text, &start](QString& line) {
            if (start > text.size()) {
                return false;
            }
            int end = start;
            while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) {
                ++end;
            }
            line = text.mid(start, end - start);
            if (end + 1 < text.size() && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n')) {
                ++end;
            }
            start = end + 1;
            return true;
        },
        rowLimit);
}

CCgatsText CCgatsText::Read(CTextLineReader& lines, int rowLimit)
{
    return ParseLines([&lines](QString& line) { return lines.ReadLine(line); }, rowLimit);
}

QString CCgatsText::Keyword(const QString& key) const
{
    for (const QString& line : header) {
        const QStringList tokens = Tokens(line, 2);
        if (!tokens.isEmpty() && tokens.first() == key) {
            return tokens.value(1);
        }
    }
    return QString();
}

int CCgatsText::KeywordNumber(const QString& key) const
{
    bool ok = false;
    const int value = Keyword(key).toInt(&ok);
    return ok ? value : 0;
}

QString CCgatsText::KeywordRest(const QString& key) const
{
    for (const QString& line : header) {
        const int at = line.indexOf(key);
        if (at >= 0) {
            return line.mid(at + key.size());
        }
    }
    return QString();
}

namespace {

constexpr qint64 LINE_BLOCK_BYTES = 1 << 20;

} // namespace

CTextLineReader::CTextLineReader(QIODevice* device)
    : m_device(device)
{
}

CTextLineReader::CTextLineReader(const QByteArray& bytes)
    : m_buffer(bytes)
{
}

bool CTextLineReader::Fill()
{
    if (!m_device || m_device->atEnd()) {
        return false;
    }
    const QByteArray block = m_device->read(LINE_BLOCK_BYTES);
    if (block.isEmpty()) {
        return false;
    }
    m_buffer.remove(0, m_position);
    m_buffer.append(block);
    m_position = 0;
    return true;
}

bool CTextLineReader::ReadLine(QString& line)
{
    if (m_done) {
        return false;
    }
    int end = m_position;
    for (;;) {
        while (end < m_buffer.size() && m_buffer.at(end) != '\n' && m_buffer.at(end) != '\r') {
            ++end;
        }
        if (end < m_buffer.size()) {
            // A CR at the end of a block may be the first half of a CRLF.
            if (m_buffer.at(end) == '\r' && end + 1 == m_buffer.size()) {
                const int offset = end - m_position;
                if (Fill()) {
                    end = m_position + offset;
                }
            }
            break;
        }
        const int offset = end - m_position;
        if (!Fill()) {
            break;
        }
        end = m_position + offset;
    }
    line = QString::fromUtf8(m_buffer.constData() + m_position, end - m_position);
    if (m_first) {
        m_first = false;
        if (line.startsWith(QChar(0xFEFF))) {
            line.remove(0, 1);
        }
    }
    if (end >= m_buffer.size()) {
        m_done = true;
        m_buffer.clear();
        m_position = 0;
        return true;
    }
    m_position = end + (m_buffer.at(end) == '\r' && end + 1 < m_buffer.size() && m_buffer.at(end + 1) == '\n' ? 2 : 1);
    return true;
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

int ReadCgatsFile(const QString& path, qint64 maxBytes, int rowLimit, CCgatsText& cgats)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 70001;
    }
    if (file.size() > maxBytes) {
        return 70002;
    }
    CTextLineReader lines(&file);
    cgats = CCgatsText::Read(lines, rowLimit);
    return 0;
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
