// The designer's records and spine: construction, pages, areas, the QR code, loading, building the stored chart and saving.
#include "CVCCreateChart.h"
#include "CVCCreateChartLimits.h"

#include "CModel.h"
#include "CVCEditChartGraphicsView.h"
#include "common/MessageTables.h"
#include "common/RecordHelpers.h"
#include "common/Units.h"
#include "common/gui/WindowHelpers.h"
#include "ui_CreateChartDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QRect>
#include <QTreeWidget>

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitDesignerResourceFile()
{
    Q_INIT_RESOURCE(designer);
    Q_INIT_RESOURCE(designer_zoom);
}

void InitDesignerResources()
{
    static const bool resources = (InitDesignerResourceFile(), true);
    Q_UNUSED(resources)
}

namespace {
constexpr int kNewAreaSize = 600;          // 6 mm patches, 6 mm steps
constexpr int kQuietZoneFrame = 1000;      // 10 mm of white around the QR picture
constexpr int kPrintMarginSide = 400;      // what the VR-8 cannot reach: 4 mm right
constexpr int kPrintMarginBottom = 3300;   // and 33 mm at the bottom
constexpr int kBarcodeDpi = 300;
constexpr int kBelowZone = 10;             // a new area keeps 0.1 mm from the QR zone
constexpr int kAreaGap = 600;              // and 6 mm from other areas
constexpr int kWindowButtonHints = 0xc000; // minimise and maximise buttons
constexpr ErrorCode kMessageUnreadable = 3; // "Failed to load the file."

// The page geometry a measured chart must keep: size and number of areas.
bool SamePageGeometry(const CVCCreateChart::tChartData& a, const CVCCreateChart::tChartData& b)
{
    return a.PageSize == b.PageSize && a.Width == b.Width && a.Height == b.Height && a.AreaCount == b.AreaCount;
}

// An area's place, grid and patch geometry.
bool SameAreaGeometry(const CVCCreateChart::tChartData::tPatchArea& x, const CVCCreateChart::tChartData::tPatchArea& y)
{
    return x.PatchCount == y.PatchCount && x.LeftTopX == y.LeftTopX && x.LeftTopY == y.LeftTopY && x.Rows == y.Rows
        && x.Columns == y.Columns && x.PatchWidth == y.PatchWidth && x.PatchHeight == y.PatchHeight
        && x.PatchWidthGap == y.PatchWidthGap && x.PatchHeightGap == y.PatchHeightGap;
}

int UsedValues(int colorSystem)
{
    return std::clamp(colorSystem + 2, 0, PATCH_COLOR_VALUE_MAX);
}

// A length (0.01 mm) in pixels of the printed page at 300 dpi, cut to whole
// pixels: as the TIFF pages are drawn.
qint64 PagePixels(qint64 mm100)
{
    return qint64(std::trunc(double(kBarcodeDpi) * double(mm100) / 25.4 / 100.0));
}

// An area slot's place and grid as the stored chart holds them.
tChartDefinitionData::tAreaCoordinate CoordinateOf(const CVCCreateChart::tChartData::tPatchArea& area)
{
    return { area.LeftTopX, area.LeftTopY, area.PatchWidth, area.PatchHeight, area.PatchWidthGap,
             area.PatchHeightGap };
}

tChartDefinitionData::tAreaLayout LayoutOf(const CVCCreateChart::tChartData::tPatchArea& area)
{
    return { area.Rows, area.Columns, area.PatchCount };
}

quint64 PositionKey(int area, int row, int column)
{
    return (static_cast<quint64>(static_cast<quint16>(area)) << 48)
        | (static_cast<quint64>(static_cast<quint32>(row) & 0xffffffu) << 24)
        | (static_cast<quint64>(static_cast<quint32>(column) & 0xffffffu));
}
} // namespace

CVCCreateChart::CVCCreateChart(CModel* model, SaveMode mode, QWidget* parent)
    : CVCDialog(parent, Qt::WindowFlags(kWindowButtonHints))
    , ui(new Ui_CreateChartDialog)
    , m_model(model)
    , m_saveMode(mode)
{
    InitDesignerResources();
    qRegisterMetaType<CVCCreateChart::tPatch>("CVCCreateChart::Patch");

    const tSetting& setting = m_model->GetSetting();
    m_unit = setting.Unit == 1 ? 1 : 0;
    m_colorSystem = std::clamp(setting.ColorSystem, int(ColorSpaceRGB), int(ColorSpace8Colors));

    ClearChart(m_chart);
    m_chart.MeasurementDiameter = 1;
    m_chart.Recog = 4;

    ui->setupUi(this);
    SetComponentsLayout();
    SetComponentsChartView();
    SetComponentsDialogButton();
    // On a small screen the lists and the canvas scroll, the buttons stay in view.
    FitDialogToScreen(this);
}

CVCCreateChart::~CVCCreateChart()
{
    // An editor still open finishes when the base class hides the dialog:
    // it must not call back into a dialog that is no longer whole.
    for (QWidget* child : findChildren<QWidget*>())
        child->disconnect(this);
    m_undoStack.clear();
    for (QList<tChartData>& list : m_pages)
        ClearChartData(list);
    delete ui;
}

void CVCCreateChart::SetIsMeasure(bool measured)
{
    m_isMeasure = measured;
}

// --- records ---------------------------------------------------------------

void CVCCreateChart::ClearChartData(tChartData& page)
{
    page.PageSize = 0;
    page.Width = 0;
    page.Height = 0;
    page.AreaCount = 0;
    for (tChartData::tPatchArea& area : page.PatchArea)
        ClearChartData(area);
    page.ImageWidth = 0;
    page.ImageHeight = 0;
    page.ImageBits = 0;
    page.Image = QByteArray();
    page.BarcodeCoordinate = tChartDefinitionData::tBarcodeCoordinate();
}

void CVCCreateChart::ClearChartData(QList<tChartData>& pages)
{
    for (tChartData& page : pages)
        ClearChartData(page);
    pages.clear();
}

void CVCCreateChart::ClearChartData(tChartData::tPatchArea& area)
{
    area = tChartData::tPatchArea();
}

void CVCCreateChart::CopyChartData()
{
    ClearChartData(m_pages[ListScramble]);
    for (const tChartData& page : m_pages[ListOriginal]) {
        tChartData copy = page;
        // The copy owns bytes of its own, so that a scrambled page never
        // writes into the original's image.
        copy.Image.detach();
        m_pages[ListScramble].append(copy);
    }
}

void CVCCreateChart::DeleteChartDefinitionData(tChartDefinitionData& sheet)
{
    delete[] sheet.PatchColors;
    sheet.PatchColors = nullptr;
}

void CVCCreateChart::CreateChartDefinitionData(tChartDefinitionDataSheets& chart)
{
    const QList<tChartData>& pages = CurrentList();
    chart.SheetCount = static_cast<unsigned>(pages.size());
    chart.ChartPatchCount = 0;
    chart.MeasurementDiameter = m_chart.MeasurementDiameter;
    chart.Barcode = m_chart.Barcode == 1 ? 1 : 0;
    chart.Recog = m_chart.Recog;
    chart.UNIT = 0;
    chart.Sheets = new tChartDefinitionData[pages.size()]();
    for (int p = 0; p < pages.size(); ++p) {
        CreateChartDefinitionData(chart.Sheets[p], pages.at(p));
        chart.ChartPatchCount += chart.Sheets[p].PatchCount;
    }
}

void CVCCreateChart::CreateChartDefinitionData(tChartDefinitionData& sheet, const tChartData& page)
{
    sheet.Width = page.Width;
    sheet.Height = page.Height;
    sheet.AreaCount = static_cast<unsigned>(page.AreaCount);
    unsigned total = 0;
    for (const tChartData::tPatchArea& area : page.PatchArea)
        total += static_cast<unsigned>(std::max(area.PatchCount, 0));
    sheet.PatchCount = total;
    if (total > 0) {
        sheet.PatchColors = new tChartDefinitionData::PatchColor[total]();
        m_areaSlotMap.clear();
        unsigned next = 0;
        int packed = 0;
        for (int slot = 0; slot < AreaSlots; ++slot) {
            const tChartData::tPatchArea& area = page.PatchArea[slot];
            if (area.PatchCount <= 0)
                continue;
            m_areaSlotMap.append(slot);
            sheet.AreaLayout[packed] = { area.Rows, area.Columns, area.PatchCount };
            sheet.AreaCoordinate[packed] = { area.LeftTopX, area.LeftTopY, area.PatchWidth, area.PatchHeight,
                                             area.PatchWidthGap, area.PatchHeightGap };
            const int used = UsedValues(m_colorSystem);
            for (int r = 0; r < area.Rows; ++r) {
                for (int c = 0; c < area.Columns; ++c) {
                    const int index = r * area.Columns + c;
                    if (index >= area.Patch.size() || next >= total)
                        continue;
                    const tPatch& patch = area.Patch.at(index);
                    tChartDefinitionData::PatchColor& out = sheet.PatchColors[next++];
                    out.ID = patch.ID;
                    out.Area = packed;
                    out.Row = r;
                    out.Column = c;
                    out.ColorSpace = m_colorSystem;
                    std::copy(patch.Color, patch.Color + used, out.ColorValue);
                }
            }
            ++packed;
        }
        sheet.AreaCount = static_cast<unsigned>(packed);
    }
    sheet.BarcodeCoordinate = page.BarcodeCoordinate;
}

// --- loading ---------------------------------------------------------------

bool CVCCreateChart::Refuse(ErrorCode message, const QStringList& args)
{
    m_refusal = message;
    m_refusalArgs = args;
    return false;
}

bool CVCCreateChart::IsChartEditable(const tChartDefinitionDataSheets& chart)
{
    // A stored chart is outside input: whatever the designer cannot hold as
    // it is stored is refused as a whole, naming the first reason, before
    // anything is taken over.  Opening never changes a chart, so nothing is
    // renumbered, filled white or cut to fit here.
    auto number = [](qint64 value) { return QString::number(value); };
    if (chart.SheetCount > 0 && !chart.Sheets)
        return Refuse(kMessageUnreadable);
    if (chart.SheetCount > static_cast<unsigned>(PageMax))
        return Refuse(MessageDesignerTooManyPages, { number(chart.SheetCount), number(PageMax) });
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        if (sheet.AreaCount > static_cast<unsigned>(AreaSlots))
            return Refuse(MessageDesignerTooManyAreas, { number(s + 1), number(sheet.AreaCount), number(AreaSlots) });
        if (sheet.PatchCount > 0 && !sheet.PatchColors)
            return Refuse(kMessageUnreadable);
    }
    // IDs are unique over the chart and run from 1 to the limit: a chart of
    // more patches can never be saved, whatever IDs it is given.
    qint64 positions = 0;
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        qint64 grid = 0;
        for (unsigned a = 0; a < sheet.AreaCount; ++a)
            grid += qint64(std::max(sheet.AreaLayout[a].RowCount, 0)) * std::max(sheet.AreaLayout[a].ColumnCount, 0);
        positions += std::max(grid, qint64(sheet.PatchCount));
    }
    if (positions > PATCH_ID_LIMIT)
        return Refuse(MessageDesignerTooManyPatches, { number(positions), number(PATCH_ID_LIMIT) });
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        for (unsigned i = 0; i < sheet.PatchCount; ++i) {
            const int id = sheet.PatchColors[i].ID;
            if (id < 1 || id > PATCH_ID_LIMIT)
                return Refuse(MessageDesignerIdOutOfRange, { number(id), number(PATCH_ID_LIMIT) });
        }
    }
    const int customSize = 8;
    const int widthMax = m_model->GetPageSizeWidthMax(customSize);
    const int heightMax = m_model->GetPageSizeHeightMax(customSize);
    auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    auto millimetres = [](int mm100) { return QString::number(mm100 / 100.0, 'f', 2); };
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        const QStringList pageTooLarge { number(s + 1), millimetres(widthMax), millimetres(heightMax) };
        if (!within(sheet.Width, 1, widthMax) || !within(sheet.Height, 1, heightMax))
            return Refuse(MessageDesignerPageTooLarge, pageTooLarge);
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            const auto& layout = sheet.AreaLayout[a];
            const auto& at = sheet.AreaCoordinate[a];
            if (layout.RowCount < m_model->GetPatchCountRowMin() || layout.RowCount > m_model->GetPatchCountRowMax()
                || layout.ColumnCount < m_model->GetPatchCountColumnMin()
                || layout.ColumnCount > m_model->GetPatchCountColumnMax())
                return Refuse(MessageDesignerGridTooLarge,
                              { number(a + 1), number(s + 1), number(layout.RowCount), number(layout.ColumnCount),
                                number(m_model->GetPatchCountRowMax()), number(m_model->GetPatchCountColumnMax()) });
            // Lengths within the largest page keep every sum over a grid far from overflowing.
            if (!within(at.LeftTopX, 0, widthMax) || !within(at.LeftTopY, 0, heightMax)
                || !within(at.PatchWidth, 1, widthMax) || !within(at.PatchWidthGap, 1, widthMax)
                || !within(at.PatchHeight, 1, heightMax) || !within(at.PatchHeightGap, 1, heightMax))
                return Refuse(MessageDesignerPageTooLarge, pageTooLarge);
        }
    }
    m_refusal = 0;
    m_refusalArgs.clear();
    return true;
}

bool CVCCreateChart::SetChartDefinitionData(const tChartDefinitionDataSheets& chart)
{
    if (!IsChartEditable(chart))
        return false;

    m_chart = chart;
    m_chart.Sheets = nullptr;
    m_currentPage[ListOriginal] = 0;
    ClearChartData(m_pages[ListOriginal]);
    ClearChartData(m_pages[ListLoaded]);

    // The first record of each position holds it; positions without a
    // record get a new ID and the initial colour.
    const int loadedColorSystem = [&] {
        for (unsigned s = 0; s < chart.SheetCount; ++s) {
            if (chart.Sheets[s].PatchCount > 0 && chart.Sheets[s].PatchColors[0].ColorSpace >= ColorSpaceRGB
                && chart.Sheets[s].PatchColors[0].ColorSpace <= ColorSpace8Colors)
                return chart.Sheets[s].PatchColors[0].ColorSpace;
        }
        return m_colorSystem;
    }();
    m_colorSystem = loadedColorSystem;
    const int used = UsedValues(m_colorSystem);
    const float initial = m_model->GetColorSpaceInit(static_cast<unsigned>(m_colorSystem));

    struct Missing { int page; int slot; int index; };
    QList<Missing> missing;
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        QHash<quint64, const tChartDefinitionData::PatchColor*> firstAt;
        firstAt.reserve(static_cast<int>(sheet.PatchCount));
        for (unsigned i = sheet.PatchCount; i-- > 0;) {
            const auto& patch = sheet.PatchColors[i];
            firstAt.insert(PositionKey(patch.Area, patch.Row, patch.Column), &patch);
        }

        tChartData page;
        page.Width = sheet.Width;
        page.Height = sheet.Height;
        page.PageSize = m_model->SearchPageSize(sheet.Width, sheet.Height);
        page.AreaCount = static_cast<int>(sheet.AreaCount);
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            tChartData::tPatchArea& area = page.PatchArea[a];
            const auto& coordinate = sheet.AreaCoordinate[a];
            const auto& layout = sheet.AreaLayout[a];
            area.LeftTopX = coordinate.LeftTopX;
            area.LeftTopY = coordinate.LeftTopY;
            area.PatchWidth = coordinate.PatchWidth;
            area.PatchHeight = coordinate.PatchHeight;
            area.PatchWidthGap = coordinate.PatchWidthGap;
            area.PatchHeightGap = coordinate.PatchHeightGap;
            area.Rows = layout.RowCount;
            area.Columns = layout.ColumnCount;
            area.PatchCount = layout.RowCount * layout.ColumnCount;
            area.Patch.reserve(area.PatchCount);
            for (int r = 0; r < area.Rows; ++r) {
                for (int c = 0; c < area.Columns; ++c) {
                    tPatch patch;
                    const auto found = firstAt.constFind(PositionKey(static_cast<int>(a), r, c));
                    if (found != firstAt.cend()) {
                        patch.ID = found.value()->ID;
                        std::copy(found.value()->ColorValue, found.value()->ColorValue + used, patch.Color);
                        SetMaxID(m_nextID, patch.ID, PATCH_ID_LIMIT);
                    } else {
                        std::fill(patch.Color, patch.Color + used, initial);
                        missing.append({ static_cast<int>(s), static_cast<int>(a), area.Patch.size() });
                    }
                    area.Patch.append(patch);
                }
            }
        }
        page.BarcodeCoordinate = sheet.BarcodeCoordinate;
        m_pages[ListOriginal].append(page);
    }
    // New IDs only once every stored ID is known, so that they follow the highest.
    for (const Missing& hole : missing)
        m_pages[ListOriginal][hole.page].PatchArea[hole.slot].Patch[hole.index].ID = GetMaxID(m_nextID, PATCH_ID_LIMIT);
    // The code is shown and checked as large as it prints for the chart's name and areas, whatever
    // size was stored with the chart.
    if (m_chart.Barcode == 1)
        ResizeBarcodes(false);
    m_pages[ListLoaded] = m_pages[ListOriginal];
    return true;
}

void CVCCreateChart::SetImageData(const tMeasurementDataSheets& measurement)
{
    if (!measurement.Sheets)
        return;
    QList<tChartData>& pages = m_pages[ListOriginal];
    for (unsigned s = 0; s < measurement.SheetCount; ++s) {
        const tMeasurementData& sheet = measurement.Sheets[s];
        const int index = sheet.Page - 1;
        if (index < 0 || index >= pages.size())
            continue;  // a sheet of a page the chart does not have
        tChartData& page = pages[index];
        page.ImageWidth = sheet.ImageWidth;
        page.ImageHeight = sheet.ImageHeight;
        page.ImageBits = sheet.BitPerPixel;
        page.Image.clear();
        const std::size_t bytes = MeasureImageByteCount(sheet);
        if (bytes > 0 && bytes <= std::size_t(std::numeric_limits<int>::max()) && sheet.ImageData)
            page.Image = QByteArray(reinterpret_cast<const char*>(sheet.ImageData), static_cast<int>(bytes));
    }
}

// --- pages -----------------------------------------------------------------

void CVCCreateChart::AddChartData()
{
    QList<tChartData>& pages = CurrentList();
    if (pages.size() >= PageMax)
        return;
    tChartData page;
    const int index = pages.size();
    if (index == 0) {
        page.PageSize = 0;
        page.Width = m_model->GetPageSizeWidthMin(0);
        page.Height = m_model->GetPageSizeHeightMin(0);
    } else {
        page.PageSize = pages.first().PageSize;
        page.Width = pages.first().Width;
        page.Height = pages.first().Height;
    }
    pages.append(page);
    m_currentPage[m_currentTab] = index;
    if (index > 0 && m_chart.Barcode == 1) {
        SetBarcode(index);
        ResizeBarcodes();  // every page's payload carries the page count
    }
}

void CVCCreateChart::DeleteChartData()
{
    QList<tChartData>& pages = CurrentList();
    int& current = m_currentPage[m_currentTab];
    if (pages.size() <= 1 || current < 0 || current >= pages.size())
        return;
    ClearChartData(pages[current]);
    pages.removeAt(current);
    if (current > 0)
        --current;
    if (m_chart.Barcode == 1)
        ResizeBarcodes();  // every page's payload carries the page count
}

void CVCCreateChart::pageCountChanged()
{
    QPushButton* button = m_pageButtons[m_currentTab];
    if (QMenu* old = button->menu()) {
        button->setMenu(nullptr);
        old->deleteLater();
    }
    const int count = CurrentList().size();
    int& current = m_currentPage[m_currentTab];
    if (count > 1) {
        auto* menu = new QMenu(button);
        QAction* shown = nullptr;
        for (int i = 0; i < count; ++i) {
            QAction* action = menu->addAction(QString::number(i + 1));
            action->setCheckable(true);
            action->setData(i);
            if (i == current)
                shown = action;
        }
        button->setMenu(menu);
        connect(menu, &QMenu::triggered, this, &CVCCreateChart::menuPageTriggered);
        if (shown) {
            shown->setChecked(true);
            current = -1;
            menuPageTriggered(shown);
        }
    } else {
        QAction action(this);
        action.setData(std::max(current, 0));
        current = -1;
        menuPageTriggered(&action);
    }
}

void CVCCreateChart::menuPageTriggered(QAction* action)
{
    if (!action)
        return;
    QPushButton* button = m_pageButtons[m_currentTab];
    if (button->menu() && !button->menu()->actions().contains(action))
        return;
    bool ok = false;
    const int page = action->data().toInt(&ok);
    if (!ok || page < 0 || page >= CurrentList().size())
        return;
    int& current = m_currentPage[m_currentTab];
    if (page == current) {
        action->setChecked(true);
        return;
    }
    if (button->menu()) {
        for (QAction* other : button->menu()->actions()) {
            if (other->data().toInt() == current)
                other->setChecked(false);
        }
    }
    current = page;

    ui->treeLayout->setCurrentItem(nullptr);
    SetComponentsLayoutButtonEnabled();
    ui->treeLayout->expandAll();
    DisplayDataLayoutPaperLayout();
    DisplayDataLayoutPatchArea();
    ResizeColumnToContents(ui->treeLayout);
    DisplayDataChartView(true);
    SetComponentsDialogButtonEnabled();
    m_undoStack.clear();
    button->setText(QStringLiteral("%1 / %2").arg(page + 1).arg(CurrentList().size()));
}

// --- areas -----------------------------------------------------------------

void CVCCreateChart::AddChartDataPatchArea()
{
    tChartData* page = CurrentPageData();
    if (!page)
        return;
    int slot = -1;
    for (int s = 0; s < AreaSlots; ++s) {
        if (page->PatchArea[s].PatchCount < 1) {
            slot = s;
            break;
        }
    }
    if (slot < 0)
        return;
    const auto barcodeBefore = page->BarcodeCoordinate;
    tChartData::tPatchArea& area = page->PatchArea[slot];
    ClearChartData(area);
    area.Rows = area.Columns = area.PatchCount = 1;
    area.PatchWidth = area.PatchHeight = area.PatchWidthGap = area.PatchHeightGap = kNewAreaSize;
    ++page->AreaCount;
    // The code carries the new area too: it is sized for it first, so that
    // the new area keeps clear of the code as it will print.
    if (m_chart.Barcode == 1)
        ResizeBarcode(GetCurrentPage());
    QPoint place;
    if (!FindPlaceForArea(*page, slot, place)) {
        ClearChartData(area);
        --page->AreaCount;
        page->BarcodeCoordinate = barcodeBefore;
        m_model->CheckError(ErrorNoRoomForArea, MessageDesignerNoRoomForArea);
        return;
    }
    area.LeftTopX = place.x();
    area.LeftTopY = place.y();
    tPatch patch;
    patch.ID = GetMaxID(m_nextID, PATCH_ID_LIMIT);
    std::fill(patch.Color, patch.Color + UsedValues(m_colorSystem),
              m_model->GetColorSpaceInit(static_cast<unsigned>(m_colorSystem)));
    area.Patch.append(patch);
    m_selectSlot = slot;
}

bool CVCCreateChart::FindPlaceForArea(const tChartData& page, int slot, QPoint& place) const
{
    // The new area is one patch of kNewAreaSize.  It goes to the first place
    // in reading order (top to bottom, then left to right) inside the print
    // range that keeps kAreaGap from every other area and clear of the QR
    // code's white block.  The places tried are the top-left corner and the
    // places just right of and just below each of those: at most 51 x 51
    // places against 51 rectangles.
    const int size = kNewAreaSize;
    const int xMin = m_model->GetLeftTopXMin();
    const int yMin = m_model->GetLeftTopYMin();
    const qint64 xMax = std::min<qint64>(m_model->GetLeftTopXMax(), qint64(page.Width) - kPrintMarginSide - size);
    const qint64 yMax = std::min<qint64>(m_model->GetLeftTopYMax(), qint64(page.Height) - kPrintMarginBottom - size);
    QVector<QRect> taken;
    for (int s = 0; s < AreaSlots; ++s) {
        const tChartData::tPatchArea& area = page.PatchArea[s];
        if (s == slot || area.PatchCount <= 0)
            continue;
        const QRect extent(QPoint(area.LeftTopX, area.LeftTopY),
                           QPoint(area.LeftTopX + area.PatchWidth + (area.Columns - 1) * area.PatchWidthGap - 1,
                                  area.LeftTopY + area.PatchHeight + (area.Rows - 1) * area.PatchHeightGap - 1));
        taken.append(extent.adjusted(-kAreaGap, -kAreaGap, kAreaGap, kAreaGap));
    }
    if (m_chart.Barcode == 1) {
        const int margin = ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), kBarcodeDpi);
        const auto& qr = page.BarcodeCoordinate;
        const int block = qr.Width + 2 * (kQuietZoneFrame - margin);
        taken.append(QRect(qr.LeftTopX, qr.LeftTopY, block, block)
                         .adjusted(-kBelowZone, -kBelowZone, kBelowZone, kBelowZone));
    }
    QVector<qint64> xs { xMin };
    QVector<qint64> ys { yMin };
    for (const QRect& rect : taken) {
        xs.append(qint64(rect.right()) + 1);
        ys.append(qint64(rect.bottom()) + 1);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (const qint64 y : ys) {
        if (y < yMin || y > yMax)
            continue;
        for (const qint64 x : xs) {
            if (x < xMin || x > xMax)
                continue;
            const QRect candidate(int(x), int(y), size, size);
            if (std::none_of(taken.cbegin(), taken.cend(),
                             [&](const QRect& rect) { return rect.intersects(candidate); })) {
                place = QPoint(int(x), int(y));
                return true;
            }
        }
    }
    return false;
}

bool CVCCreateChart::FindOverlappingAreas(int& page, int& first, int& second) const
{
    const QList<tChartData>& pages = CurrentList();
    for (int p = 0; p < pages.size(); ++p) {
        const tChartData& sheet = pages.at(p);
        for (int a = 0; a < AreaSlots; ++a) {
            if (sheet.PatchArea[a].PatchCount <= 0)
                continue;
            for (int b = a + 1; b < AreaSlots; ++b) {
                const tChartData::tPatchArea& other = sheet.PatchArea[b];
                if (other.PatchCount > 0
                    && AreasOverlap(CoordinateOf(sheet.PatchArea[a]), LayoutOf(sheet.PatchArea[a]),
                                    CoordinateOf(other), LayoutOf(other))) {
                    page = p;
                    first = a;
                    second = b;
                    return true;
                }
            }
        }
    }
    return false;
}

void CVCCreateChart::DeleteChartDataPatchArea()
{
    tChartData* page = CurrentPageData();
    if (!page || m_selectSlot < 0 || m_selectSlot >= AreaSlots || page->PatchArea[m_selectSlot].PatchCount < 1)
        return;
    ClearChartData(page->PatchArea[m_selectSlot]);
    --page->AreaCount;
    int next = -1;
    for (int s = m_selectSlot - 1; s >= 0 && next < 0; --s) {
        if (page->PatchArea[s].PatchCount > 0)
            next = s;
    }
    for (int s = m_selectSlot + 1; s < AreaSlots && next < 0; ++s) {
        if (page->PatchArea[s].PatchCount > 0)
            next = s;
    }
    m_selectSlot = next;
    if (m_chart.Barcode == 1)
        ResizeBarcode(GetCurrentPage());
}

void CVCCreateChart::patchAreaCountChanged()
{
    DisplayDataLayoutPatchArea();
    DisplayDataChartView(false);
    const int selected = m_selectSlot;
    if (selected >= 0) {
        // The tree's handler selects the area and fills the patch table; the
        // slot it compares against is the one shown before.
        m_selectSlot = -1;
        ui->treeLayout->setCurrentItem(nullptr);
        ui->treeLayout->setCurrentItem(AreaItem(selected));
        ExpandItem(AreaItem(selected));  // a new area shows its settings at once
        ui->treeLayout->scrollToItem(AreaItem(selected), QAbstractItemView::PositionAtTop);
    } else {
        ui->treeLayout->setCurrentItem(nullptr);
        m_selectSlot = -1;
        SetComponentsPatchRow();
    }
    SetComponentsLayoutButtonEnabled();
    SetComponentsDialogButtonEnabled();
    m_undoStack.clear();
}

// --- QR code ---------------------------------------------------------------

void CVCCreateChart::SetBarcode(int page)
{
    if (page < 0 || page >= CurrentList().size())
        return;
    const tVR8_BarcodeData data = CreateBarcodeData(page);
    const int side = ConvertUnitDataFromPixel(0, m_model->GetBarcodeSize(data), kBarcodeDpi);
    auto& qr = CurrentList()[page].BarcodeCoordinate;
    qr.LeftTopX = m_model->GetLeftTopXMin();
    qr.LeftTopY = m_model->GetLeftTopYMin();
    qr.Width = side;
    qr.Height = side;
}

void CVCCreateChart::ResizeBarcode(int page, bool keepCorner)
{
    if (page < 0 || page >= CurrentList().size())
        return;
    tChartData& sheet = CurrentList()[page];
    auto& qr = sheet.BarcodeCoordinate;
    // Whether the code printed whole as it was: its stored side is the
    // image's side in pixels, in 0.01 mm rounded to the nearest unit.
    const int margin = ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), kBarcodeDpi);
    const qint64 oldBlock = qRound64(double(qr.Width) * kBarcodeDpi / 2540.0) + 2 * PagePixels(kQuietZoneFrame - margin);
    const bool fitted = qr.LeftTopX >= 0 && qr.LeftTopY >= 0
        && PagePixels(qr.LeftTopX) + oldBlock <= PagePixels(sheet.Width)
        && PagePixels(qr.LeftTopY) + oldBlock <= PagePixels(sheet.Height);
    const int side = BarcodeSide(page);
    qr.Width = side;
    qr.Height = side;
    if (!keepCorner || !fitted)
        return;
    // The code grows from its top-left corner where the page has room; a code
    // placed against the right or bottom edge keeps that edge and grows
    // towards the left or up, so that it still prints whole.
    const qint64 block = BarcodeBlockPixels(page);
    auto pullIn = [&](int& leftTop, int pageLength, int minimum) {
        while (leftTop > minimum && PagePixels(leftTop) + block > PagePixels(pageLength)) {
            // Back by the pixels it reaches over, in 0.01 mm rounded up (a pixel is 8.47).
            const qint64 over = PagePixels(leftTop) + block - PagePixels(pageLength);
            leftTop = int(std::max<qint64>(minimum, leftTop - std::max<qint64>(1, (over * 2540 + 299) / 300)));
        }
    };
    pullIn(qr.LeftTopX, sheet.Width, m_model->GetLeftTopXMin());
    pullIn(qr.LeftTopY, sheet.Height, m_model->GetLeftTopYMin());
}

void CVCCreateChart::ResizeBarcodes(bool keepCorner)
{
    for (int p = 0; p < CurrentList().size(); ++p)
        ResizeBarcode(p, keepCorner);
}

qint64 CVCCreateChart::BarcodeBlockPixels(int page) const
{
    // As the TIFF page prints it: the code's image for the payload, with the
    // white frame round it.
    qint64 code = m_model->GetBarcodeSize(CreateBarcodeData(page));
    if (code <= 0) {
        const auto& stored = CurrentList().at(page).BarcodeCoordinate;
        code = std::max(PagePixels(stored.Width), PagePixels(stored.Height));
    }
    const int margin = ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), kBarcodeDpi);
    return std::max<qint64>(code, 0) + 2 * PagePixels(kQuietZoneFrame - margin);
}

bool CVCCreateChart::IsBarcodeOnPage(int page) const
{
    const tChartData& sheet = CurrentList().at(page);
    const auto& qr = sheet.BarcodeCoordinate;
    const qint64 block = BarcodeBlockPixels(page);
    return qr.LeftTopX >= 0 && qr.LeftTopY >= 0 && PagePixels(qr.LeftTopX) + block <= PagePixels(sheet.Width)
        && PagePixels(qr.LeftTopY) + block <= PagePixels(sheet.Height);
}

int CVCCreateChart::BarcodeSide(int page) const
{
    const int side = ConvertUnitDataFromPixel(0, m_model->GetBarcodeSize(CreateBarcodeData(page)), kBarcodeDpi);
    // Without a listed size for the payload the code prints as large as it was stored.
    if (side > 0)
        return side;
    const auto& qr = CurrentList().at(page).BarcodeCoordinate;
    return std::max(qr.Width, qr.Height);
}

QString CVCCreateChart::BarcodeName() const
{
    return m_chart.ChartName.isEmpty() ? m_model->GetNextDesignationChartName() : m_chart.ChartName;
}

bool CVCCreateChart::IsBarcodeNameAccepted()
{
    // The chart as it would be with its code: a name too long for the pages
    // to print is refused now, not first when they are saved as TIFF.
    tChartDefinitionDataSheets withCode = m_chart;  // the header alone, no sheets
    withCode.SheetCount = 0;
    withCode.Barcode = 1;
    return FuncSucceeded(m_model->CheckDesignationChartName(BarcodeName(), withCode));
}

tVR8_BarcodeData CVCCreateChart::CreateBarcodeData(int page) const
{
    tVR8_BarcodeData data;
    std::memset(&data, 0, sizeof data);
    const QList<tChartData>& pages = CurrentList();
    if (page < 0 || page >= pages.size())
        return data;
    const QByteArray bytes = BarcodeName().toLocal8Bit();
    std::memcpy(data.ChartId, bytes.constData(), std::min<std::size_t>(sizeof data.ChartId, std::size_t(bytes.size())));
    data.SheetCount = pages.size();
    data.SheetNumber = page + 1;
    const tChartData& sheet = pages.at(page);
    data.AreaCount = sheet.AreaCount;
    int packed = 0;
    for (const tChartData::tPatchArea& area : sheet.PatchArea) {
        if (area.PatchCount <= 0)
            continue;
        data.PatchCount += area.PatchCount;
        if (packed < VR8_BARCODE_AREA_MAX)
            data.AreaLayout[packed++] = { area.Rows, area.Columns, area.PatchCount };
    }
    return data;
}

void CVCCreateChart::ClearBarcode(int page)
{
    if (page >= 0 && page < CurrentList().size())
        CurrentList()[page].BarcodeCoordinate = tChartDefinitionData::tBarcodeCoordinate();
}

bool CVCCreateChart::IsRangeBarcode() const
{
    // The code prints inside a white block: the code's image with the rest
    // of the 10 mm frame on each side.  The whole block must lie on the page,
    // as "Save Tiff image data" draws it, or the printed code is cut.
    for (int p = 0; p < CurrentList().size(); ++p) {
        if (!IsBarcodeOnPage(p))
            return false;
    }
    return true;
}

bool CVCCreateChart::IsOverlapBarcode() const
{
    // The code's white block as it prints for the chart's name and the page's areas, whatever size the
    // page holds for it.
    const int margin = ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), kBarcodeDpi);
    const QList<tChartData>& pages = CurrentList();
    for (int p = 0; p < pages.size(); ++p) {
        const tChartData& page = pages.at(p);
        const auto& qr = page.BarcodeCoordinate;
        const int side = BarcodeSide(p);
        const QRect zone(QPoint(qr.LeftTopX, qr.LeftTopY),
                         QPoint(qr.LeftTopX + side + 2 * (kQuietZoneFrame - margin) - 1,
                                qr.LeftTopY + side + 2 * (kQuietZoneFrame - margin) - 1));
        for (const tChartData::tPatchArea& area : page.PatchArea) {
            if (area.PatchCount <= 0)
                continue;
            const QRect rect(QPoint(area.LeftTopX, area.LeftTopY),
                             QPoint(area.LeftTopX + area.PatchWidth + (area.Columns - 1) * area.PatchWidthGap - 1,
                                    area.LeftTopY + area.PatchHeight + (area.Rows - 1) * area.PatchHeightGap - 1));
            if (zone.intersects(rect))
                return true;
        }
    }
    return false;
}

bool CVCCreateChart::IsRange() const
{
    for (const tChartData& page : CurrentList()) {
        for (const tChartData::tPatchArea& area : page.PatchArea) {
            if (area.PatchCount <= 0)
                continue;
            if (area.LeftTopX + area.PatchWidth + (area.Columns - 1) * area.PatchWidthGap > page.Width - kPrintMarginSide
                || area.LeftTopY + area.PatchHeight + (area.Rows - 1) * area.PatchHeightGap
                    > page.Height - kPrintMarginBottom)
                return false;
        }
    }
    return true;
}

// --- duplicate IDs and the save rules ----------------------------------------

bool CVCCreateChart::IsDuplicatedID()
{
    // One pass counts every ID of the chart, a second marks the patches whose
    // ID is counted more than once: linear in the number of patches.  IDs
    // are 1..9999, so the counts are a flat table indexed by ID.
    QList<tChartData>& pages = CurrentList();
    std::vector<int> counts(PATCH_ID_LIMIT + 1, 0);
    auto countAt = [](int id) { return id >= 1 && id <= PATCH_ID_LIMIT ? id : 0; };
    for (const tChartData& page : pages) {
        for (const tChartData::tPatchArea& area : page.PatchArea) {
            for (int k = 0; k < area.PatchCount && k < area.Patch.size(); ++k)
                ++counts[countAt(area.Patch.at(k).ID)];
        }
    }
    const int current = GetCurrentPage();
    CVCChartGraphicsView* view = GetCurrentView();
    bool any = false;
    for (int p = 0; p < pages.size(); ++p) {
        for (int slot = 0; slot < AreaSlots; ++slot) {
            tChartData::tPatchArea& area = pages[p].PatchArea[slot];
            if (area.PatchCount <= 0)
                continue;
            const int areaIndex = p == current ? CanvasAreaIndex(slot) : -1;
            for (int k = 0; k < area.PatchCount && k < area.Patch.size(); ++k) {
                tPatch& patch = area.Patch[k];
                const bool duplicated = counts[countAt(patch.ID)] > 1;
                if (p == current && view && (duplicated || patch.Duplicated))
                    emit view->SetDuplicated(areaIndex, k / area.Columns, k % area.Columns, duplicated);
                patch.Duplicated = duplicated;
                any = any || duplicated;
            }
        }
    }
    return any;
}

bool CVCCreateChart::IsDuplicatedID(int page, int slot, int index, int id) const
{
    const QList<tChartData>& pages = CurrentList();
    for (int p = 0; p < pages.size(); ++p) {
        for (int s = 0; s < AreaSlots; ++s) {
            const tChartData::tPatchArea& area = pages.at(p).PatchArea[s];
            for (int k = 0; k < area.PatchCount && k < area.Patch.size(); ++k) {
                if ((p != page || s != slot || k != index) && area.Patch.at(k).ID == id)
                    return true;
            }
        }
    }
    return false;
}

bool CVCCreateChart::IsSaveAs() const
{
    for (const tChartData& page : CurrentList()) {
        if (page.AreaCount == 0)
            return false;
    }
    return true;
}

bool CVCCreateChart::IsSave() const
{
    if (!IsSaveAs())
        return false;
    if (!m_isMeasure)
        return true;
    // A measured chart may get new IDs and colours, but no new geometry.
    const QList<tChartData>& pages = CurrentList();
    const QList<tChartData>& loaded = m_pages[ListLoaded];
    if (pages.size() != loaded.size())
        return false;
    for (int p = 0; p < pages.size(); ++p) {
        const tChartData& a = pages.at(p);
        const tChartData& b = loaded.at(p);
        if (!SamePageGeometry(a, b))
            return false;
        for (int s = 0; s < AreaSlots; ++s) {
            if (!SameAreaGeometry(a.PatchArea[s], b.PatchArea[s]))
                return false;
        }
    }
    return true;
}

bool CVCCreateChart::IsChanged() const
{
    const QList<tChartData>& pages = m_pages[ListOriginal];
    if (pages.size() != m_openedPages.size())
        return true;
    for (int p = 0; p < pages.size(); ++p) {
        const tChartData& a = pages.at(p);
        const tChartData& b = m_openedPages.at(p);
        if (!SamePageGeometry(a, b) || a.BarcodeCoordinate.LeftTopX != b.BarcodeCoordinate.LeftTopX
            || a.BarcodeCoordinate.LeftTopY != b.BarcodeCoordinate.LeftTopY
            || a.BarcodeCoordinate.Width != b.BarcodeCoordinate.Width
            || a.BarcodeCoordinate.Height != b.BarcodeCoordinate.Height)
            return true;
        for (int s = 0; s < AreaSlots; ++s) {
            const tChartData::tPatchArea& x = a.PatchArea[s];
            const tChartData::tPatchArea& y = b.PatchArea[s];
            if (!SameAreaGeometry(x, y) || x.Patch.size() != y.Patch.size())
                return true;
            for (int i = 0; i < x.Patch.size(); ++i) {
                const tPatch& u = x.Patch.at(i);
                const tPatch& v = y.Patch.at(i);
                if (u.ID != v.ID || !std::equal(std::begin(u.Color), std::end(u.Color), std::begin(v.Color)))
                    return true;
            }
        }
    }
    return false;
}

void CVCCreateChart::SetComponentsDialogButtonEnabled()
{
    const bool duplicated = IsDuplicatedID();
    ui->pushSave->setEnabled(IsSave() && !duplicated);
    ui->okButton->setEnabled(IsSaveAs() && !duplicated);
    ui->labelMessage->setVisible(duplicated);
}

void CVCCreateChart::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox(this);
    switch (m_saveMode) {
    case SaveModeOverwrite:
        box->addButton(ui->pushSave, QDialogButtonBox::AcceptRole);
        box->addButton(ui->cancelButton, QDialogButtonBox::RejectRole);
        ui->okButton->hide();
        break;
    case SaveModeNew:
        box->addButton(ui->okButton, QDialogButtonBox::AcceptRole);
        box->addButton(ui->cancelButton, QDialogButtonBox::RejectRole);
        ui->pushSave->hide();
        break;
    default:
        box->addButton(ui->pushSave, QDialogButtonBox::AcceptRole);
        box->addButton(ui->okButton, QDialogButtonBox::AcceptRole);
        box->addButton(ui->cancelButton, QDialogButtonBox::RejectRole);
        break;
    }
    if (m_saveMode != SaveModeNew)
        connect(ui->pushSave, &QPushButton::clicked, this, &CVCCreateChart::pushSaveClicked);
    ui->hLayoutFooter->addWidget(box);
}

// --- opening and saving ----------------------------------------------------

void CVCCreateChart::Prepare()
{
    if (m_pages[ListOriginal].isEmpty())
        AddChartData();
    m_openedPages = m_pages[ListOriginal];
    SetComponentsDialogButtonEnabled();
    SetComponentsPatch();
    pageCountChanged();
}

int CVCCreateChart::exec()
{
    Prepare();
    // Its Save As and Cancel buttons stay on a screen no larger than the dialog.
    FitFrameToScreen(this);
    return QDialog::exec();
}

void CVCCreateChart::pushSaveClicked()
{
    done(2);
}

void CVCCreateChart::done(int r)
{
    if (r == 0) {
        // Closing never loses edits without a question.  While "Save As"
        // can store the chart the question is asked whether or not anything
        // changed; where only "Save" can store it, when something changed;
        // where nothing can store it at the moment (a duplicate ID, a page
        // without areas), the changes are discarded or the dialog stays.
        const bool saveAs = ui->okButton->isVisible() && ui->okButton->isEnabled();
        const bool save = ui->pushSave->isVisible() && ui->pushSave->isEnabled();
        const bool changed = IsChanged();
        if (!saveAs && !changed) {
            QDialog::done(0);
            return;
        }
        if (!saveAs && !save) {
            const auto answer = QMessageBox::warning(
                this, QString(),
                tr("The chart definition data cannot be saved as it is.\nDo you want to discard the changes?"),
                QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
            if (answer == QMessageBox::Discard)
                QDialog::done(0);
            return;
        }
        const auto answer = QMessageBox::warning(this, QString(), tr("Do want to save chart definition data?"),
                                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                 QMessageBox::NoButton);
        if (answer == QMessageBox::No) {
            QDialog::done(0);
            return;
        }
        if (answer != QMessageBox::Yes)
            return;  // Cancel or the box closed: the dialog stays open
        r = saveAs ? 1 : 2;
    }

    // "Save" with nothing changed leaves the stored chart as it is: what the
    // designer filled in while opening (a short row's missing patches, the
    // code's size) is written only with the person's own changes.  The
    // scrambled pages are a change of their own.
    if (r == 2 && m_currentTab == ListOriginal && !IsChanged()) {
        QDialog::done(r);
        return;
    }

    // Patches of two areas printed over each other could not be measured:
    // such a chart is not stored; the dialog stays open.
    int overlapPage = -1;
    int firstArea = -1;
    int secondArea = -1;
    if (FindOverlappingAreas(overlapPage, firstArea, secondArea)) {
        m_model->CheckError(ErrorAreasOverlap, MessageDesignerAreasOverlap,
                            { QString::number(firstArea + 1), QString::number(secondArea + 1),
                              QString::number(overlapPage + 1) });
        return;
    }

    if (m_chart.Barcode == 1) {
        // "Save As" stores a copy under the next free name, whose code may be
        // larger than the one of the name shown: the copy's code is checked
        // as Edit Name checks a new name, and the questions below judge it.
        const QString shownName = BarcodeName();
        QScopedValueRollback<QString> copyName(m_chart.ChartName);
        if (r == 1) {
            tChartDefinitionDataSheets shown;
            ClearChart(shown);
            const QList<int> slotMap = m_areaSlotMap;
            CreateChartDefinitionData(shown);
            m_areaSlotMap = slotMap;
            shown.ChartName = shownName;
            const FuncRetCode named = m_model->CheckDesignationChartName(m_model->GetNextDesignationChartName(), shown);
            FreeChart(shown);
            if (FuncFailed(named))
                return;
            m_chart.ChartName.clear();
        }
        QString question;
        if (!IsRangeBarcode())
            question = tr("QR Code exists out of a print range.\nDo want to save chart definition data?");
        else if (IsOverlapBarcode())
            question = tr("QR code is overlapped with patch area.\nDo want to save chart definition data?");
        if (!question.isEmpty()
            && QMessageBox::warning(this, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::NoButton)
                != QMessageBox::Yes)
            return;
    }

    tChartDefinitionDataSheets record;
    ClearChart(record);
    FuncRetCode code = 0;
    if (r == 1) {
        CreateChartDefinitionData(record);
        code = m_model->CreateDesignationChart(record);
        FreeChart(record);
    } else {
        record = m_chart;
        record.Sheets = nullptr;
        CreateChartDefinitionData(record);
        code = m_model->UpdateDesignationChart(record);
        FreeChart(record);
    }
    if (FuncFailed(code)) {
        // The work stays in the dialog: the user may try again or close it.
        // Building the record mapped the areas of the last page; the current
        // page is drawn again so that the canvas marks meet their patches.
        m_model->CheckError(code, 2, false);
        DisplayDataChartView(false);
        return;
    }
    if (r == 1)
        m_model->CheckDesignationCountMax();
    QDialog::done(r);
}

// --- helpers ---------------------------------------------------------------

void CVCCreateChart::ExpandItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    for (int c = 0; c < item->childCount(); ++c)
        item->child(c)->setExpanded(true);
}

CVCCreateChart::tChartData* CVCCreateChart::CurrentPageData()
{
    const int page = GetCurrentPage();
    QList<tChartData>& pages = CurrentList();
    return page >= 0 && page < pages.size() ? &pages[page] : nullptr;
}

CVCCreateChart::tChartData::tPatchArea* CVCCreateChart::SelectedArea()
{
    tChartData* page = CurrentPageData();
    if (!page || m_selectSlot < 0 || m_selectSlot >= AreaSlots || page->PatchArea[m_selectSlot].PatchCount < 1)
        return nullptr;
    return &page->PatchArea[m_selectSlot];
}

int CVCCreateChart::CanvasAreaIndex(int slot) const
{
    return m_areaSlotMap.indexOf(slot);
}

int CVCCreateChart::SlotOfCanvasArea(int areaNo) const
{
    return areaNo >= 0 && areaNo < m_areaSlotMap.size() ? m_areaSlotMap.at(areaNo) : -1;
}

CVCChartGraphicsView* CVCCreateChart::GetCurrentView() const
{
    return m_currentTab >= 0 && m_currentTab < m_views.size() ? m_views.at(m_currentTab) : nullptr;
}
