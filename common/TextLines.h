#pragma once

// Small text files of outside origin (standard values, default tolerances):
// read only up to a size limit, as UTF-8 with an optional byte-order mark,
// with LF or CR LF line ends.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the whole file when it opens and holds at most maxBytes; false
// otherwise (out is then empty).
bool ReadBoundedFile(const QString& path, qint64 maxBytes, QByteArray& out);

// Decodes bytes as UTF-8 (a leading BOM dropped) and splits them into lines at
// "\n", a "\r" before it removed.  The empty rest after a final "\n" is not a
// line.  False when the bytes are not valid UTF-8.
bool SplitTextLines(const QByteArray& bytes, QStringList& lines);

// A number in the C locale that is finite ("nan" and "inf" are no numbers).
bool ParseFiniteNumber(const QString& text, double& value);

// The text without control characters (what outside files get of a serial number).
QString WithoutControlCharacters(const QString& text);
