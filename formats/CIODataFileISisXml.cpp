// CIODataFile: the reader of iSis chart XML (root "root"), one sheet a
// targetPage, patches in column-major order.
#include "CIODataFile.h"

#include <QSet>

namespace {

using Patch = tChartDefinitionData::PatchColor;

// The first child element of that name, or a null element.
CXmlElement Child(const CXmlElement& parent, const char* name)
{
    return parent.firstChildElement(QLatin1String(name));
}

// A millimetre attribute that must be a number.
bool Length(const CXmlElement& element, const char* name, int& hundredths)
{
    return CIODataFile::MillimetreText(element.attribute(QLatin1String(name)), hundredths);
}

// A millimetre attribute that counts as 0 when it is not a number.
int LengthOrZero(const CXmlElement& element, const char* name)
{
    int hundredths = 0;
    return Length(element, name, hundredths) ? hundredths : 0;
}

// False when the attribute is no whole number; value is then 0, so callers test the result first.
bool Integer(const CXmlElement& element, const char* name, int& value)
{
    bool ok = false;
    value = element.attribute(QLatin1String(name)).trimmed().toInt(&ok);
    return ok;
}

} // namespace

// Reads the measures shared by the pages, counts the pages to size the sheet array, then fills one
// sheet for each targetPage and finally raises the IDs so that they run on through the chart.
// After an error the chart may be left partly filled.
FuncRetCode CIODataFile::InputChartDefinitionXmliSis(tChartDefinitionDataSheets& sheets, const CXmlElement& root)
{
    ClearChart(sheets);
    sheets.MeasurementDiameter = 1;
    sheets.Recog = 4;
    const ColorSpaceIndex colorSpace = ColorSpace(root.attribute(QStringLiteral("colorSpace")), false);
    if (colorSpace < ColorSpaceRGB || colorSpace > ColorSpace8Colors) {
        return ErrorISisOrTargetXml;
    }
    const CXmlElement page = Child(root, "basePageDescription");
    if (page.isNull()) {
        return ErrorISisOrTargetXml;
    }
    int pageWidth = LengthOrZero(page, "Width");
    int pageHeight = LengthOrZero(page, "Height");
    const int leftMargin = LengthOrZero(page, "leftMargin");
    const int topMargin = LengthOrZero(page, "topMargin");

    const CXmlElement patchSpec = Child(root, "patchSpec");
    if (patchSpec.isNull()) {
        return ErrorISisOrTargetXml;
    }
    int patchWidth = 0, patchHeight = 0, gapWidth = 0, gapHeight = 0, headerLength = 0;
    // These lengths place the patches, so unlike the page margins they may not fall back to 0.
    if (!Length(patchSpec, "patchWidth", patchWidth) || !Length(patchSpec, "patchHeight", patchHeight)
        || !Length(patchSpec, "gapWidth", gapWidth) || !Length(patchSpec, "gapHeight", gapHeight)
        || !Length(patchSpec, "headerLength", headerLength)) {
        return ErrorNumber;
    }
    const CXmlElement design = Child(Child(patchSpec, "TargetConfiguration"), "DesignSettings");
    if (design.isNull()) {
        return ErrorISisOrTargetXml;
    }
    // Only a bar at the top pushes the patches down; with no bar, or IsTop other than "True", the
    // height stays 0.
    int barHeight = 0;
    const CXmlElement bar = Child(design, "AlignmentBar");
    if (!bar.isNull() && bar.attribute(QStringLiteral("IsTop")) == QLatin1String("True")) {
        int thickness = 0, spacing = 0;
        if (!Length(bar, "Thickness", thickness) || !Length(bar, "Spacing", spacing)) {
            return ErrorNumber;
        }
        barHeight = thickness + spacing;
    }
    tChartDefinitionData::tAreaCoordinate origin;
    origin.LeftTopX = leftMargin + 1100;
    origin.LeftTopY = topMargin + headerLength + barHeight;
    origin.PatchWidth = patchWidth;
    origin.PatchHeight = patchHeight;
    // The Gap fields hold patch plus gap, the step to the next patch: 600 wide with a gap of 100
    // gives 700.
    origin.PatchWidthGap = patchWidth + gapWidth;
    origin.PatchHeightGap = patchHeight + gapHeight;

    const CXmlElement pages = Child(root, "pages");
    if (pages.isNull()) {
        return ErrorISisOrTargetXml;
    }
    // The first pass only counts, because the array is allocated once and each page's index is
    // checked against the count.
    unsigned sheetCount = 0;
    for (CXmlElement e = pages.firstChildElement(QStringLiteral("targetPage")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("targetPage"))) {
        if (++sheetCount > IMPORT_SHEET_MAX) {
            return ErrorISisOrTargetXml;
        }
    }
    if (sheetCount == 0) {
        return ErrorISisOrTargetXml;
    }
    sheets.SheetCount = sheetCount;
    sheets.Sheets = new tChartDefinitionData[sheetCount]();
    const float valueMin = Resources().GetColorSpaceMin(unsigned(colorSpace));
    const float valueMax = Resources().GetColorSpaceMax(unsigned(colorSpace));

    // The indexes already filled; the size of this set shows at the end whether each sheet was
    // read once.
    QSet<int> pagesRead;
    qint64 chartPatches = 0;
    for (CXmlElement targetPage = pages.firstChildElement(QStringLiteral("targetPage")); !targetPage.isNull();
         targetPage = targetPage.nextSiblingElement(QStringLiteral("targetPage"))) {
        int index = 0;
        if (!Integer(targetPage, "index", index)) {
            return ErrorNumber;
        }
        // Leaving the loop still ends in a refusal: this page is not entered in pagesRead, so the
        // set stays smaller than sheetCount. Three pages numbered 1, 2, 2 leave it at 2.
        if (index < 1 || unsigned(index) > sheetCount || pagesRead.contains(index)) {
            break;
        }
        pagesRead.insert(index);
        int rows = 0, columns = 0, total = 0;
        if (!Integer(targetPage, "Rows", rows) || !Integer(targetPage, "Columns", columns)
            || !Integer(targetPage, "totalPatches", total)) {
            return ErrorNumber;
        }
        const QString priority = targetPage.attribute(QStringLiteral("Priority"));
        const bool byRow = priority == QLatin1String("Row");
        if (!byRow && priority != QLatin1String("Column")) {
            return ErrorISisOrTargetXml;
        }
        // The grid must be real and hold the page's patches; the patch
        // elements present bound what is allocated.
        if (rows < 1 || columns < 1 || total < 1 || qint64(rows) * columns > qint64(IMPORT_PATCH_MAX)
            || total > rows * columns) {
            return ErrorISisOrTargetXml;
        }
        int elements = 0;
        for (CXmlElement e = targetPage.firstChildElement(QStringLiteral("patchSpec")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("patchSpec"))) {
            ++elements;
        }
        // Too many elements are stopped here, before anything is built for the page; too few show
        // later, when read is compared with total.
        if (elements > total) {
            return ErrorISisOrTargetXml;
        }
        // Builds the page around this grid: 10 columns of 600 with 100 between them give 6000 +
        // 900 + 1000 = 7900. The new size and origin are carried on to the pages read after this
        // one.
        if (IsIrregularValue(pageWidth, pageHeight, origin.LeftTopX, origin.LeftTopY)) {
            const qint64 width = qint64(columns) * patchWidth + qint64(columns - 1) * gapWidth + 1000;
            const qint64 height = qint64(rows) * patchHeight + qint64(rows - 1) * gapHeight + 1000;
            if (width < 1 || height < 1 || width > 10000000 || height > 10000000) {
                return ErrorISisOrTargetXml;
            }
            pageWidth = int(width);
            pageHeight = int(height);
            origin.LeftTopX = 500;
            origin.LeftTopY = 500;
        }
        if (qint64(origin.LeftTopX) + qint64(columns) * origin.PatchWidthGap > 10000000
            || qint64(origin.LeftTopY) + qint64(rows) * origin.PatchHeightGap > 10000000) {
            return ErrorISisOrTargetXml;
        }
        // The index, not the order in the file, picks the sheet.
        tChartDefinitionData& sheet = sheets.Sheets[index - 1];
        sheet.Width = pageWidth;
        sheet.Height = pageHeight;

        // The patch order, column by column from the left, and the holes.
        QVector<QPair<int, int>> order;
        order.reserve(total);
        QVector<Patch> patches;
        patches.reserve(total + columns);
        int splitRow = -1;
        // What the last row or column holds when it is not full. By row, 10 patches in 3 rows of 4
        // leave shortRow 2: columns 0 and 1 have 3 cells, columns 2 and 3 have 2 and a hole. By
        // column, 10 patches in 3 columns of 4 rows leave shortColumn 2, the height of the last
        // column.
        const int shortRow = total % columns;
        const int shortColumn = total % rows;
        for (int k = 0; k < columns; ++k) {
            int height = rows;
            if (byRow && shortRow != 0 && k >= shortRow) {
                height = rows - 1;
                Patch hole;
                // Area -1 marks a cell without a patch, which HasSharedCell skips.
                hole.Area = -1;
                hole.Row = rows - 1;
                hole.Column = k;
                patches.append(hole);
            } else if (!byRow && shortColumn != 0 && k == columns - 1) {
                height = shortColumn;
                splitRow = shortColumn;
            }
            for (int r = 0; r < height; ++r) {
                order.append(qMakePair(r, k));
            }
        }
        int read = 0;
        // Still open at -1; the first element settles whether patches go by Patch_ID (1) or by
        // index (0), and a page that mixes the two is refused.
        int byId = -1;
        for (CXmlElement e = targetPage.firstChildElement(QStringLiteral("patchSpec")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("patchSpec"))) {
            Patch patch;
            int position = 0;
            bool ok = false;
            const int id = e.attribute(QStringLiteral("Patch_ID")).trimmed().toInt(&ok);
            if (byId == -1) {
                byId = ok ? 1 : 0;
            } else if (byId != (ok ? 1 : 0)) {
                return ErrorNumber;
            }
            if (ok) {
                patch.ID = id;
                // With a Patch_ID the cell follows from the order of the elements, and the ID is
                // only kept; with an index the number itself gives the cell.
                position = read;
            } else {
                int number = 0;
                if (!Integer(e, "index", number)) {
                    return ErrorNumber;
                }
                if (number < 1 || number > total) {
                    // This patch is not counted in read, which then falls short of total, so the
                    // page is still refused below.
                    break;
                }
                patch.ID = number;
                position = number - 1;
            }
            if (position >= order.size()) {
                if (ok) {
                    return ErrorISisOrTargetXml;
                }
                break;
            }
            if (ColorSpace(e.attribute(QStringLiteral("colorSpace")), false) != colorSpace) {
                return ErrorISisOrTargetXml;
            }
            // Two spaces in a row, or an empty attribute, give an empty part, which is no number
            // and is refused.
            const QStringList parts = e.attribute(QStringLiteral("deviceValues")).split(QLatin1Char(' '));
            if (parts.size() > PATCH_COLOR_VALUE_MAX) {
                return ErrorISisOrTargetXml;
            }
            for (int v = 0; v < parts.size(); ++v) {
                bool number = false;
                const float value = parts[v].toFloat(&number);
                if (!number) {
                    return ErrorNumber;
                }
                // Written as a negated range so that a NaN is refused as well.
                if (!(value >= valueMin && value <= valueMax)) {
                    return ErrorISisOrTargetXml;
                }
                patch.ColorValue[v] = value;
            }
            patch.ColorSpace = colorSpace;
            patch.Area = 0;
            patch.Row = order[position].first;
            patch.Column = order[position].second;
            patches.append(patch);
            ++read;
        }
        // An index given twice puts two patches in one cell.
        if (HasSharedCell(patches.constData(), patches.size())) {
            return ErrorSharedCell;
        }
        // The count alone would not do: indexes 1, 2, 2 on a page of 3 patches also give 3, and
        // only the shared-cell test above notices them.
        if (read != total) {
            return ErrorISisOrTargetXml;
        }
        const tChartDefinitionData::tAreaLayout grid { rows, columns, rows * columns };
        // The holes already describe a short last row, so by row there is no split row to pass.
        CreateChartDefinition(sheet, patches, grid, origin, byRow ? -1 : splitRow);
        if (sheet.AreaCount > unsigned(CHART_AREA_MAX)) {
            return ErrorISisOrTargetXml;
        }
        chartPatches += sheet.PatchCount;
    }
    // The indexes in the set differ and lie in 1 to sheetCount, so equal counts mean that no sheet
    // was left out.
    if (unsigned(pagesRead.size()) != sheetCount || chartPatches > qint64(IMPORT_PATCH_MAX)) {
        return ErrorISisOrTargetXml;
    }
    sheets.ChartPatchCount = unsigned(chartPatches);
    // The IDs of each sheet are raised by the patch counts of the sheets before it: after a first
    // sheet of 100, ID 1 of the second becomes 101. This waits until all sheets are filled, since
    // the pages may come in any order.
    int offset = 0;
    for (unsigned s = 0; s < sheetCount; ++s) {
        tChartDefinitionData& sheet = sheets.Sheets[s];
        for (unsigned i = 0; i < sheet.PatchCount; ++i) {
            sheet.PatchColors[i].ID += offset;
        }
        offset += int(sheet.PatchCount);
    }
    return 0;
}
