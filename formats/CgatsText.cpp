// The shared CGATS tokenizer and the text-file reading of the chart importers.
#include "CgatsText.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>

// Turns CGATS text into header lines, field names and data rows. A text in memory, a stream or a
// file's lines reach one template parser as a function that hands out a line at a time; the parser
// moves from header to format to data and stops early at a limit. Header lookups split just as
// much of a line as they need, and the parser uses one itself at the end to compare the stated row
// count with the rows read. Files come in blocks through a line reader, so a caller checks both
// the result code and Refused().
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
        // A quote switches quoting on or off and is dropped, also inside a word: A"1 2"B gives the
        // one token A1 2B. Setting inToken here makes "" an empty token, so the values after it
        // keep their columns. A quote left open takes the rest of the line into its token.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inToken = true;
        } else if (!quoted && c.isSpace()) {
            if (inToken) {
                // A copy of its own size: the grown buffer stays for the next token.
                tokens << QString(current.constData(), current.size());
                current.truncate(0);
                inToken = false;
                // A negative maxTokens never equals the size, so it means no limit.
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
    // Computed in 64 bits because the product can pass the int range for a large rowLimit. With a
    // rowLimit of 1000 the whole text may hold 32000 values, field names included.
    const qint64 tokenLimit = qint64(rowLimit) * CCgatsText::ROW_VALUE_MEAN;
    QSet<QString> shared;
    QString raw;
    int lineNumber = 0;
    int lastTextLine = 0;
    while (section != Section::Done && nextLine(raw)) {
        ++lineNumber;
        // Runs of blanks and tabs become one space, inside quotes too, and indented keywords or
        // "#" lines are recognised like unindented ones.
        const QString line = std::move(raw).simplified();
        if (line.isEmpty()) {
            continue;
        }
        lastTextLine = lineNumber;
        const bool comment = line.startsWith(QLatin1Char('#'));
        switch (section) {
        case Section::Header:
        case Section::Format:
            // BEGIN_DATA starts the rows only outside a field list; between the format keywords it
            // would be taken as a field name. With a rowLimit of 0 the parse ends here, before any
            // row is looked at.
            if (section == Section::Header && !comment && line == QLatin1String("BEGIN_DATA")) {
                section = rowLimit > 0 ? Section::Data : Section::Done;
                break;
            }
            // Keyword and comment lines: no more than a chart has patches.
            if (result.header.size() >= CCgatsText::HEADER_LINE_MAX) {
                result.tooManyRows = true;
                section = Section::Done;
                break;
            }
            // Field list lines and their two keywords go into the header as well, because
            // FieldNames and After read the field list again from there.
            result.header << line;
            if (section == Section::Format) {
                if (line == QLatin1String("END_DATA_FORMAT")) {
                    section = Section::Header;
                } else if (!comment) {
                    // One token above the limit is requested so that the size test below can tell
                    // a list of exactly 1024 names, which is accepted, from a longer one.
                    const QStringList names = CCgatsText::Tokens(line, CCgatsText::LINE_VALUE_MAX + 1);
                    result.fields << names;
                    tokens += names.size();
                    if (result.fields.size() > CCgatsText::LINE_VALUE_MAX) {
                        result.tooManyRows = true;
                        section = Section::Done;
                    }
                }
            } else if (!comment && line == QLatin1String("BEGIN_DATA_FORMAT") && !formatSeen) {
                section = Section::Format;
                formatSeen = true;
            }
            break;
        case Section::Data:
            if (comment) {
                break;
            }
            if (line == QLatin1String("END_DATA")) {
                // Exactly rowLimit rows followed by END_DATA are accepted; it takes one more data
                // line to set tooManyRows. Without field names the rows are kept empty, so the row
                // count still holds for the check against NUMBER_OF_SETS.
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
                        // Assigning the QString from the set makes both share one buffer, and the
                        // token's own is released. Once the set is full, new short values simply
                        // keep their own buffers.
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
        // A header-only read holds no rows; its field list is bounded alone.
        if (rowLimit > 0 && tokens > tokenLimit) {
            result.tooManyRows = true;
            section = Section::Done;
        }
    }
    // The count the header states must be the rows read: a file that stops
    // early, with END_DATA or without, is no smaller chart.
    if (rowLimit > 0 && !result.tooManyRows) {
        bool stated = false;
        const int sets = result.Keyword(QStringLiteral("NUMBER_OF_SETS")).toInt(&stated);
        result.setsMismatch = stated && sets != result.rows.size();
        result.statedSets = stated ? sets : 0;
        result.dataEndLine = lastTextLine;
    }
    return result;
}

// QString::split(separator, Qt::SkipEmptyParts) stopped after count parts;
// find(from, length) gives the next separator at or after from (-1 for
// none) and its length.
template <typename Find>
QStringList SplitLeading(const QString& line, int count, Find find)
{
    QStringList parts;
    int start = 0;
    int extra = 0;
    int length = 0;
    int end = 0;
    // With separator \s and count 2, "KEY", two blanks and "20" give KEY at 0 to 3; the second
    // blank is found at 4, where start already stands, so no empty part is added; then no
    // separator is left and the tail "20" is taken below.
    while (parts.size() < count && (end = find(start + extra, length)) != -1) {
        if (start != end) {
            parts << line.mid(start, end - start);
        }
        start = end + length;
        // After an empty match the next search begins one character further on; otherwise the same
        // match would be found again and the loop would not end.
        extra = length == 0 ? 1 : 0;
    }
    if (parts.size() < count && start != line.size()) {
        parts << line.mid(start);
    }
    return parts;
}

} // namespace

CCgatsText CCgatsText::Parse(const QString& text, int rowLimit)
{
    int start = 0;
    return ParseLines(
        [&text, &start](QString& line) {
            // start equal to the size still gives one line: text ending in a line end has an empty
            // last line, as in CTextLineReader. A last line without line end sets start to size +
            // 1, which ends the parse.
            if (start > text.size()) {
                return false;
            }
            int end = start;
            while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) {
                ++end;
            }
            line = text.mid(start, end - start);
            // CR LF counts as one line end, which keeps dataEndLine right: in "a\r\nb", end moves
            // from 1 to 2 and the next line starts at 3.
            if (end + 1 < text.size() && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n')) {
                ++end;
            }
            start = end + 1;
            return true;
        },
        rowLimit);
}

CCgatsText CCgatsText::Parse(QTextStream& stream, int rowLimit)
{
    // readLine ends a line at LF or CR LF; a CR alone ends one too.
    QStringList pieces;
    int next = 0;
    return ParseLines(
        [&stream, &pieces, &next](QString& line) {
            // split returns at least one piece, so a blank line still arrives as an empty line and
            // is counted.
            while (next >= pieces.size()) {
                if (stream.atEnd()) {
                    return false;
                }
                pieces = stream.readLine().split(QLatin1Char('\r'));
                next = 0;
            }
            line = pieces[next++];
            return true;
        },
        rowLimit);
}

CCgatsText CCgatsText::Read(CTextLineReader& lines, int rowLimit)
{
    return ParseLines([&lines](QString& line) { return lines.ReadLine(line); }, rowLimit);
}

QStringList CCgatsText::FieldNames(const QStringList& header)
{
    QStringList names;
    const int begin = header.indexOf(QStringLiteral("BEGIN_DATA_FORMAT"));
    if (begin < 0) {
        return names;
    }
    for (int i = begin + 1; i < header.size() && header[i] != QLatin1String("END_DATA_FORMAT")
         && names.size() <= LINE_VALUE_MAX;
         ++i) {
        if (!header[i].startsWith(QLatin1Char('#'))) {
            // The loop condition keeps the remaining count at 1 or more. This matters because
            // Tokens would read a negative count as no limit.
            names << Tokens(header[i], LINE_VALUE_MAX + 1 - names.size());
        }
    }
    return names;
}

QStringList CCgatsText::LeadingParts(const QString& line, const QRegExp& separator, int count)
{
    return SplitLeading(line, count, [&line, &separator](int from, int& length) {
        const int at = separator.indexIn(line, from);
        length = separator.matchedLength();
        return at;
    });
}

QStringList CCgatsText::LeadingParts(const QString& line, const QString& separator, int count)
{
    return SplitLeading(line, count, [&line, &separator](int from, int& length) {
        length = separator.size();
        return line.indexOf(separator, from);
    });
}

int CCgatsText::ItemLine(const QStringList& lines, int from, const QString& key, const QRegExp& separator,
                         QString& value)
{
    for (int i = std::max(from, 0); i < lines.size(); ++i) {
        // A line whose first part is key holds it: the others are not split.
        if (!lines[i].contains(key)) {
            continue;
        }
        const QStringList parts = LeadingParts(lines[i], separator, 2);
        if (!parts.isEmpty() && parts.first() == key) {
            value = parts.value(1);
            return i;
        }
    }
    value.clear();
    return -1;
}

QString CCgatsText::ItemValue(const QStringList& lines, const QString& key, const QRegExp& separator)
{
    QString value;
    ItemLine(lines, 0, key, separator, value);
    return value;
}

QString CCgatsText::Keyword(const QString& key) const
{
    static const QRegExp whiteSpace(QStringLiteral("\\s"));
    return ItemValue(header, key, whiteSpace);
}

// A stated 0 and a missing or malformed number look the same here; code that must tell them apart
// converts Keyword itself, as ParseLines does.
int CCgatsText::KeywordNumber(const QString& key) const
{
    bool ok = false;
    const int value = Keyword(key).toInt(&ok);
    return ok ? value : 0;
}

// The rows are copied as they were cut to the whole text's field list. The fields are empty when
// no BEGIN_DATA_FORMAT follows the given line; a line of -1 keeps the whole header.
CCgatsText CCgatsText::After(int line) const
{
    CCgatsText rest;
    rest.header = header.mid(line + 1);
    rest.fields = FieldNames(rest.header);
    rest.rows = rows;
    rest.tooManyRows = tooManyRows;
    rest.setsMismatch = setsMismatch;
    rest.statedSets = statedSets;
    rest.dataEndLine = dataEndLine;
    return rest;
}

namespace {

constexpr qint64 LINE_BLOCK_BYTES = 1 << 20;

} // namespace

// The device is not owned: it must be open and outlive the reader.
CTextLineReader::CTextLineReader(QIODevice* device)
    : m_device(device)
{
}

// Without a device Fill returns false at once, so the buffer is the whole text.
CTextLineReader::CTextLineReader(const QByteArray& bytes)
    : m_buffer(bytes)
{
}

// Drops the bytes already handed out and appends the next block. On success m_position becomes 0
// and earlier indexes into the buffer are stale; on false nothing has changed.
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
        // The scan position is kept relative to the line start because Fill moves the bytes. With
        // m_position 900 and end 1000 the offset is 100, and scanning goes on at 100 in the new
        // buffer without rereading the line.
        const int offset = end - m_position;
        if (!Fill()) {
            break;
        }
        end = m_position + offset;
    }
    // Cutting at raw bytes cannot split a character, since the LF and CR bytes do not occur inside
    // a multi-byte UTF-8 sequence.
    line = QString::fromUtf8(m_buffer.constData() + m_position, end - m_position);
    if (m_first) {
        m_first = false;
        if (line.startsWith(QChar(0xFEFF))) {
            line.remove(0, 1);
        }
    }
    // No line end was found and no more data came, so this is the last line; it is still returned
    // with true, and the next call gives false.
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
    // One byte more than allowed is requested, so a file that grows after the size test, or
    // reports too small a size, is still refused. A file of exactly maxBytes passes.
    bytes = file.read(maxBytes + 1);
    return bytes.size() > maxBytes ? 70002 : 0;
}

// A result of 0 says nothing about the table itself: a refused one shows in cgats.Refused(). With
// 70001 or 70002 cgats is left as it was.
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
    // On a failed read text keeps its former content.
    if (read == 0) {
        text = DecodeText(bytes);
    }
    return read;
}
