// The designer's canvases: wiring, drawing the current page, zoom, canvas selection and the keys of the dialog and the patch table.
#include "CVCCreateChart.h"

#include "CModel.h"
#include "CVCEditChartGraphicsView.h"
#include "common/Units.h"
#include "common/gui/ZoomControls.h"
#include "ui_CreateChartDialog.h"

#include <QKeyEvent>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
// Resolution used to turn the model's QR image margin, given in pixels, into the length the views
// expect.
constexpr int kBarcodeDpi = 300;
}

// Fills the per-tab lists in tab order, "Original" first, so that m_currentTab can index them
// directly. The lists must be complete before SetComponentsChartViewZoom runs, because it reads
// the buttons and sliders out of them.
void CVCCreateChart::SetComponentsChartView()
{
    SetComponentsChartViewGraphicsView();
    m_pageButtons = { ui->pushOriginalPage, ui->pushScramblePage };
    m_colorButtons = { ui->pushOriginalColor, ui->pushScrambleColor };
    m_zoomButtons = { ui->pushOriginalZoomSetting, ui->pushScrambleZoomSetting };
    m_zoomSliders = { ui->hSliderOriginalZoom, ui->hSliderScrambleZoom };
    SetComponentsChartViewZoom();

    connect(ui->pushOriginalColor, &QPushButton::clicked, this, &CVCCreateChart::pushColorClicked);
    connect(ui->pushScrambleColor, &QPushButton::clicked, this, &CVCCreateChart::pushColorClicked);
    connect(ui->pushOriginalID, &QPushButton::clicked, this, &CVCCreateChart::pushIDClicked);
    connect(ui->pushOriginalLengthID, &QPushButton::clicked, this, &CVCCreateChart::pushLengthIDClicked);
    connect(ui->pushOriginalCopy, &QPushButton::clicked, this, &CVCCreateChart::pushCopyClicked);
    // Paste has no state of its own here: the button follows the pushCopied signal, whoever emits
    // it.
    connect(this, &CVCCreateChart::pushCopied, ui->pushOriginalPaste, &QPushButton::setEnabled);
    connect(ui->pushOriginalPaste, &QPushButton::clicked, this, &CVCCreateChart::pushPasteClicked);
    // Undo and redo go straight to the stack. The stack reports canUndoChanged and canRedoChanged
    // only when the state flips, so the buttons keep the state they start with until the first
    // such change.
    connect(ui->pushOriginalUndo, &QPushButton::clicked, &m_undoStack, &QUndoStack::undo);
    connect(&m_undoStack, &QUndoStack::canUndoChanged, ui->pushOriginalUndo, &QPushButton::setEnabled);
    connect(ui->pushOriginalRedo, &QPushButton::clicked, &m_undoStack, &QUndoStack::redo);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, ui->pushOriginalRedo, &QPushButton::setEnabled);
    for (int tab = 0; tab < 2; ++tab) {
        connect(tab == 0 ? ui->pushOriginalZoomOut : ui->pushScrambleZoomOut, &QPushButton::clicked, this,
                &CVCCreateChart::pushZoomOutClicked);
        connect(m_zoomSliders[tab], &QSlider::valueChanged, this, &CVCCreateChart::sliderZoomValueChanged);
        connect(tab == 0 ? ui->pushOriginalZoomIn : ui->pushScrambleZoomIn, &QPushButton::clicked, this,
                &CVCCreateChart::pushZoomInClicked);
    }

    SetComponentsChartViewGesture();
    SetComponentsChartViewTransform();
    connect(ui->tabChartCanvas, &QTabWidget::currentChanged, this, &CVCCreateChart::tabChartCanvasCurrentChanged);
}

void CVCCreateChart::SetComponentsChartViewGraphicsView()
{
    const int margin = ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), kBarcodeDpi);
    // The cast gives both list elements one type, which the braced list needs because the first
    // view is of the editing class. The order matters as well, since m_views is indexed by tab.
    for (CVCChartGraphicsView* view : { static_cast<CVCChartGraphicsView*>(ui->graphicsViewOriginal),
                                        ui->graphicsViewScramble }) {
        view->SetChannels(m_model->GetSetting().Channels);
        view->SetBarcodeImageMargin(margin);
        m_views.append(view);
        connect(view, &CVCGraphicsView::PaintFinished, this, &CVCCreateChart::PaintFinished);
        connect(view, &CVCGraphicsView::SelectPatch, this, &CVCCreateChart::SelectPatch);
        connect(view, &CVCGraphicsView::ClearPatch, this, &CVCCreateChart::ClearPatch);
    }
}

// One zoom menu per tab over that tab's slider; menuZoomTrigger acts as a choice in it.
void CVCCreateChart::SetComponentsChartViewZoom()
{
    for (int tab = 0; tab < 2; ++tab) {
        QMenu* menu = CreateZoomMenu(EZoomMenu(0), this, { m_zoomSliders[tab] });
        m_zoomMenus.append(menu);
        m_zoomButtons[tab]->setMenu(menu);
        connect(menu, &QMenu::triggered, this, &CVCCreateChart::menuZoomTriggered);
        // Signal chained to signal: emitting menuZoomTrigger makes both menus report the action,
        // as if the user had picked it. menuZoomTriggered therefore runs once for each menu, with
        // the same action.
        connect(this, &CVCCreateChart::menuZoomTrigger, menu, &QMenu::triggered);
    }
}

// Redraws the current page from a temporary sheet, then restores the look that the redraw does not
// carry: the QR code, the colours and the selected patch. The fit request is stored before the
// early return and replaces an earlier one, so a call with false before the next paint cancels a
// fit still waiting.
void CVCCreateChart::DisplayDataChartView(bool fitZoom)
{
    m_fitPending = fitZoom;
    const tChartData* page = CurrentPageData();
    CVCChartGraphicsView* view = GetCurrentView();
    if (!page || !view)
        return;
    tChartDefinitionData sheet;
    CreateChartDefinitionData(sheet, *page);
    // The scanned image is passed on only when its buffer holds at least one byte per pixel. The
    // product is taken in 64 bits because a large scan, say 50000 x 50000, would overflow an int.
    const bool image = !page->Image.isEmpty() && page->ImageWidth > 0 && page->ImageHeight > 0
        && page->Image.size() >= qint64(page->ImageWidth) * page->ImageHeight;
    view->SetChart(sheet, image ? page->ImageWidth : 0, image ? page->ImageHeight : 0, image ? page->ImageBits : 0,
                   image ? const_cast<char*>(page->Image.constData()) : nullptr);
    // The switch belongs to the whole chart, while the position comes from the page's own sheet.
    if (m_chart.Barcode == 1)
        view->SetBarcode(sheet.BarcodeCoordinate);
    // The sheet is released only after the last call that reads it.
    DeleteChartDefinitionData(sheet);
    // Runs the colour button's handler as a click would, without changing the button's own state.
    emit m_colorButtons[m_currentTab]->clicked(false);

    const tChartData::tPatchArea* area = SelectedArea();
    // m_tableRow is a patch index counted row by row: with 5 columns, index 13 becomes row 2,
    // column 3. The flag is lowered around the call so that a SelectPatch sent back by the view
    // does not move the table selection or take the focus.
    if (area && m_tableRow >= 0 && m_tableColumn >= 0) {
        m_canvasSelection = false;
        emit view->SetSelected(CanvasAreaIndex(m_selectSlot), m_tableRow / area->Columns, m_tableRow % area->Columns);
        m_canvasSelection = true;
    }
}

// Recomputes the size of the ID text for the current page without setting the chart again. The
// view measures a sheet rather than a page, so a temporary one is built and released here.
void CVCCreateChart::SetIDFontSize()
{
    const tChartData* page = CurrentPageData();
    CVCChartGraphicsView* view = GetCurrentView();
    if (!page || !view)
        return;
    tChartDefinitionData sheet;
    CreateChartDefinitionData(sheet, *page);
    emit view->SetFontPointSize(view->GetFontPointSize(sheet));
    DeleteChartDefinitionData(sheet);
}

// Carries out the fit that DisplayDataChartView asked for, once the view has painted. The flag is
// cleared first, because changing the zoom paints again and would otherwise bring control back
// here with the request still set.
void CVCCreateChart::PaintFinished()
{
    if (!m_fitPending)
        return;
    m_fitPending = false;
    QMenu* menu = m_zoomButtons[m_currentTab]->menu();
    if (menu && !menu->actions().isEmpty())
        emit menuZoomTrigger(menu->actions().last());
}

// Takes a patch picked on the canvas to the tree and then to the table. The tree comes first
// because the table row is counted within the selected area: row 2, column 3 of a 5-column area is
// table row 13.
void CVCCreateChart::SelectPatch(int areaNo, int rowNo, int columnNo)
{
    if (!m_canvasSelection)
        return;
    const int slot = SlotOfCanvasArea(areaNo);
    const tChartData* page = CurrentPageData();
    if (slot < 0 || !page)
        return;
    // Within the same area the current tree item is left alone, so a selected child item stays
    // selected.
    if (m_selectSlot != slot)
        ui->treeLayout->setCurrentItem(AreaItem(slot));
    ui->treeLayout->scrollToItem(ui->treeLayout->currentItem());
    const int columns = page->PatchArea[slot].Columns;
    ui->tablePatch->selectRow(rowNo * columns + columnNo);
    ui->tablePatch->scrollToItem(ui->tablePatch->currentItem());
    ui->tablePatch->setFocus(Qt::OtherFocusReason);
}

// Both menus lead here, so an action that is not in the current tab's menu is ignored.
void CVCCreateChart::menuZoomTriggered(QAction* action)
{
    QPushButton* button = m_zoomButtons[m_currentTab];
    if (!button->menu() || !button->menu()->actions().contains(action))
        return;
    CommonZoomTriggered(GetCurrentView()->GetFitZoom(), action, button, m_zoomSliders[m_currentTab]);
}

// Acts on the current tab, not on the slider that sent the signal. A slider must therefore be
// changed while its own tab is in front.
void CVCCreateChart::sliderZoomValueChanged(int value)
{
    GetCurrentView()->SetZoom(value);
    CommonZoomValueChanged(value, m_zoomButtons[m_currentTab]);
}

// Only the slider is stepped; the view and the button text follow through its valueChanged signal.
void CVCCreateChart::pushZoomOutClicked()
{
    StepZoomSlider(m_zoomSliders[m_currentTab], -1);
}

void CVCCreateChart::pushZoomInClicked()
{
    StepZoomSlider(m_zoomSliders[m_currentTab], 1);
}

void CVCCreateChart::paintEvent(QPaintEvent* event)
{
    // value() yields null while the button list is still empty, so a paint that early does no
    // harm.
    QMenu* menu = m_zoomButtons.value(m_currentTab) ? m_zoomButtons[m_currentTab]->menu() : nullptr;
    // While the last menu entry, the fit, is checked, the zoom is recomputed at each paint of the
    // dialog and so follows its size. Setting an unchanged slider value emits nothing. The entry
    // is checked again afterwards because the slider's handler may clear it.
    if (menu && !menu->actions().isEmpty() && menu->actions().last()->isChecked()) {
        QAction* fit = menu->actions().last();
        m_zoomSliders[m_currentTab]->setValue(GetCurrentView()->GetFitZoom());
        fit->setChecked(true);
    }
    CVCDialog::paintEvent(event);
}

void CVCCreateChart::keyPressEvent(QKeyEvent* event)
{
    // Undo, redo and the clipboard paste act on the "Original" pages only.
    if (m_currentTab == 0) {
        if (event->matches(QKeySequence::Undo)) {
            // Emitting clicked bypasses the button's disabled state, so the stack is asked first.
            if (m_undoStack.canUndo())
                emit ui->pushOriginalUndo->clicked(false);
        } else if (event->matches(QKeySequence::Redo)) {
            if (m_undoStack.canRedo())
                emit ui->pushOriginalRedo->clicked(false);
        } else if (event->matches(QKeySequence::Paste)) {
            PastePatch();
        }
    }
    CVCDialog::keyPressEvent(event);
}

bool CVCCreateChart::eventFilter(QObject* object, QEvent* event)
{
    // Keys are handled only while the table has a current cell. Returning true stops a key here;
    // the others go on to the widget they were meant for.
    if (event->type() == QEvent::KeyPress && m_tableRow >= 0 && m_tableColumn >= 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (object == ui->tablePatch) {
            if (key->key() == Qt::Key_Backtab) {
                m_editorFollow = true;
            } else if (key->key() == Qt::Key_Tab) {
                // Tab on the table itself acts as a click on the current cell and is swallowed, so
                // the current cell does not move.
                emit ui->tablePatch->cellClicked(m_tableRow, m_tableColumn);
                return true;
            }
        } else if (object == ui->tablePatch->cellWidget(m_tableRow, m_tableColumn)) {
            if (key->key() == Qt::Key_Escape) {
                // Escape takes back the edit, not the dialog.
                CancelPatchEditor(static_cast<QWidget*>(object));
                return true;
            }
            if (key->matches(QKeySequence::Paste) && m_currentTab == 0) {
                // The paste key pastes rows into the table, as without an
                // open editor; the editor's text is not applied.
                CancelPatchEditor(static_cast<QWidget*>(object));
                PastePatch();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Return moves on like Tab: rewritten in place.
                *key = QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, key->modifiers());
            }
            // A Return rewritten above reads as Tab by now and passes this test too. The key is
            // not swallowed, so the editor still receives it.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                m_editorFollow = true;
        }
    }
    return QDialog::eventFilter(object, event);
}
