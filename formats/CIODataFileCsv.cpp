// CIODataFile: chart import from a CSV patch list (SAMPLE_ID and RGB or CMYK
// columns), laid out on letter-size pages.
#include "CIODataFile.h"

#include <QFile>

#include <algorithm>

#include "CgatsText.h"

namespace {

// One CSV line split at ",": blanks around a field are dropped and a field
// in double quotes loses them ("" inside stands for one quote).
QStringList CsvFields(const QString& line)
{
    // A quote opens a quoted field only while nothing but blanks has been collected, so a quote in
    // the middle of plain text stays as a character. While quoted is set, commas are text too: a
    // quote left open swallows the rest of the line into one field.
    QStringList fields;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"') && current.trimmed().isEmpty()) {
            quoted = true;
            wasQuoted = true;
            current.clear();
        } else if (c == QLatin1Char(',')) {
            fields << (wasQuoted ? current : current.trimmed());
            current.clear();
            // Once a quoted field has closed, further plain text up to the comma is dropped, so
            // "12"x reads as 12. This reset lets the next field collect text again.
            wasQuoted = false;
        } else if (!wasQuoted) {
            current += c;
        }
    }
    // The last field has no comma behind it and is added here. The list therefore holds at least
    // one field, even for an empty line, and the patch loop relies on that when it reads
    // fields[0].
    fields << (wasQuoted ? current : current.trimmed());
    return fields;
}

// The lines of a CSV chart file, the header first; trailing blank lines
// are dropped.  False, with reading stopped there, when the file holds more
// lines than the header and the patches a chart can have.
bool CsvLines(CTextLineReader& reader, QStringList& lines)
{
    const int lineMax = int(CIODataFile::IMPORT_PATCH_MAX) + 1;
    int blank = 0;  // blank lines not yet known to lie among the patches
    QString line;
    while (reader.ReadLine(line)) {
        if (line.trimmed().isEmpty()) {
            ++blank;
            continue;
        }
        // Held-back blank lines count as soon as a filled line follows them, because they are
        // about to become entries. The check comes before they are added, so a long run of blanks
        // cannot grow the list past the limit.
        if (qint64(lines.size()) + blank + 1 > lineMax) {
            return false;
        }
        // Blank lines between filled ones are kept as empty entries, so that they fail later as a
        // patch without a number. One ahead of the header takes the header's place and makes the
        // file unacceptable.
        for (; blank > 0; --blank) {
            lines << QString();
        }
        lines << line;
    }
    return true;
}

} // namespace

FuncRetCode CIODataFile::InputChartDefinitionCsv(tChartDefinitionDataSheets& sheets, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ErrorFileOpen;
    }
    // The size is tested before the reader is set up, so an oversized file is refused without its
    // lines being read. The text variant below applies the same limit to its bytes.
    if (file.size() > TEXT_INPUT_MAX_BYTES) {
        return ErrorCsvOrI1Cgats;
    }
    CTextLineReader reader(&file);
    return InputChartDefinitionCsvLines(sheets, reader);
}

FuncRetCode CIODataFile::InputChartDefinitionCsvText(tChartDefinitionDataSheets& sheets, const QByteArray& bytes)
{
    if (bytes.size() > TEXT_INPUT_MAX_BYTES) {
        return ErrorCsvOrI1Cgats;
    }
    CTextLineReader reader(bytes);
    return InputChartDefinitionCsvLines(sheets, reader);
}

FuncRetCode CIODataFile::InputChartDefinitionCsvLines(tChartDefinitionDataSheets& sheets, CTextLineReader& reader)
{
    QStringList lines;
    if (!CsvLines(reader, lines) || lines.isEmpty()) {
        return ErrorCsvOrI1Cgats;
    }
    // Taking the header out leaves one entry per patch in lines, so its size is the patch count
    // from here on.
    const QStringList header = CsvFields(lines.takeFirst());
    if (header.value(0) != QLatin1String("SAMPLE_ID") || header.size() < 2) {
        return ErrorCsvOrI1Cgats;
    }

    // Header scan: an RGB block ends at its first other field; a CMYK block
    // runs to the end and wins over an RGB block before it.
    static const QStringList rgbNames { QStringLiteral("RGB_R"), QStringLiteral("RGB_G"), QStringLiteral("RGB_B") };
    static const QStringList cmykNames { QStringLiteral("CMYK_C"), QStringLiteral("CMYK_M"), QStringLiteral("CMYK_Y"),
                                         QStringLiteral("CMYK_K") };
    ColorSpaceIndex colorSpace = ColorSpaceNone;
    // Column index of each channel in the header, -1 while it has not been found. The order of the
    // columns is free: SAMPLE_ID,RGB_B,RGB_G,RGB_R gives 3, 2, 1.
    int channels[4] = { -1, -1, -1, -1 };
    int i = 1;
    while (i < header.size()) {
        const QString& name = header[i];
        if (name.contains(QLatin1String("RGB"))) {
            colorSpace = ColorSpaceRGB;
            // Each RGB block starts afresh, so its three columns must stand together. With
            // SAMPLE_ID,RGB_R,RGB_G,NAME,RGB_B the last field opens a second block that knows only
            // blue, and the chart is refused.
            std::fill(channels, channels + 4, -1);
            for (; i < header.size() && rgbNames.contains(header[i]); ++i) {
                channels[rgbNames.indexOf(header[i])] = i;
            }
            // The field that ended the block: passed over when it holds
            // "RGB", else examined as usual.
            if (i < header.size() && header[i].contains(QLatin1String("RGB"))) {
                // This step also keeps the scan moving: a name such as RGB_X opens a block but
                // matches none of the three names, so the loop above leaves i where it was.
                ++i;
            }
            continue;
        }
        if (name.contains(QLatin1String("CMYK"))) {
            colorSpace = ColorSpaceCMYK;
            // Column indexes left by an RGB block are wiped, or they would pass for cyan, magenta
            // and yellow in the completeness check.
            std::fill(channels, channels + 4, -1);
            for (; i < header.size(); ++i) {
                const int channel = cmykNames.indexOf(header[i]);
                if (channel >= 0) {
                    channels[channel] = i;
                }
            }
            break;
        }
        ++i;
    }
    const int channelCount = colorSpace == ColorSpaceCMYK ? 4 : 3;
    if (colorSpace == ColorSpaceNone) {
        return ErrorCsvOrI1Cgats;
    }
    for (int c = 0; c < channelCount; ++c) {
        if (channels[c] < 0) {
            return ErrorCsvOrI1Cgats;
        }
    }
    if (lines.isEmpty() || unsigned(lines.size()) > IMPORT_PATCH_MAX) {
        return ErrorCsvOrI1Cgats;
    }

    const CResourceData& resources = Resources();
    const float minimum = resources.GetColorSpaceMin(colorSpace);
    const float maximum = resources.GetColorSpaceMax(colorSpace);
    const int width = resources.GetPageSizeWidthMin(0);
    const int height = resources.GetPageSizeHeightMin(0);
    // Whole steps of 600 that fit once a fixed part of the page is set aside; integer division
    // drops the rest. Both counts must come out at 1 or more, since perPage is a divisor below.
    const int columns = (width - 800) / 600;
    const int rows = (height - 3300) / 600;
    const int perPage = rows * columns;
    const int patchTotal = lines.size();

    // The sheets are first touched here, so a bad header or an empty list leaves the caller's
    // chart as it was. An error in a patch line further down returns with the new sheets partly
    // filled.
    ClearChart(sheets);
    sheets.MeasurementDiameter = 1;
    sheets.Recog = 4;
    sheets.ChartPatchCount = unsigned(patchTotal);
    // Division rounded up, which needs at least one patch: with 100 patches to a page, 200 patches
    // give 199 / 100 + 1 = 2 sheets and 201 give 3.
    sheets.SheetCount = unsigned((patchTotal - 1) / perPage + 1);
    sheets.Sheets = new tChartDefinitionData[sheets.SheetCount]();
    tChartDefinitionData::tAreaCoordinate place;
    place.LeftTopX = resources.GetLeftTopXMin();
    place.LeftTopY = resources.GetLeftTopYMin();
    // The gap fields hold the step from one patch to the next, as the offset of the second area
    // shows. A step equal to the patch size puts the patches edge to edge.
    place.PatchWidth = place.PatchHeight = place.PatchWidthGap = place.PatchHeightGap = 600;

    int line = 0;
    for (unsigned k = 0; k < sheets.SheetCount; ++k) {
        tChartDefinitionData& sheet = sheets.Sheets[k];
        sheet.Width = width;
        sheet.Height = height;
        const int remaining = patchTotal - int(k) * perPage;
        sheet.AreaCount = 1;
        sheet.AreaCoordinate[0] = place;
        tChartDefinitionData::tAreaLayout& first = sheet.AreaLayout[0];
        if (remaining > perPage) {
            first = { rows, columns, perPage };
        } else {
            // The last sheet takes as many full rows as it can, and the leftover patches form a
            // second area of one row beneath. With 10 columns and 34 patches left, the first area
            // is 3 rows by 10 and the second holds 4 patches, 1800 lower. With 7 left, a single
            // row of 7 is enough.
            first.ColumnCount = std::min(columns, remaining);
            first.RowCount = remaining < columns ? 1 : remaining / columns;
            first.PatchCount = first.RowCount * first.ColumnCount;
            if (first.PatchCount < remaining) {
                sheet.AreaCount = 2;
                sheet.AreaLayout[1] = { 1, remaining - first.PatchCount, remaining - first.PatchCount };
                sheet.AreaCoordinate[1] = place;
                sheet.AreaCoordinate[1].LeftTopY += first.RowCount * place.PatchHeightGap;
            }
        }
        sheet.PatchCount = unsigned(first.PatchCount + (sheet.AreaCount == 2 ? sheet.AreaLayout[1].PatchCount : 0));
        sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();

        unsigned filled = 0;
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            const tChartDefinitionData::tAreaLayout& layout = sheet.AreaLayout[a];
            for (int r = 0; r < layout.RowCount; ++r) {
                for (int c = 0; c < layout.ColumnCount; ++c) {
                    // The line index runs on across areas and sheets. The patch counts of all
                    // sheets add up to patchTotal, so it stays inside the list.
                    const QStringList fields = CsvFields(lines[line++]);
                    tChartDefinitionData::PatchColor& patch = sheet.PatchColors[filled++];
                    bool ok = false;
                    patch.ID = fields[0].toInt(&ok, 10);
                    if (!ok) {
                        return ErrorNumber;
                    }
                    // Only the range of an ID is checked; the same ID may occur on several lines.
                    if (patch.ID < 1 || patch.ID > 9999) {
                        return ErrorCsvOrI1Cgats;
                    }
                    patch.Area = int(a);
                    patch.Row = r;
                    patch.Column = c;
                    patch.ColorSpace = colorSpace;
                    for (int channel = 0; channel < channelCount; ++channel) {
                        // A line too short for a needed column is a format error, while a column
                        // that is there but empty fails as a number below.
                        if (channels[channel] >= fields.size()) {
                            return ErrorCsvOrI1Cgats;
                        }
                        const double value = fields[channels[channel]].toDouble(&ok);
                        if (!ok) {
                            return ErrorNumber;
                        }
                        if (!(value >= minimum && value <= maximum)) {
                            return ErrorCsvOrI1Cgats;
                        }
                        patch.ColorValue[channel] = float(value);
                    }
                }
            }
        }
    }
    return 0;
}
