#pragma once

// The one tokenizer of CGATS text, shared by every CGATS reader: keyword
// lines, the field list between BEGIN_DATA_FORMAT and END_DATA_FORMAT and the
// rows between BEGIN_DATA and END_DATA of the first table.  Values may be
// quoted ("A1"), tokens are separated by blanks or tabs, lines starting with
// "#" are comments, later tables are ignored.

#include <QList>
#include <QString>
#include <QStringList>

class CTextLineReader;

class CCgatsText
{
public:
    // Parses decoded text (any line ends).  At most rowLimit data rows and
    // rowLimit header lines are kept, at most LINE_VALUE_MAX field names, no
    // more values in a row than the field list names and 32 values a row on
    // average at most; tooManyRows tells that the text holds more than that,
    // and reading stopped there.
    static CCgatsText Parse(const QString& text, int rowLimit);
    // The same over the lines of a file read one at a time.
    static CCgatsText Read(CTextLineReader& lines, int rowLimit);

    // Values one line of a chart text may hold: a field list of more names
    // is no chart's, and is refused like too many rows.
    static constexpr int LINE_VALUE_MAX = 1024;
    // Values a text may hold over its rows, on average per row at the row
    // limit (a chart row needs an ID, a location and up to 8 channels).
    static constexpr int ROW_VALUE_MEAN = 32;

    // The tokens of one line, quotes removed; no more than maxTokens of them
    // when it is not negative (the rest of the line is not read).
    static QStringList Tokens(const QString& line, int maxTokens = -1);

    // The second token of the first header line whose first token is key;
    // empty when there is none.
    QString Keyword(const QString& key) const;
    // The same read as a decimal integer, 0 when missing or not a number.
    int KeywordNumber(const QString& key) const;
    // The text after the first occurrence of key in the first header line
    // holding it; empty when none does.
    QString KeywordRest(const QString& key) const;

    QStringList header;        // simplified, non-empty lines before the data
    QStringList fields;        // the field names, in order
    QList<QStringList> rows;   // the data rows, split into fields
    bool tooManyRows = false;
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
