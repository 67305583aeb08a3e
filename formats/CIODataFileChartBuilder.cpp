// CIODataFile: the grid sheet builder of the foreign chart readers and the
// rules that replace a missing page geometry.
#include "CIODataFile.h"

#include <QHash>

#include <cmath>

// One zero among the four values is enough to make the set irregular; negative values are not
// caught here.
bool CIODataFile::IsIrregularValue(int a, int b, int c, int d)
{
    return a == 0 || b == 0 || c == 0 || d == 0;
}

// There is one space fewer than there are patches, and a fixed 1000 is added on top. For 10
// patches of 800 with a space of 100 this gives 8000 + 900 + 1000 = 9900.
int CIODataFile::GetPageSizeWidthPatchFit(int count, int size, int space)
{
    return count * size + (count - 1) * space + 1000;
}

int CIODataFile::GetPageSizeHeightPatchFit(int count, int size, int space)
{
    return GetPageSizeWidthPatchFit(count, size, space);
}

bool CIODataFile::MillimetreText(const QString& text, int& hundredths)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Lengths beyond 100 m are no chart's; refusing them keeps every sum of
    // the geometry inside an int.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 100000.0) {
        return false;
    }
    hundredths = int(std::floor(value * 100.0 + 0.5));
    return true;
}

// Turns a grid with holes into areas: full rows that follow each other are gathered into one area,
// and a row with a hole ends that area and adds each of its unbroken pieces as an area of its own.
// The patches passed in are not changed; the sheet receives renumbered copies.
void CIODataFile::CreateChartDefinition(tChartDefinitionData& sheet,
                                        const QVector<tChartDefinitionData::PatchColor>& patches,
                                        const tChartDefinitionData::tAreaLayout& grid,
                                        const tChartDefinitionData::tAreaCoordinate& origin, int splitRow)
{
    // A grid whose holes need more areas than a sheet has is marked by one
    // area too many and no patches; the readers refuse such a sheet.
    auto refuse = [&sheet] {
        sheet.AreaCount = unsigned(CHART_AREA_MAX) + 1;
        sheet.PatchCount = 0;
        delete[] sheet.PatchColors;
        sheet.PatchColors = nullptr;
    };
    // The first patch at each grid position.
    QHash<qint64, int> positions;
    positions.reserve(patches.size());
    for (int i = 0; i < patches.size(); ++i) {
        // The row fills the upper 32 bits and the column the lower ones. The cast to quint32 keeps
        // a negative column from spreading its sign into the row bits. The lookup below must build
        // its key the same way.
        const qint64 key = (qint64(patches[i].Row) << 32) | quint32(patches[i].Column);
        if (!positions.contains(key)) {
            positions.insert(key, i);
        }
    }
    QVector<QVector<int>> areas;
    QVector<int> pending;
    auto close = [&areas](QVector<int>& run) {
        if (!run.isEmpty()) {
            areas.append(run);
            run.clear();
        }
    };
    int columns = grid.ColumnCount;
    for (int r = 0; r < grid.RowCount; ++r) {
        // From this row on the grid is one column narrower. An area has a single column count, so
        // the rows gathered so far must be closed first. A negative splitRow matches no row.
        if (r == splitRow) {
            close(pending);
            --columns;
        }
        QVector<int> rowRun;
        for (int k = 0; k < columns; ++k) {
            const int i = positions.value((qint64(r) << 32) | quint32(k), -1);
            // A position without a patch and a patch whose Area is -1 are both holes. In a row of
            // four with a hole at column 2, columns 0 and 1 become one area and column 3 another.
            if (i >= 0 && patches[i].Area != -1) {
                rowRun.append(i);
            } else {
                close(pending);
                close(rowRun);
            }
        }
        if (!rowRun.isEmpty() && rowRun.size() == columns) {
            pending += rowRun;
        } else {
            close(rowRun);
        }
        if (areas.size() > int(CHART_AREA_MAX)) {
            refuse();
            return;
        }
    }
    close(pending);
    if (areas.size() > int(CHART_AREA_MAX)) {
        refuse();
        return;
    }
    // Every area keeps at least one column.
    if (splitRow >= 0 && splitRow < grid.RowCount && grid.ColumnCount < 2) {
        refuse();
        return;
    }
    unsigned count = 0;
    for (const QVector<int>& area : areas) {
        count += unsigned(area.size());
    }
    sheet.AreaCount = unsigned(areas.size());
    sheet.PatchCount = count;
    // The sheet owns this array, so the old one is released before it is replaced; without patches
    // the pointer is null.
    delete[] sheet.PatchColors;
    sheet.PatchColors = count ? new tChartDefinitionData::PatchColor[count]() : nullptr;
    int areaColumns = grid.ColumnCount;
    unsigned next = 0;
    for (int a = 0; a < areas.size(); ++a) {
        const QVector<int>& area = areas[a];
        const tChartDefinitionData::PatchColor& first = patches[area.first()];
        if (first.Row == splitRow) {
            --areaColumns;
        }
        const int n = area.size();
        // Rounded up: 10 patches in 4 columns give 9 / 4 + 1 = 3 rows. A piece of 3 patches gets
        // one row and, through qMin, 3 columns.
        sheet.AreaLayout[a].RowCount = (n - 1) / areaColumns + 1;
        sheet.AreaLayout[a].ColumnCount = qMin(areaColumns, n);
        sheet.AreaLayout[a].PatchCount = n;
        tChartDefinitionData::tAreaCoordinate coordinate = origin;
        // The gap is a step from one patch's left edge to the next, not the blank between them:
        // column 3 with a gap of 850 moves the area by 2550.
        coordinate.LeftTopX += first.Column * origin.PatchWidthGap;
        coordinate.LeftTopY += first.Row * origin.PatchHeightGap;
        sheet.AreaCoordinate[a] = coordinate;
        for (int j = 0; j < n; ++j) {
            tChartDefinitionData::PatchColor patch = patches[area[j]];
            // Area, row and column are renumbered within the area, and the rest of the patch is
            // kept. With 5 columns, j = 7 becomes row 1, column 2.
            patch.Area = a;
            patch.Row = j / areaColumns;
            patch.Column = j % areaColumns;
            sheet.PatchColors[next++] = patch;
        }
    }
}
