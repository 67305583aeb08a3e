// The shared CGATS tokenizer and the text-file reading of the chart importers.
#include "CgatsText.h"

#include <QFile>
#include <QRegularExpression>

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

CCgatsText CCgatsText::Parse(const QString& text, int rowLimit)
{
    enum class Section { Header, Format, Data, Done };
    CCgatsText result;
    Section section = Section::Header;
    bool formatSeen = false;
    const QVector<QStringRef> lines = text.splitRef(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QStringRef& raw : lines) {
        const QString line = raw.toString().simplified();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        switch (section) {
        case Section::Header:
            if (line == QLatin1String("BEGIN_DATA_FORMAT") && !formatSeen) {
                section = Section::Format;
                formatSeen = true;
            } else if (line == QLatin1String("BEGIN_DATA")) {
                section = Section::Data;
            }
            result.header << line;
            break;
        case Section::Format:
            result.header << line;
            if (line == QLatin1String("END_DATA_FORMAT")) {
                section = Section::Header;
            } else {
                result.fields << Tokens(line);
            }
            break;
        case Section::Data:
            if (line == QLatin1String("END_DATA")) {
                section = Section::Done;
            } else if (result.rows.size() < rowLimit) {
                result.rows << Tokens(line);
            } else {
                result.tooManyRows = true;
                section = Section::Done;
            }
            break;
        case Section::Done:
            break;
        }
        if (section == Section::Done) {
            break;
        }
    }
    // The header ends before BEGIN_DATA.
    const int data = result.header.indexOf(QStringLiteral("BEGIN_DATA"));
    if (data >= 0) {
        result.header = result.header.mid(0, data);
    }
    return result;
}

QString CCgatsText::Keyword(const QString& key) const
{
    for (const QString& line : header) {
        const QStringList tokens = Tokens(line);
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
        while (end < m_buffer.size() && m_buffer[end] != '\n' && m_buffer[end] != '\r') {
            ++end;
        }
        if (end < m_buffer.size()) {
            // A CR at the end of a block may be the first half of a CRLF.
            if (m_buffer[end] == '\r' && end + 1 == m_buffer.size()) {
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
    m_position = end + (m_buffer[end] == '\r' && end + 1 < m_buffer.size() && m_buffer[end + 1] == '\n' ? 2 : 1);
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

int ReadTextFile(const QString& path, qint64 maxBytes, QString& text)
{
    QByteArray bytes;
    const int read = ReadFileBytes(path, maxBytes, bytes);
    if (read == 0) {
        text = DecodeText(bytes);
    }
    return read;
}
