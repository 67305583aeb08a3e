#pragma once

// The one tokenizer of CGATS text, shared by every CGATS reader: keyword
// lines, the field list between BEGIN_DATA_FORMAT and END_DATA_FORMAT and the
// rows between BEGIN_DATA and END_DATA of the first table.  Data values may
// be quoted ("A1"), tokens are separated by blanks or tabs, lines starting
// with "#" are comments (kept in the header, never a field or a row), later
// tables are ignored.  A keyword's value is the second part of its line split
// at white space, as written (a quoted number is no number).

#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>

class QTextStream;

class CCgatsText
{
public:
    // Parses decoded text (any line ends).  At most rowLimit data rows are
    // kept; tooManyRows tells that more followed.  A rowLimit of 0 reads the
    // header only and stops at BEGIN_DATA.
    static CCgatsText Parse(const QString& text, int rowLimit);
    // The same from the stream's current position to the end of the first
    // table (lines end with LF, CR LF or CR).
    static CCgatsText Parse(QTextStream& stream, int rowLimit);

    // The tokens of one data or field line, quotes removed.
    static QStringList Tokens(const QString& line);
    // The field names of a header: the tokens of its lines after the first
    // BEGIN_DATA_FORMAT up to END_DATA_FORMAT, comments skipped.
    static QStringList FieldNames(const QStringList& header);
    // The second part of the first line whose first part equals key, the
    // lines split at separator with empty parts dropped; empty when no line
    // has that key or its line has one part only.
    static QString ItemValue(const QStringList& lines, const QString& key, const QRegExp& separator);

    // ItemValue of the header at white space.
    QString Keyword(const QString& key) const;
    // The same read as a decimal integer, 0 when missing or not a number.
    int KeywordNumber(const QString& key) const;

    QStringList header;        // simplified, non-empty lines before BEGIN_DATA
    QStringList fields;        // the field names, in order
    QList<QStringList> rows;   // the data rows, split into fields
    bool tooManyRows = false;
};

// Reads a text file whole: 0, 70001 (cannot be opened) or 70002 (larger than
// maxBytes).  UTF-8, a byte-order mark skipped; invalid sequences are replaced.
int ReadTextFile(const QString& path, qint64 maxBytes, QString& text);
// The bytes of a file, with the same results.
int ReadFileBytes(const QString& path, qint64 maxBytes, QByteArray& bytes);
// Decodes bytes as ReadTextFile does.
QString DecodeText(const QByteArray& bytes);
