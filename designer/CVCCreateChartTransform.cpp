// The designer's whole-page transforms: flips left-right and top-bottom, the clockwise turn and the row-column exchange, with the scanned image.
#include "CVCCreateChart.h"
#include "CVCCreateChartLimits.h"

#include "CModel.h"
#include "common/gui/WindowHelpers.h"
#include "ui_CreateChartDialog.h"

#include <QApplication>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>

namespace {
// Rearranges the patches of all areas on the current page. The flips exchange patches in pairs
// through SetPatch, while the turn and the row-column exchange rebuild each area's list, swap its
// measures and those of the page, and turn the image. TurnPage must work out the new place of the
// selected row before anything moves, and refreshes the views afterwards. Each button's path ends
// in FinishTransform.
constexpr int kColumnIDAndValues = -2;

// The byte count is worked out in 64 bits so that large dimensions do not overflow an int. An
// 8-bit image of 1000 by 500 needs at least 500000 bytes; a longer buffer passes too.
bool HasImage(const CVCCreateChart::tChartData& page)
{
    return !page.Image.isEmpty() && page.ImageWidth > 0 && page.ImageHeight > 0 && page.ImageBits > 0
        && page.Image.size() >= qint64(page.ImageBits / 8) * page.ImageWidth * page.ImageHeight;
}
}  // namespace

// Call this once: Qt adds a further connection on each connect(), and a flip run twice by one
// click would undo itself.
void CVCCreateChart::SetComponentsChartViewTransform()
{
    connect(ui->pushOriginalFlipVertical, &QPushButton::clicked, this, &CVCCreateChart::pushFlipVerticalClicked);
    connect(ui->pushOriginalFlipHorizontal, &QPushButton::clicked, this, &CVCCreateChart::pushFlipHorizontalClicked);
    connect(ui->pushOriginalRotate, &QPushButton::clicked, this, &CVCCreateChart::pushRotateClicked);
    connect(ui->pushOriginalExchangeRowColumn, &QPushButton::clicked, this,
            &CVCCreateChart::pushExchangeRowColumnClicked);
}

// Needs a current page and valid indices, as neither is checked here; MirrorAreas sees to both.
void CVCCreateChart::SwapPatches(int slot, int a, int b)
{
    tChartData::tPatchArea& area = CurrentPageData()->PatchArea[slot];
    // A real copy, because the first SetPatch writes over place a before its patch is stored at b.
    const tPatch copy = area.Patch.at(a);
    SetPatch(GetCurrentPage(), slot, a, kColumnIDAndValues, area.Patch.at(b));
    SetPatch(GetCurrentPage(), slot, b, kColumnIDAndValues, copy);
}

void CVCCreateChart::FinishTransform()
{
    // Commands address patches by place: after a transform they would write
    // onto other patches, so the history ends here.
    m_undoStack.clear();
    // Duplicate marks follow their patches at once.
    SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::MirrorAreas(bool leftRight)
{
    tChartData* page = CurrentPageData();
    if (!page)
        return;
    // The flag is held false during the swaps and then put back to what it was, not simply to
    // true.
    const bool keep = m_selectChangedRow;
    m_selectChangedRow = false;
    for (int slot = 0; slot < AreaSlots; ++slot) {
        const tChartData::tPatchArea& area = page->PatchArea[slot];
        const int rows = area.Rows;
        const int columns = area.Columns;
        // An area whose list does not fill its grid is left as it is, because the index arithmetic
        // below assumes full rows.
        if (area.PatchCount < 1 || area.Patch.size() < rows * columns)
            continue;
        if (leftRight) {
            for (int r = 0; r < rows; ++r) {
                // Only half the row is walked, or each pair would be swapped back. With 5 columns,
                // 0 goes with 4 and 1 with 3, and the middle one stays.
                for (int k = 0; k < columns / 2; ++k)
                    SwapPatches(slot, r * columns + k, r * columns + columns - 1 - k);
            }
        } else {
            // With 4 rows of 3 columns, place 1 in the top row is exchanged with 3 * 3 + 1 = 10 in
            // the bottom row.
            for (int r = 0; r < rows / 2; ++r) {
                for (int c = 0; c < columns; ++c)
                    SwapPatches(slot, r * columns + c, (rows - 1 - r) * columns + c);
            }
        }
    }
    m_selectChangedRow = keep;
}

// Vertical names the axis of the mirror: the patches change sides, left to right.
void CVCCreateChart::FlipVerticalChart()
{
    MirrorAreas(true);
}

// Here the axis is horizontal, so top and bottom rows change places.
void CVCCreateChart::FlipHorizontalChart()
{
    MirrorAreas(false);
}

// With exchange set, only the area's position already follows the transpose; the patches still get
// the plain turn, and TurnPage mirrors the rows afterwards.
void CVCCreateChart::RotateChart(bool exchange)
{
    tChartData* page = CurrentPageData();
    if (!page)
        return;
    for (int slot = 0; slot < AreaSlots; ++slot) {
        tChartData::tPatchArea& area = page->PatchArea[slot];
        const int rows = area.Rows;
        const int columns = area.Columns;
        if (area.PatchCount < 1 || area.Patch.size() < rows * columns)
            continue;
        // New row r' and column c' hold the old patch at row R - 1 - c', column r'.
        QVector<tPatch> turned;
        turned.reserve(rows * columns);
        // For 2 rows of 3 patches numbered 0 to 5 the new order is 3, 0, 4, 1, 5, 2, in 3 rows of
        // 2.
        for (int r = 0; r < columns; ++r) {
            for (int c = 0; c < rows; ++c)
                turned.append(area.Patch.at((rows - 1 - c) * columns + r));
        }
        const int x = area.LeftTopX;
        const int y = area.LeftTopY;
        if (exchange) {
            area.LeftTopX = y;
        } else {
            // The space below the area becomes the space to its left. PatchHeightGap counts from
            // one patch's top to the next: with page height 1000, y 100, patch height 180, gap 200
            // and 3 rows, the result is 1000 - 100 - 180 - 400 = 320. It uses the old measures, so
            // it must precede the swaps.
            const qint64 left = qint64(page->Height) - y - area.PatchHeight - qint64(rows - 1) * area.PatchHeightGap;
            area.LeftTopX = static_cast<int>(std::clamp<qint64>(left, INT_MIN, INT_MAX));
        }
        area.LeftTopY = x;
        std::swap(area.Rows, area.Columns);
        std::swap(area.PatchWidth, area.PatchHeight);
        std::swap(area.PatchWidthGap, area.PatchHeightGap);
        // Whole patches move: IDs, values and duplicate marks together.
        area.Patch = turned;
    }
    // Swapped only after the loop, because each area's new left edge is worked out from the old
    // page height.
    std::swap(page->Width, page->Height);
    page->PageSize = m_model->SearchPageSize(page->Width, page->Height);
}

void CVCCreateChart::RotateImage()
{
    tChartData* page = CurrentPageData();
    if (!page || !HasImage(*page))
        return;
    const int w = page->ImageWidth;
    const int h = page->ImageHeight;
    const int bytes = page->ImageBits / 8;
    QByteArray turned(bytes * w * h, '\0');
    const char* from = page->Image.constData();
    char* to = turned.data();
    for (std::size_t x = 0; x < std::size_t(w); ++x) {
        for (std::size_t j = 0; j < std::size_t(h); ++j)
            to[x * h + j] = from[(h - 1 - j) * w + x];
    }
    page->Image = turned;
    page->ImageWidth = h;
    page->ImageHeight = w;
}

void CVCCreateChart::FlipVerticalImage()
{
    tChartData* page = CurrentPageData();
    if (!page || !HasImage(*page))
        return;
    const int w = page->ImageWidth;
    // data() detaches the bytes if they are shared, so another holder of the same array keeps its
    // image unchanged.
    char* data = page->Image.data();
    for (int y = 0; y < page->ImageHeight; ++y) {
        char* row = data + std::size_t(y) * w;
        std::reverse(row, row + w);
    }
}

// Gives the table row that the selected patch will have after the turn, from the old row and
// column counts. With 2 rows of 3, row 4 becomes 2 * 1 + 0 = 2 for a turn and 2 * 1 + 1 = 3 for an
// exchange. Without a selection the negative row is passed through.
int CVCCreateChart::GetTablePatchRotatedRow(bool exchange) const
{
    const int t = ui->tablePatch->currentRow();
    const tChartData* page = m_currentPage[m_currentTab] >= 0 ? &CurrentList().at(m_currentPage[m_currentTab]) : nullptr;
    if (t < 0 || !page || m_selectSlot < 0)
        return t;
    const tChartData::tPatchArea& area = page->PatchArea[m_selectSlot];
    if (area.Columns < 1)
        return t;
    const int r = t / area.Columns;
    const int c = t % area.Columns;
    return exchange ? area.Rows * c + r : area.Rows * c + (area.Rows - 1 - r);
}

void CVCCreateChart::pushFlipVerticalClicked()
{
    DesignerWaitCursor wait(this);
    FlipVerticalChart();
    FinishTransform();
}

void CVCCreateChart::pushFlipHorizontalClicked()
{
    DesignerWaitCursor wait(this);
    FlipHorizontalChart();
    FinishTransform();
}

void CVCCreateChart::TurnPage(bool exchange)
{
    DesignerWaitCursor wait(this);
    const int row = GetTablePatchRotatedRow(exchange);
    RotateChart(exchange);
    RotateImage();
    if (exchange) {
        // A clockwise turn mirrored left to right is the transpose.
        const bool keep = m_selectChangedRow;
        m_selectChangedRow = false;
        tChartData* page = CurrentPageData();
        for (int slot = 0; page && slot < AreaSlots; ++slot) {
            tChartData::tPatchArea& area = page->PatchArea[slot];
            if (area.PatchCount < 1 || area.Patch.size() < area.Rows * area.Columns)
                continue;
            // Rows and Columns are already the new ones here. The turned order 3, 0, 4, 1, 5, 2
            // becomes 0, 3, 1, 4, 2, 5.
            for (int r = 0; r < area.Rows; ++r)
                std::reverse(area.Patch.begin() + r * area.Columns, area.Patch.begin() + (r + 1) * area.Columns);
        }
        m_selectChangedRow = keep;
        FlipVerticalImage();
    }
    DisplayDataChartView(false);
    ui->treeLayout->expandAll();
    DisplayDataLayoutPaperLayout();
    DisplayDataLayoutPatchArea();
    ResizeColumnToContents(ui->treeLayout);
    SetComponentsPatchRow();
    RefreshPatchRows(true);
    // Selected after the rows are refreshed, so that the same patch is marked at its new place.
    if (row >= 0)
        ui->tablePatch->selectRow(row);
    FinishTransform();
}

void CVCCreateChart::pushRotateClicked()
{
    TurnPage(false);
}

void CVCCreateChart::pushExchangeRowColumnClicked()
{
    TurnPage(true);
}
