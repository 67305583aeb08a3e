#pragma once
// What the measurement writers share: the rows of an export before their
// values are computed, one row's fields as bytes, and the small texts every
// writer puts into its head.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

#include "ChartRecords.h"

// One row of an export: a measured record and its chart patch on a chart
// sheet.  Which rows an export has, and their order, do not depend on the
// measuring condition; only the values do.
struct tExportRowSource
{
    int PageIndex = 0;  // chart sheet, from 0
    int AreaNumber = 0; // position of the sample-location key in the area list, from 1; 0 when absent
    const tMeasurementData::tMeasureData* Record = nullptr;
    const tChartDefinitionData::PatchColor* Patch = nullptr;
};

// One row's fields, kept in one byte buffer.
class CExportRow
{
public:
    void Clear()
    {
        m_text.clear();
        m_ends.clear();
    }
    // Append a field's bytes to Text(), then close it with EndField().
    std::string& Text() { return m_text; }
    void EndField() { m_ends.push_back(m_text.size()); }
    int Count() const { return int(m_ends.size()); }
    std::string_view Field(int i) const
    {
        const std::size_t begin = i == 0 ? 0 : m_ends[std::size_t(i - 1)];
        return std::string_view(m_text).substr(begin, m_ends[std::size_t(i)] - begin);
    }
    // The fields joined by the separator, appended to out.
    void AppendJoined(std::string& out, std::string_view separator) const
    {
        std::size_t begin = 0;
        for (std::size_t i = 0; i < m_ends.size(); ++i) {
            if (i > 0) {
                out += separator;
            }
            out.append(m_text, begin, m_ends[i] - begin);
            begin = m_ends[i];
        }
    }
    QStringList ToStringList() const;

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

// A measurement's creation text ("yyyy/MM/dd hh:mm:ss", local time) as a
// local date-time; invalid when it does not parse.
QDateTime ParseCreateTime(const QString& createTime);
// ISO 8601 with seconds and the local offset in force ("Z" for 0); empty for
// an invalid time.
QString IsoCreateTime(const QDateTime& time);
// A name made safe for a line of a text file: line breaks, tabs and other
// control characters become blanks.
QString SingleLineText(const QString& text);
// The same for a value inside double quotes: double quotes become single ones.
QString QuotedValueText(const QString& text);
void AppendUtf8(std::string& out, const QString& text);
