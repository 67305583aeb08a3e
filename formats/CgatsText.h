#pragma once

// The one tokenizer of CGATS text, shared by every CGATS reader: keyword
// lines, the field list between BEGIN_DATA_FORMAT and END_DATA_FORMAT and the
// rows between BEGIN_DATA and END_DATA of the first table.  Data values may
// be quoted ("A1"), tokens are separated by blanks or tabs, lines starting
// with "#" are comments (kept in the header, never a field or a row), later
// tables are ignored.  A keyword's value is the second part of its line split
// at white space, as written (a quoted number is no number).  A table whose
// rows are not the NUMBER_OF_SETS it states is refused by every reader, with
// or without END_DATA.  Whatever feeds it (a text in memory, a text stream, a
// file's lines), the parse holds no more than a chart at the import limits
// can need.

#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>

class QTextStream;
class CTextLineReader;

class CCgatsText
{
public:
    // Parses decoded text (any line ends).  At most rowLimit data rows,
    // HEADER_LINE_MAX header lines, LINE_VALUE_MAX field names, no more
    // values in a row than the field list names and ROW_VALUE_MEAN values a
    // row on average are kept; tooManyRows tells that the text holds more
    // than that, and reading stopped there.  A rowLimit of 0 reads the header
    // only and stops at BEGIN_DATA.
    static CCgatsText Parse(const QString& text, int rowLimit);
    // The same from the stream's current position to the end of the first
    // table (lines end with LF, CR LF or CR).
    static CCgatsText Parse(QTextStream& stream, int rowLimit);
    // The same over the lines of a file read one at a time.
    static CCgatsText Read(CTextLineReader& lines, int rowLimit);

    // Values one line of a chart text may hold: a field list of more names
    // is no chart's, and is refused like too many rows.
    static constexpr int LINE_VALUE_MAX = 1024;
    // Values a text may hold over its rows, on average per row at the row
    // limit (a chart row needs an ID, a location and up to 8 channels).
    static constexpr int ROW_VALUE_MEAN = 32;
    // Header lines (keywords, comments, the field list) a text may hold: as
    // many as a chart at the import limits has patches.
    static constexpr int HEADER_LINE_MAX = 100000;

    // The tokens of one data or field line, quotes removed; no more than
    // maxTokens of them when it is not negative (the rest of the line is
    // not read).
    static QStringList Tokens(const QString& line, int maxTokens = -1);
    // The field names of a header: the tokens of its lines after the first
    // BEGIN_DATA_FORMAT up to END_DATA_FORMAT, comments skipped; no more
    // than LINE_VALUE_MAX + 1 of them.
    static QStringList FieldNames(const QStringList& header);
    // The first count parts of line split at separator, empty parts dropped,
    // as QString::split(separator, Qt::SkipEmptyParts) gives them; the rest
    // of the line is not split.
    static QStringList LeadingParts(const QString& line, const QRegExp& separator, int count);
    static QStringList LeadingParts(const QString& line, const QString& separator, int count);
    // The index of the first line from `from` on whose first part (split at
    // separator, empty parts dropped) equals key, its second part in value
    // (empty when the line has one part only); -1 when no line has that key.
    static int ItemLine(const QStringList& lines, int from, const QString& key, const QRegExp& separator,
                        QString& value);
    // The second part of the first line whose first part equals key; empty
    // when no line has that key or its line has one part only.
    static QString ItemValue(const QStringList& lines, const QString& key, const QRegExp& separator);

    // ItemValue of the header at white space.
    QString Keyword(const QString& key) const;
    // The same read as a decimal integer, 0 when missing or not a number.
    int KeywordNumber(const QString& key) const;
    // The text as read on from after header line `line`: the header lines
    // after it, the field list those hold, the same rows.
    CCgatsText After(int line) const;

    QStringList header;        // simplified, non-empty lines before BEGIN_DATA
    QStringList fields;        // the field names, in order
    QList<QStringList> rows;   // the data rows, split into fields
    bool tooManyRows = false;
    // The header states NUMBER_OF_SETS (a decimal integer as written) and the
    // table holds another number of rows: a file cut short, or rows it does
    // not declare.  A header-only read (rowLimit 0) is not checked.
    bool setsMismatch = false;
    // NUMBER_OF_SETS as stated (0 when not stated or no number), and the line
    // of the text (from 1, blank lines counted) where its data ends: the
    // END_DATA line, or the last line holding text when there is none.
    int statedSets = 0;
    int dataEndLine = 0;

    // True when no chart is to be read from the text: more than the limits
    // hold, or not the rows it states.
    bool Refused() const { return tooManyRows || setsMismatch; }
};

// What a table refused for its row count holds against what it states, for
// the message that tells the user: the rows found, the NUMBER_OF_SETS stated
// and the line where its data ends.  found is false for any other refusal.
struct CgatsSetsFault
{
    bool found = false;
    int rows = 0;
    int stated = 0;
    int endLine = 0;
};

class QIODevice;

// The lines of a text, one at a time, read from a file in blocks or from
// bytes in memory, so that the text is never held whole: LF, CRLF or CR end
// a line, the rest after the last line end is one more line (possibly
// empty), and each line is decoded as DecodeText decodes a whole text.
class CTextLineReader
{
public:
    explicit CTextLineReader(QIODevice* device);
    explicit CTextLineReader(const QByteArray& bytes);
    // The next line; false when the text has no more.
    bool ReadLine(QString& line);

private:
    bool Fill();

    QIODevice* m_device = nullptr;
    QByteArray m_buffer;
    int m_position = 0;
    bool m_first = true;
    bool m_done = false;
};

// Reads a CGATS text file line by line into cgats (CCgatsText::Read): 0,
// 70001 (cannot be opened) or 70002 (larger than maxBytes).
int ReadCgatsFile(const QString& path, qint64 maxBytes, int rowLimit, CCgatsText& cgats);

// Reads a text file whole: 0, 70001 (cannot be opened) or 70002 (larger than
// maxBytes).  UTF-8, a byte-order mark skipped; invalid sequences are replaced.
int ReadTextFile(const QString& path, qint64 maxBytes, QString& text);
// The bytes of a file, with the same results.
int ReadFileBytes(const QString& path, qint64 maxBytes, QByteArray& bytes);
// Decodes bytes as ReadTextFile does.
QString DecodeText(const QByteArray& bytes);
