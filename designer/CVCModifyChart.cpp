// The "Modify Chart Dialog": one patch area laid over a clipped scan, its layout tree, canvas gestures and zoom, and the sheet it hands back.
#include "CVCModifyChart.h"

#include "CModel.h"
#include "CVCCreateChartLimits.h"
#include "CVCEditChartGraphicsView.h"
#include "CVCGraphicsPatch.h"
#include "LayoutTreeEditor.h"
#include "common/Units.h"
#include "common/gui/WindowHelpers.h"
#include "common/gui/ZoomControls.h"
#include "ui_ModifyChartDialog.h"

#include <QDoubleSpinBox>
#include <QMenu>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <limits>

using namespace DesignerLimits;

namespace {
// What a tree item shows or edits (column 0, user role); 13 to 20 have editors.
enum ItemKind {
    // Shared by several items that only group or display. A search by this kind would stop at the
    // first of them, so the page number and the patch number are reached by child position
    // instead.
    KindNone = -1,
    KindArea = 0,
    KindPageSize = 10,
    KindPageWidth = 11,
    KindPageHeight = 12,
    KindLeftTopX = 13,
    KindLeftTopY = 14,
    KindRows = 15,
    KindColumns = 16,
    KindPatchWidth = 17,
    KindPatchHeight = 18,
    KindGapWidth = 19,
    KindGapHeight = 20,
};

// Resolution at which the barcode margin, which the model gives in pixels, is turned into a length
// for the canvas.
constexpr int kBarcodeDpi = 300;
constexpr int kLengthEditorWidth = 100;

const auto NewItem = LayoutTreeEditor::NewItem;
const auto KindOf = LayoutTreeEditor::KindOf;

int ToInt(unsigned value)
{
    // Saturates instead of wrapping to a negative number: 3000000000 becomes 2147483647.
    return static_cast<int>(std::min<unsigned>(value, std::numeric_limits<int>::max()));
}

// A clip length over a count of patches, within the patch size limits.
int PatchLength(int clipLength, int count)
{
    // The count must not be zero; the caller has already raised rows and columns to at least 1.
    // The division drops the remainder, so a clip of 10000 over 12 columns gives 833 before the
    // limits apply, and the patches may end slightly short of the clip's edge.
    return std::clamp(clipLength / count, kPatchSizeMin, kPatchSizeMax);
}
}  // namespace

// The order of the steps matters: m_unit is set before the tree is built, because the range texts
// use it; currentItemChanged is connected after the building, so adding items opens no editor; and
// SetChartData fills m_layout before the two display calls read it. The clip is only read,
// although it comes as a non-const reference.
CVCModifyChart::CVCModifyChart(CModel* model, QRect& clip, unsigned page, unsigned rows, unsigned columns,
                               QWidget* parent)
    : CVCDialog(parent, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
    , ui(new Ui_ModifyChartDialog)
    , m_model(model)
    , m_page(page)
{
    InitDesignerResources();
    // Any setting other than 1 falls back to unit 0.
    m_unit = m_model->GetSetting().Unit == 1 ? 1 : 0;

    ui->setupUi(this);
    SetComponentsZoom();
    SetComponentsChartView();
    SetComponentsLayoutPaperLayout();
    SetComponentsLayoutPatchArea();
    connect(ui->treeLayout, &QTreeWidget::currentItemChanged, this, &CVCModifyChart::treeLayoutCurrentItemChanged);

    SetChartData(clip, rows, columns);
    ui->treeLayout->expandAll();
    DisplayDataLayout();
    ResizeColumnToContents(ui->treeLayout);
    DisplayDataChartView();
}

CVCModifyChart::~CVCModifyChart()
{
    // An editor still open finishes when the base class hides the dialog:
    // it must not call back into a dialog that is no longer whole.
    for (QWidget* child : findChildren<QWidget*>())
        child->disconnect(this);
    // This frees only the generated struct of pointers; the widgets are children of the dialog and
    // go with it.
    delete ui;
}

// --- building ----------------------------------------------------------------

void CVCModifyChart::SetComponentsZoom()
{
    QMenu* menu = CreateZoomMenu(ZoomMenuMeasuredImage, this, { ui->sliderZoom });
    ui->pushZoomSetting->setMenu(menu);
    connect(menu, &QMenu::triggered, this, &CVCModifyChart::menuZoomTriggered);
    connect(ui->sliderZoom, &QSlider::valueChanged, this, &CVCModifyChart::sliderZoomValueChanged);
    connect(ui->pushZoomIn, &QPushButton::clicked, this, &CVCModifyChart::PushZoomIn);
    connect(ui->pushZoomOut, &QPushButton::clicked, this, &CVCModifyChart::PushZoomOut);
}

void CVCModifyChart::SetComponentsChartView()
{
    CVCEditChartGraphicsView* view = ui->graphicsView;
    // Channels and margin are set while the dialog is being built, before the first drawing,
    // because the canvas passes its channels to each patch item as it creates it.
    view->SetChannels(m_model->GetSetting().Channels);
    view->SetBarcodeImageMargin(ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), kBarcodeDpi));
    // Only finished gestures are taken. The live previews stay inside the canvas, so m_layout does
    // not change until the mouse button is released.
    connect(view, &CVCEditChartGraphicsView::AreaMoved, this, &CVCModifyChart::AreaMoved);
    connect(view, &CVCEditChartGraphicsView::AreaResized, this, &CVCModifyChart::AreaResized);
}

void CVCModifyChart::SetComponentsLayoutPaperLayout()
{
    // DisplayDataLayout finds this item as top-level item 0 and writes the page number into its
    // second child. Both positions must hold if items are added or reordered here.
    auto* paper = new QTreeWidgetItem(ui->treeLayout);
    paper->setText(0, tr("Paper Layout"));
    paper->setData(0, Qt::UserRole, KindNone);
    QTreeWidgetItem* size = NewItem(paper, tr("Page Size"), KindPageSize);
    NewItem(size, tr("Width"), KindPageWidth);
    NewItem(size, tr("Height"), KindPageHeight);
    NewItem(paper, tr("Page Count"), KindNone);
}

void CVCModifyChart::SetComponentsLayoutPatchArea()
{
    // Taken before the item is added, so the current count is the index the new item will get.
    m_areaItemIndex = ui->treeLayout->topLevelItemCount();
    const LayoutTreeEditor tree = LayoutTree();
    auto* area = new QTreeWidgetItem(ui->treeLayout);
    area->setText(0, tr("Patch Area"));
    area->setData(0, Qt::UserRole, KindArea);
    QTreeWidgetItem* leftTop = NewItem(area, tr("Left Top"), KindNone);
    NewItem(leftTop, QStringLiteral("X"), KindLeftTopX);
    NewItem(leftTop, QStringLiteral("Y"), KindLeftTopY);
    QTreeWidgetItem* count = NewItem(area, tr("Patch Count"), KindNone);
    NewItem(count, tr("Row"), KindRows);
    NewItem(count, tr("Column"), KindColumns);
    // Third child of the second child of the area item: DisplayDataLayout and PatchCountChanged
    // reach it by exactly that path, as it has no kind of its own.
    NewItem(count, tr("Number"), KindNone);
    QTreeWidgetItem* size = NewItem(area, tr("Patch Size"), KindNone);
    size->setText(1, tree.RangeText(kPatchSizeMin, kPatchSizeMax));
    NewItem(size, tr("Width"), KindPatchWidth);
    NewItem(size, tr("Height"), KindPatchHeight);
    QTreeWidgetItem* gap = NewItem(area, tr("Patch Gap"), KindNone);
    gap->setText(1, tree.RangeText(kPatchGapMin, kPatchGapMax));
    NewItem(gap, tr("Width"), KindGapWidth);
    NewItem(gap, tr("Height"), KindGapHeight);
}

void CVCModifyChart::SetChartData(const QRect& clip, unsigned rows, unsigned columns)
{
    // The sheet must exist in the chart for its size, and in the measurement
    // for its scan; a sheet either lacks stays empty there and shows no scan.
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    // Kept for the scan as well, since a measured image is shown only when the chart also has this
    // sheet. Without the sheet, width and height keep their initial values and the page size is
    // looked up from those.
    const bool chartSheet = chart && chart->Sheets && m_page < chart->SheetCount;
    if (chartSheet) {
        m_layout.Width = chart->Sheets[m_page].Width;
        m_layout.Height = chart->Sheets[m_page].Height;
    }
    m_layout.PageSize = m_model->SearchPageSize(m_layout.Width, m_layout.Height);

    // Starts as null so that a call which sets nothing reads as no measurement.
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    if (chartSheet && measure && measure->Sheets && m_page < measure->SheetCount) {
        const tMeasurementData& sheet = measure->Sheets[m_page];
        // The canvas reads one byte per pixel: the buffer must hold them all.
        const std::size_t pixels = sheet.ImageWidth > 0 && sheet.ImageHeight > 0
            ? std::size_t(sheet.ImageWidth) * std::size_t(sheet.ImageHeight)
            : 0;
        // An image of 2000 by 3000 pixels needs at least 6000000 bytes. The sides are widened
        // before they are multiplied, so the product does not overflow int, and a side of zero or
        // less gives 0 pixels and is refused. On refusal all four image fields keep their initial
        // values together.
        if (sheet.ImageData && pixels > 0 && MeasureImageByteCount(sheet) >= pixels) {
            m_imageWidth = sheet.ImageWidth;
            m_imageHeight = sheet.ImageHeight;
            m_imageBits = sheet.BitPerPixel;
            // Points at the model's own buffer, without a copy. Each redraw hands it to the canvas
            // again, so the measurement must stay in place as long as the dialog can draw.
            m_image = sheet.ImageData;
        }
    }

    // Rows and columns are at least 1 by the caller's input; kept so here too.
    m_layout.Rows = std::max(1, ToInt(rows));
    m_layout.Columns = std::max(1, ToInt(columns));
    // Multiplied in 64 bits and then capped: 100000 rows by 100000 columns would be 10000000000
    // and is held at 2147483647.
    m_layout.PatchCount = static_cast<int>(
        std::min<qint64>(qint64(m_layout.Rows) * m_layout.Columns, std::numeric_limits<int>::max()));
    // The clip is already in the layout's unit of 0.01 mm, so its corner is taken over without
    // conversion.
    m_layout.LeftTopX = clip.left();
    m_layout.LeftTopY = clip.top();
    m_layout.PatchWidth = PatchLength(clip.width(), m_layout.Columns);
    m_layout.PatchHeight = PatchLength(clip.height(), m_layout.Rows);
    // The patches touch.
    m_layout.PatchWidthGap = m_layout.PatchWidth;
    // The gap fields hold the step between patch starts and not the space between patches, so a
    // step equal to the size leaves no space.
    m_layout.PatchHeightGap = m_layout.PatchHeight;
}

// --- the sheet -----------------------------------------------------------------

void CVCModifyChart::CreateChartDefinitionData(tChartDefinitionData& sheet) const
{
    // Builds a sheet with a single area from m_layout alone. The array behind PatchColors belongs
    // to the caller, who must release it with delete[]: DisplayDataChartView does so after
    // drawing, while GetChartDefinitionData passes that duty on to its own caller.
    sheet.Width = m_layout.Width;
    sheet.Height = m_layout.Height;
    sheet.PatchCount = static_cast<unsigned>(std::max(m_layout.PatchCount, 0));
    sheet.AreaCount = 1;
    sheet.AreaLayout[0] = { m_layout.Rows, m_layout.Columns, m_layout.PatchCount };
    sheet.AreaCoordinate[0] = { m_layout.LeftTopX,   m_layout.LeftTopY,      m_layout.PatchWidth,
                                m_layout.PatchHeight, m_layout.PatchWidthGap, m_layout.PatchHeightGap };
    // Set before the early return, so that an empty sheet carries a null pointer, on which
    // delete[] does nothing.
    sheet.PatchColors = nullptr;
    if (sheet.PatchCount == 0)
        return;
    // The trailing parentheses zero the entries, so the fields not set in the loop have a defined
    // value.
    sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
    for (unsigned i = 0; i < sheet.PatchCount; ++i) {
        // Patches are numbered row by row: with 5 columns, patch 7 falls in row 1, column 2, both
        // counted from 0.
        sheet.PatchColors[i].Row = static_cast<int>(i) / m_layout.Columns;
        sheet.PatchColors[i].Column = static_cast<int>(i) % m_layout.Columns;
    }
}

void CVCModifyChart::GetChartDefinitionData(tChartDefinitionData& out)
{
    // The caller takes over the PatchColors array made here; one that the argument held before is
    // overwritten and not released.
    CreateChartDefinitionData(out);
}

// --- showing -------------------------------------------------------------------

LayoutTreeEditor CVCModifyChart::LayoutTree() const
{
    return LayoutTreeEditor(ui->treeLayout, m_unit);
}

QString CVCModifyChart::LengthText(int mm100) const
{
    return LayoutTree().LengthText(mm100);
}

QTreeWidgetItem* CVCModifyChart::Item(int kind) const
{
    // Walks the tree at every depth and returns the first match. Callers use the result without a
    // null test, so each kind they ask for must have been created by the two building methods.
    for (QTreeWidgetItemIterator it(ui->treeLayout); *it; ++it) {
        if (KindOf(*it) == kind)
            return *it;
    }
    return nullptr;
}

void CVCModifyChart::DisplayDataLayout()
{
    const LayoutTreeEditor tree = LayoutTree();
    QTreeWidgetItem* paper = ui->treeLayout->topLevelItem(0);
    Item(KindPageSize)->setText(1, m_model->GetPageSizeName(m_layout.PageSize));
    tree.SetLength(Item(KindPageWidth), m_layout.Width);
    tree.SetLength(Item(KindPageHeight), m_layout.Height);
    // Pages count from 0 inside and from 1 on screen. The widening to 64 bits keeps the addition
    // from wrapping at the largest unsigned value.
    paper->child(1)->setText(1, QString::number(qint64(m_page) + 1));

    QTreeWidgetItem* area = ui->treeLayout->topLevelItem(m_areaItemIndex);
    // A layout without patches hides the whole branch, and its texts are then left as they are.
    area->setHidden(m_layout.PatchCount <= 0);
    if (m_layout.PatchCount > 0) {
        tree.SetLength(Item(KindLeftTopX), m_layout.LeftTopX);
        tree.SetLength(Item(KindLeftTopY), m_layout.LeftTopY);
        Item(KindRows)->setText(1, QString::number(m_layout.Rows));
        Item(KindColumns)->setText(1, QString::number(m_layout.Columns));
        area->child(1)->child(2)->setText(1, QString::number(m_layout.PatchCount));
        tree.SetLength(Item(KindPatchWidth), m_layout.PatchWidth);
        tree.SetLength(Item(KindPatchHeight), m_layout.PatchHeight);
        tree.SetLength(Item(KindGapWidth), m_layout.PatchWidthGap);
        tree.SetLength(Item(KindGapHeight), m_layout.PatchHeightGap);
    }
    for (QTreeWidgetItemIterator it(ui->treeLayout); *it; ++it)
        tree.RemoveEditor(*it);
}

void CVCModifyChart::DisplayDataChartView()
{
    tChartDefinitionData sheet;
    CreateChartDefinitionData(sheet);
    // Every change to the layout ends here: the page is rebuilt from m_layout and drawn anew, so
    // m_layout must be up to date before the call.
    ui->graphicsView->SetChart(sheet, m_imageWidth, m_imageHeight, m_imageBits, reinterpret_cast<char*>(m_image));
    // The array is gone as soon as the drawing call returns, so the canvas must not keep a pointer
    // into it.
    delete[] sheet.PatchColors;
    // Red outlines over the scan.
    emit ui->graphicsView->SetDisplay(CVCGraphicsPatch::DisplayOutline);
}

// --- the layout tree's editors ---------------------------------------------------

void CVCModifyChart::treeLayoutCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // One editor follows the current item: the previous item's editor is removed first, then the
    // kind of the new item decides the editor, its limits and the slot that takes the value.
    if (current == previous)
        return;
    const LayoutTreeEditor tree = LayoutTree();
    tree.RemoveEditor(previous);
    if (!current)
        return;
    // Limits are held in 0.01 mm and converted here, because the spin box works in the unit shown
    // to the user; the slots ask for the value back within the same unconverted limits.
    const auto length = [&](int minimum, int maximum, void (CVCModifyChart::*slot)()) {
        QDoubleSpinBox* spin = tree.OpenLengthEditor(current, ConvertUnitDataFromMM(m_unit, minimum),
                                                     ConvertUnitDataFromMM(m_unit, maximum), kLengthEditorWidth);
        // Qt emits editingFinished on Enter or loss of focus, so the page is redrawn once per edit
        // and not at every keystroke.
        connect(spin, &QDoubleSpinBox::editingFinished, this, slot);
    };
    const auto count = [&](int minimum, int maximum, void (CVCModifyChart::*slot)()) {
        connect(tree.OpenCountEditor(current, minimum, maximum), &QSpinBox::editingFinished, this, slot);
    };
    switch (KindOf(current)) {
    case KindLeftTopX:
        length(m_model->GetLeftTopXMin(), m_model->GetLeftTopXMax(), &CVCModifyChart::spinLeftTopXEditingFinished);
        break;
    case KindLeftTopY:
        length(m_model->GetLeftTopYMin(), m_model->GetLeftTopYMax(), &CVCModifyChart::spinLeftTopYEditingFinished);
        break;
    case KindRows:
        count(m_model->GetPatchCountRowMin(), m_model->GetPatchCountRowMax(),
              &CVCModifyChart::spinPatchCountRowEditingFinished);
        break;
    case KindColumns:
        count(m_model->GetPatchCountColumnMin(), m_model->GetPatchCountColumnMax(),
              &CVCModifyChart::spinPatchCountColumnEditingFinished);
        break;
    case KindPatchWidth:
        length(kPatchSizeMin, kPatchSizeMax, &CVCModifyChart::spinPatchSizeWidthEditingFinished);
        break;
    case KindPatchHeight:
        length(kPatchSizeMin, kPatchSizeMax, &CVCModifyChart::spinPatchSizeHeightEditingFinished);
        break;
    case KindGapWidth:
        length(kPatchGapMin, kPatchGapMax, &CVCModifyChart::spinPatchGapWidthEditingFinished);
        break;
    case KindGapHeight:
        length(kPatchGapMin, kPatchGapMax, &CVCModifyChart::spinPatchGapHeightEditingFinished);
        break;
    // The page size, the headings and the numbers that are only shown get no editor.
    default:
        break;
    }
}

namespace {
// The value of the current item's editor when the current item is of the
// kind and the editor holds a real change; -1 otherwise.
int FinishedLength(const LayoutTreeEditor& tree, QTreeWidget* widget, int kind, int minimum, int maximum)
{
    // An editor may also finish while it is being removed, when the tree's current item is already
    // the next one. The kind check keeps its value from being written into the wrong field.
    return KindOf(widget->currentItem()) == kind ? tree.FinishedLength(minimum, maximum) : -1;
}

int FinishedCount(const LayoutTreeEditor& tree, QTreeWidget* widget, int kind)
{
    return KindOf(widget->currentItem()) == kind ? tree.FinishedCount() : -1;
}
}  // namespace

void CVCModifyChart::spinLeftTopXEditingFinished()
{
    const LayoutTreeEditor tree = LayoutTree();
    const int value =
        FinishedLength(tree, ui->treeLayout, KindLeftTopX, m_model->GetLeftTopXMin(), m_model->GetLeftTopXMax());
    // A result of -1 means there is nothing to apply, so returning here also avoids a needless
    // redraw.
    if (value < 0)
        return;
    m_layout.LeftTopX = value;
    tree.SetLength(ui->treeLayout->currentItem(), value);
    DisplayDataChartView();
}

void CVCModifyChart::spinLeftTopYEditingFinished()
{
    // Works as for X, with the vertical limits.
    const LayoutTreeEditor tree = LayoutTree();
    const int value =
        FinishedLength(tree, ui->treeLayout, KindLeftTopY, m_model->GetLeftTopYMin(), m_model->GetLeftTopYMax());
    if (value < 0)
        return;
    m_layout.LeftTopY = value;
    tree.SetLength(ui->treeLayout->currentItem(), value);
    DisplayDataChartView();
}

void CVCModifyChart::PatchCountChanged(bool rows, int value)
{
    (rows ? m_layout.Rows : m_layout.Columns) = value;
    // The current item is the row or column item here, since FinishedCount returns a count only
    // when its kind matches; call this method only after that check.
    ui->treeLayout->currentItem()->setText(1, QString::number(value));
    // Size and step stay: the area grows or shrinks.
    m_layout.PatchCount = m_layout.Rows * m_layout.Columns;
    // Keeps the shown total in step with the product: 12 rows by 10 columns show 120.
    ui->treeLayout->topLevelItem(m_areaItemIndex)->child(1)->child(2)->setText(1,
                                                                             QString::number(m_layout.PatchCount));
    DisplayDataChartView();
}

void CVCModifyChart::spinPatchCountRowEditingFinished()
{
    const int value = FinishedCount(LayoutTree(), ui->treeLayout, KindRows);
    if (value >= 0)
        PatchCountChanged(true, value);
}

void CVCModifyChart::spinPatchCountColumnEditingFinished()
{
    const int value = FinishedCount(LayoutTree(), ui->treeLayout, KindColumns);
    if (value >= 0)
        PatchCountChanged(false, value);
}

void CVCModifyChart::SizeOrStepFinished(bool width, bool size)
{
    // The two flags select one of four fields: width picks the axis, size picks patch size over
    // step. With width true and size false, this is the horizontal step.
    const int kind = size ? (width ? KindPatchWidth : KindPatchHeight) : (width ? KindGapWidth : KindGapHeight);
    const LayoutTreeEditor tree = LayoutTree();
    const int value = FinishedLength(tree, ui->treeLayout, kind, size ? kPatchSizeMin : kPatchGapMin,
                                     size ? kPatchSizeMax : kPatchGapMax);
    if (value < 0)
        return;
    // References into m_layout, so SetSizeOrStep changes the layout itself and the redraw below
    // sees both values.
    int& patch = width ? m_layout.PatchWidth : m_layout.PatchHeight;
    int& step = width ? m_layout.PatchWidthGap : m_layout.PatchHeightGap;
    tree.SetLength(ui->treeLayout->currentItem(), value);
    // Whichever was typed pulls the other: the size never exceeds its step.
    if (LayoutTreeEditor::SetSizeOrStep(patch, step, size, value)) {
        // With size 700 and step 800, typing a size of 900 raises the step to 900, and typing a
        // step of 600 lowers the size to 600. The other item therefore takes the same value as the
        // typed one.
        const int other = size ? (width ? KindGapWidth : KindGapHeight) : (width ? KindPatchWidth : KindPatchHeight);
        tree.SetLength(Item(other), value);
    }
    DisplayDataChartView();
}

void CVCModifyChart::spinPatchSizeWidthEditingFinished()
{
    // editingFinished carries no argument, so each of the four fields has a slot of its own that
    // fixes the flags.
    SizeOrStepFinished(true, true);
}

void CVCModifyChart::spinPatchSizeHeightEditingFinished()
{
    SizeOrStepFinished(false, true);
}

void CVCModifyChart::spinPatchGapWidthEditingFinished()
{
    SizeOrStepFinished(true, false);
}

void CVCModifyChart::spinPatchGapHeightEditingFinished()
{
    SizeOrStepFinished(false, false);
}

// --- canvas gestures -------------------------------------------------------------

void CVCModifyChart::AreaMoved(int, QSize size)
{
    // The page's own edges are no limit.
    m_layout.LeftTopX = LayoutTreeEditor::ClampedSum(m_layout.LeftTopX, size.width(), m_model->GetLeftTopXMin(),
                                                     m_model->GetLeftTopXMax());
    // Each axis is limited by itself, so a drag that hits the limit in one direction still moves
    // the area in the other. The area number is ignored because the sheet has one area only.
    m_layout.LeftTopY = LayoutTreeEditor::ClampedSum(m_layout.LeftTopY, size.height(), m_model->GetLeftTopYMin(),
                                                     m_model->GetLeftTopYMax());
    const LayoutTreeEditor tree = LayoutTree();
    tree.SetLengthFollowing(Item(KindLeftTopX), m_layout.LeftTopX);
    tree.SetLengthFollowing(Item(KindLeftTopY), m_layout.LeftTopY);
    // The redraw replaces the preview with the stored position, which differs from the drop point
    // when a limit cut the offset.
    DisplayDataChartView();
}

void CVCModifyChart::AreaResized(int, QSize size)
{
    // Integer division: a growth of less than one unit per column or row changes nothing.
    LayoutTreeEditor::ResizeLength(m_layout.PatchWidth, m_layout.PatchWidthGap, size.width() / m_layout.Columns);
    // The growth of the whole area is shared out among its rows: 1000 over 12 rows gives 83 to
    // each, and a shrink of 1000 gives -83, as the division rounds towards zero.
    LayoutTreeEditor::ResizeLength(m_layout.PatchHeight, m_layout.PatchHeightGap, size.height() / m_layout.Rows);
    const LayoutTreeEditor tree = LayoutTree();
    tree.SetLengthFollowing(Item(KindPatchWidth), m_layout.PatchWidth);
    tree.SetLengthFollowing(Item(KindPatchHeight), m_layout.PatchHeight);
    // The steps are written as well, because ResizeLength receives them along with the sizes and
    // the tree must match whatever is now stored.
    tree.SetLengthFollowing(Item(KindGapWidth), m_layout.PatchWidthGap);
    tree.SetLengthFollowing(Item(KindGapHeight), m_layout.PatchHeightGap);
    DisplayDataChartView();
}

// --- zoom ------------------------------------------------------------------------

void CVCModifyChart::menuZoomTriggered(QAction* action)
{
    // The fit zoom is asked for at the moment of the click, so it matches the canvas as it is then
    // and not as it was when the menu was built.
    CommonZoomTriggered(ui->graphicsView->GetFitZoom(), action, ui->pushZoomSetting, ui->sliderZoom);
}

void CVCModifyChart::sliderZoomValueChanged(int value)
{
    ui->graphicsView->SetZoom(value);
    CommonZoomValueChanged(value, ui->pushZoomSetting);
}

void CVCModifyChart::StepZoom(int steps)
{
    // The value returned by the helper goes through the same slot as a slider movement, so the
    // buttons also update both the canvas and the zoom button.
    sliderZoomValueChanged(StepZoomSlider(ui->sliderZoom, steps));
}

void CVCModifyChart::PushZoomIn()
{
    StepZoom(1);
}

void CVCModifyChart::PushZoomOut()
{
    StepZoom(-1);
}

void CVCModifyChart::showEvent(QShowEvent* event)
{
    // Opens fitted; later resizes keep the zoom.
    ShowFitZoom(ui->graphicsView->GetFitZoom(), ui->pushZoomSetting, ui->sliderZoom);
    // Puts the keyboard focus on the canvas instead of leaving it to the tab order.
    ui->graphicsView->setFocus(Qt::OtherFocusReason);
    // Qt calls a show spontaneous when the window system causes it, for example by restoring a
    // minimised window. The frame is fitted below only for shows made by the program, so a restore
    // does not move or resize the dialog.
    CVCDialog::showEvent(event);
    // Its OK and Cancel stay on a screen no larger than the dialog once the
    // desktop has framed it.
    if (!event->spontaneous())
        FitFrameToScreen(this);
}
