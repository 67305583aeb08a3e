#include "WindowHelpers.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDockWidget>
#include <QGridLayout>
#include <QScrollArea>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QRect>
#include <QHelpEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionDockWidget>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <iterator>

namespace {

const QString LocalizedFamily = QString::fromUtf8("ヒラギノ角ゴ ProN");
const QString EnglishFamily = QStringLiteral("Hiragino Kaku Gothic ProN");
const QString FallbackFamily = QStringLiteral("Noto Sans CJK JP");
constexpr int BasicFontPointSize = 12;
// The version labels are laid out for Arial; Linux has its metric-compatible
// twin (fonts-liberation2).
const QString LabelFamily = QStringLiteral("Arial");
const QString LabelSubstitute = QStringLiteral("Liberation Sans");
// When FitFrameToScreen looks at a window after it was shown (ms), and how
// long after its last look the desktop may still be giving the window its
// new size.
constexpr int FitFrameLooks[] = { 50, 250, 1000 };
constexpr int FitFrameSettling = 500;
// The room windows are fitted into when not their screen's (SetFittingDesktop).
QRect FittingDesktop;
// The property of a tree set up with KeepSecondColumnInView.
const char* const SecondColumnInView = "mervikSecondColumnInView";

// insertSubstitution ignores a substitute that is already listed.
void InsertFontSubstitutes()
{
    // Both names stand for one macOS system font; elsewhere the CJK font that
    // scripts/setup installs takes its place.
    QFont::insertSubstitution(LocalizedFamily, FallbackFamily);
    QFont::insertSubstitution(EnglishFamily, FallbackFamily);
    QFont::insertSubstitution(LabelFamily, LabelSubstitute);
}

QLabel* AddLabel(QWidget* parent, const QString& name, const QRect& geometry, const QString& style,
                 Qt::Alignment alignment, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setStyleSheet(style);
    label->setAlignment(alignment);
    label->setText(text);
    label->raise();
    return label;
}

} // namespace

QString GetBasicFontFamily(QLocale::Language language)
{
    switch (language) {
    case QLocale::Chinese:
    case QLocale::French:
    case QLocale::German:
    case QLocale::Italian:
    case QLocale::Japanese:
    case QLocale::Polish:
    case QLocale::Portuguese:
    case QLocale::Russian:
    case QLocale::Spanish:
        return LocalizedFamily;
    default:
        return EnglishFamily;
    }
}

QFont GetBasicFont()
{
    InsertFontSubstitutes();
    QFont font(GetBasicFontFamily(QLocale::system().language()));
    font.setPointSize(BasicFontPointSize);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return font;
}

QFont GetLabelFont(int pixelSize)
{
    InsertFontSubstitutes();
    QFont font(LabelFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

QString GetVersionText()
{
    return QStringLiteral("Ver. %1.%2%3.%4 ").arg(1).arg(6).arg(1).arg(0, 4, 10, QLatin1Char('0'));
}

void CreateVersionInfo(QWidget* parent)
{
    if (!parent)
        return;
    InsertFontSubstitutes();
    // The backgrounds are pictures of 512 x 316 pixels.
    AddLabel(parent, QStringLiteral("labelVersion"), QRect(390, 160, 120, 21),
             QStringLiteral("color : rgb(0, 135, 170); font: 10pt \"Arial\";"), Qt::AlignRight | Qt::AlignTop,
             GetVersionText());
    QLabel* warning = AddLabel(
        parent, QStringLiteral("labelWarning"), QRect(20, 236, 472, 52),
        QStringLiteral("color : rgb(102, 102, 102); font: 8pt \"Arial\";"), Qt::AlignLeft | Qt::AlignTop,
        QObject::tr("Warning: This computer program is protected by copyright law and international treaties. "
                    "Unauthorized reproduction or distribution of this program, or any portion of it, may result "
                    "in severe civil and criminal penalties, and will be prosecuted to the maximum extent possible "
                    "under the law."));
    warning->setWordWrap(true);
    AddLabel(parent, QStringLiteral("labelCopyright"), QRect(20, 290, 472, 16),
             QStringLiteral("color : rgb(102, 102, 102); font: 8pt \"Arial\";"), Qt::AlignLeft | Qt::AlignTop,
             QStringLiteral("Copyright (C) QELVARIN. All rights reserved."));
}

CProgressBoxesAside::CProgressBoxesAside(const QList<QWidget*>& boxes)
{
    for (QWidget* box : boxes) {
        if (box && box->isVisible()) {
            m_hidden << box;
            box->hide();
        }
    }
}

CProgressBoxesAside::~CProgressBoxesAside()
{
    for (const QPointer<QWidget>& box : m_hidden) {
        if (box)
            box->show();
    }
}

void MoveToCenter(const QWidget* parent, QWidget* w)
{
    if (!parent || !w)
        return;
    const QRect parentFrame = parent->frameGeometry();
    const QRect frame = w->frameGeometry();
    int x = parentFrame.x() + (parentFrame.width() - frame.width()) / 2;
    int y = parentFrame.y() + (parentFrame.height() - frame.height()) / 2;

    QRect desktop;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desktop = screen->availableGeometry();
    if (desktop.isValid()) {
        // The far edge first, so that a window larger than the desktop keeps its
        // title bar on the screen.
        const int right = desktop.x() + desktop.width();
        const int bottom = desktop.y() + desktop.height();
        if (x + frame.width() > right)
            x = right - frame.width();
        if (y + frame.height() > bottom)
            y = bottom - frame.height();
    }
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    w->move(x, y);
}

bool FitFrameToScreenNow(QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible()
        || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return false;
    const QScreen* screen = w->screen();
    if (!screen)
        return false;
    const QRect desktop = FittingDesktop.isValid() ? FittingDesktop : screen->availableGeometry();
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    const int extraWidth = frame.width() - inner.width();
    const int extraHeight = frame.height() - inner.height();
    // As large as it was, as far as the desktop has room for it with its
    // frame, and never below its least size.
    const QSize size = QSize(qMin(inner.width(), desktop.width() - extraWidth),
                             qMin(inner.height(), desktop.height() - extraHeight))
                           .expandedTo(w->minimumSize())
                           .expandedTo(w->minimumSizeHint());
    // Where it was, as far as its frame then lies on the desktop; a frame
    // larger than the desktop keeps its title bar and left edge on it.
    const QPoint place(qMax(desktop.x(), qMin(frame.x(), desktop.right() + 1 - size.width() - extraWidth)),
                       qMax(desktop.y(), qMin(frame.y(), desktop.bottom() + 1 - size.height() - extraHeight)));
    if (size == inner.size() && place == frame.topLeft())
        return false;
    if (size != inner.size())
        w->resize(size);
    if (place != frame.topLeft())
        w->move(place);
    return true;
}

void SetFittingDesktop(const QRect& desktop)
{
    FittingDesktop = desktop;
}

namespace {

// The property of a window that FitFrameToScreen watches for its return from
// maximised or full screen.
const char* const FitsWhenRestored = "mervikFitsWhenRestored";

void LookAtFrameAfterwards(QWidget* w)
{
    // The frame is known only after the desktop has decorated the window, and
    // a window leaving maximised gets its normal size from the desktop a
    // moment later: look a few times during the first second.
    QPointer<QWidget> window(w);
    for (int delay : FitFrameLooks)
        QTimer::singleShot(delay, w, [window] { FitFrameToScreenNow(window); });
}

// Fits a window again when it leaves maximised or full screen: its normal
// size may be one left on a larger screen.
class RestoredFrameFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
            if ((before & large) && !(w->windowState() & (large | Qt::WindowMinimized)))
                LookAtFrameAfterwards(w);
        }
        return false;
    }
};

} // namespace

namespace {

// Room kept free of a fitted dialog's least size for the frame the desktop
// adds (title bar and borders), before the frame is known.
constexpr int DialogFrameWidth = 16;
constexpr int DialogFrameHeight = 48;
const char* const ScrolledContents = "mervikScrolledContents";

QRect FittingRoom(const QWidget* w)
{
    const QScreen* screen = w->screen();
    if (FittingDesktop.isValid())
        return FittingDesktop;
    return screen ? screen->availableGeometry() : QRect();
}

// Moves an item taken from a dialog's top layout into the contents' layout.
void MoveIntoBox(QLayoutItem* item, QBoxLayout* box, int stretch)
{
    if (QWidget* widget = item->widget()) {
        box->addWidget(widget, stretch, item->alignment());
        delete item;
    } else if (QLayout* layout = item->layout()) {
        box->addLayout(layout, stretch);
    } else {
        box->addItem(item);
    }
}

void MoveIntoGrid(QLayoutItem* item, QGridLayout* grid, int row, int column, int rows, int columns)
{
    if (QWidget* widget = item->widget()) {
        grid->addWidget(widget, row, column, rows, columns, item->alignment());
        delete item;
    } else if (QLayout* layout = item->layout()) {
        grid->addLayout(layout, row, column, rows, columns);
    } else {
        grid->addItem(item, row, column, rows, columns);
    }
}

// Bounds the dialog's least size by its screen's room each time it is shown.
class DialogFitter : public QObject
{
public:
    DialogFitter(QDialog* dialog, QScrollArea* area)
        : QObject(dialog), m_dialog(dialog), m_area(area)
    {
        m_formMinimum = dialog->minimumSize();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            bound();
        return false;
    }

private:
    void bound()
    {
        const QRect desktop = FittingRoom(m_dialog);
        if (!desktop.isValid())
            return;
        const QSize extra = m_dialog->isVisible() && m_dialog->windowHandle()
            ? m_dialog->frameGeometry().size() - m_dialog->geometry().size()
            : QSize();
        const QSize room(desktop.width() - qMax(extra.width(), DialogFrameWidth),
                         desktop.height() - qMax(extra.height(), DialogFrameHeight));
        QWidget* contents = m_area->widget();
        // What the dialog needs besides its contents.
        m_area->setMinimumSize(0, 0);
        m_dialog->setMinimumSize(0, 0);
        m_dialog->layout()->invalidate();
        const QSize rest = m_dialog->minimumSizeHint() - m_area->minimumSizeHint();
        const QSize whole = contents->minimumSizeHint().expandedTo(contents->minimumSize());
        m_area->setMinimumSize(whole.boundedTo(room - rest).expandedTo(QSize(0, 0)));
        m_dialog->setMinimumSize(m_formMinimum.boundedTo(room));
        if (m_dialog->width() > room.width() || m_dialog->height() > room.height())
            m_dialog->resize(m_dialog->size().boundedTo(room).expandedTo(m_dialog->minimumSizeHint()));
        FitFrameToScreen(m_dialog);
    }

    QDialog* m_dialog;
    QScrollArea* m_area;
    QSize m_formMinimum;
};

} // namespace

void FitDialogToScreen(QDialog* dialog)
{
    if (!dialog || !dialog->layout() || dialog->property(ScrolledContents).toBool())
        return;
    auto* contents = new QWidget;
    contents->setObjectName(dialog->objectName() + QStringLiteral("Contents"));
    auto* area = new QScrollArea;
    area->setObjectName(dialog->objectName() + QStringLiteral("ContentsArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    contents->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    if (auto* box = qobject_cast<QBoxLayout*>(dialog->layout())) {
        if (box->count() < 2)
            return;
        auto* inner = new QBoxLayout(box->direction(), contents);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(box->spacing());
        while (box->count() > 1) {
            const int stretch = box->stretch(0);
            MoveIntoBox(box->takeAt(0), inner, stretch);
        }
        box->insertWidget(0, area, 1);
    } else if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        int last = 0;
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            last = qMax(last, row);
        }
        if (last == 0)
            return;
        auto* inner = new QGridLayout(contents);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setHorizontalSpacing(grid->horizontalSpacing());
        inner->setVerticalSpacing(grid->verticalSpacing());
        for (int r = 0; r < last; ++r)
            inner->setRowStretch(r, grid->rowStretch(r));
        for (int c = 0; c < grid->columnCount(); ++c)
            inner->setColumnStretch(c, grid->columnStretch(c));
        for (int i = grid->count() - 1; i >= 0; --i) {
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            if (row + rows - 1 < last)
                MoveIntoGrid(grid->takeAt(i), inner, row, column, rows, columns);
        }
        grid->addWidget(area, 0, 0, last, qMax(1, grid->columnCount()));
        for (int r = 0; r < last; ++r)
            grid->setRowStretch(r, r == 0 ? 1 : 0);
    } else {
        delete area;
        delete contents;
        return;
    }
    area->setWidget(contents);
    dialog->setProperty(ScrolledContents, true);
    dialog->installEventFilter(new DialogFitter(dialog, area));
}

void FitFrameToScreen(QWidget* w)
{
    if (!w)
        return;
    if (!w->property(FitsWhenRestored).toBool()) {
        w->setProperty(FitsWhenRestored, true);
        w->installEventFilter(new RestoredFrameFitter(w));
    }
    LookAtFrameAfterwards(w);
}

namespace {

// The width a column needs for its contents and its header text, as
// QTreeView::resizeColumnToContents gives it.
int ColumnContentsWidth(const QTreeWidget* tree, int column)
{
    const QHeaderView* header = tree->header();
    const int contents = static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(column);
    return qMax(contents, header->isHidden() ? 0 : header->sectionSizeHint(column));
}

void FitFirstColumnToView(QTreeWidget* tree)
{
    QHeaderView* header = tree->header();
    if (header->count() < 2 || header->isSectionHidden(0) || header->isSectionHidden(1))
        return;
    const int room = tree->viewport()->width() - ColumnContentsWidth(tree, 1);
    const int width = qMax(header->minimumSectionSize(), qMin(ColumnContentsWidth(tree, 0), room));
    if (header->sectionSize(0) != width)
        header->resizeSection(0, width);
}

// Whether the view draws the text of a cell cut off: its item (check box,
// text and margins) is wider than the cell.
bool CellTextCut(const QTreeWidget* tree, const QModelIndex& index)
{
    QAbstractItemDelegate* delegate = tree->itemDelegate(index);
    if (!delegate || index.data(Qt::DisplayRole).toString().isEmpty())
        return false;
    // The options the view gives its delegate; only the font and the icon
    // size bear on the width.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = tree->font();
    option.decorationSize = tree->iconSize().isValid()
        ? tree->iconSize()
        : QSize(tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree),
                tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree));
    return delegate->sizeHint(option, index).width() > tree->visualRect(index).width();
}

// Fits the first column of a tree anew whenever its view changes width, and
// shows a text that the view cuts off whole in the tool tip of its cell.
class SecondColumnKeeper : public QObject
{
public:
    explicit SecondColumnKeeper(QTreeWidget* tree)
        : QObject(tree)
        , m_tree(tree)
        , m_viewport(tree->viewport())
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The viewport is compared by the pointer kept: while the tree is
        // destroyed its viewport still gets events, and the tree is no
        // longer a view to ask.
        if (watched != m_viewport)
            return false;
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<const QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width())
                FitFirstColumnToView(m_tree);
        } else if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<const QHelpEvent*>(event);
            const QModelIndex index = m_tree->indexAt(help->pos());
            // A tool tip of the cell's own is shown as the view shows it.
            if (!index.isValid() || index.data(Qt::ToolTipRole).isValid() || !CellTextCut(m_tree, index))
                return false;
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), m_tree->viewport(),
                               m_tree->visualRect(index));
            return true;
        }
        return false;
    }

private:
    QTreeWidget* m_tree;
    QObject* m_viewport;
};

} // namespace

void ResizeColumnToContents(QTreeWidget* tree)
{
    if (!tree)
        return;
    for (int column = 0; column < tree->columnCount(); ++column)
        tree->resizeColumnToContents(column);
    if (tree->property(SecondColumnInView).toBool())
        FitFirstColumnToView(tree);
}

int ColumnsWidth(const QTreeWidget* tree, int columns)
{
    if (!tree)
        return 0;
    const QHeaderView* header = tree->header();
    const int count = columns < 0 ? header->count() : qMin(columns, header->count());
    int width = 0;
    for (int column = 0; column < count; ++column) {
        if (!header->isSectionHidden(column))
            width += ColumnContentsWidth(tree, column);
    }
    return width;
}

int MissingColumnsWidth(const QTreeWidget* tree, int columns)
{
    if (!tree)
        return 0;
    return qMax(0, ColumnsWidth(tree, columns) - tree->viewport()->width());
}

void KeepSecondColumnInView(QTreeWidget* tree)
{
    if (!tree || tree->property(SecondColumnInView).toBool())
        return;
    tree->setProperty(SecondColumnInView, true);
    tree->viewport()->installEventFilter(new SecondColumnKeeper(tree));
    FitFirstColumnToView(tree);
}

void WidenDockForColumns(QMainWindow* window, QDockWidget* dock, QTreeWidget* tree, int columns,
                         QDockWidget* other, const std::function<int()>& otherLeast)
{
    if (!window || !dock || !tree || !window->isVisible() || !dock->isVisible() || dock->isFloating())
        return;
    const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
    if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea)
        return;
    if (other
        && (!other->isVisible() || other->isFloating() || window->dockWidgetArea(other) == area
            || (window->dockWidgetArea(other) != Qt::LeftDockWidgetArea
                && window->dockWidgetArea(other) != Qt::RightDockWidgetArea)))
        other = nullptr;
    // The rows are laid out first (asking for a rectangle does it): the
    // vertical scroll bar's range then says whether the rows need the bar,
    // which may not be shown yet.
    if (tree->topLevelItemCount() > 0)
        tree->visualItemRect(tree->topLevelItem(0));
    int lack = ColumnsWidth(tree, columns) - tree->viewport()->width();
    const QScrollBar* bar = tree->verticalScrollBar();
    if (tree->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisible() && bar->maximum() > 0)
        lack += tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    if (lack <= 0)
        return;
    // The other side gives way only down to its least, and never below the
    // width it has.
    const int least = other && otherLeast ? qMin(otherLeast(), other->width()) : 0;
    ShareDockRoom(window, dock, dock->width() + lack, other, least, other ? other->width() : 0);
}

int DockTitleWidth(const QDockWidget* dock)
{
    if (!dock)
        return 0;
    QStyleOptionDockWidget option;
    option.initFrom(dock);
    // A title bar wider than any title: what the style keeps beside the text
    // (margins, close and float buttons) does not depend on the width.
    option.rect = QRect(0, 0, 1000, option.fontMetrics.height());
    option.title = dock->windowTitle();
    option.closable = dock->features().testFlag(QDockWidget::DockWidgetClosable);
    option.movable = dock->features().testFlag(QDockWidget::DockWidgetMovable);
    option.floatable = dock->features().testFlag(QDockWidget::DockWidgetFloatable);
    const QRect text = dock->style()->subElementRect(QStyle::SE_DockWidgetTitleBarText, &option, dock);
    return option.rect.width() - text.width() + option.fontMetrics.horizontalAdvance(option.title);
}

void ShareDockRoom(QMainWindow* window, QDockWidget* left, int leftWidth, QDockWidget* right, int rightLeast,
                   int rightWidth)
{
    if (!window || !left)
        return;
    const QWidget* central = window->centralWidget();
    const int least = central ? qMax(central->minimumWidth(), central->minimumSizeHint().width()) : 0;
    const int spare = central ? qMax(0, central->width() - least) : 0;
    const int room = left->width() + (right ? right->width() : 0) + spare;
    const int leftShare = qMin(qMax(left->width(), leftWidth), room - (right ? rightLeast : 0));
    if (!right) {
        window->resizeDocks({ left }, { leftShare }, Qt::Horizontal);
        return;
    }
    // Both at once: `left` may have to give way for `right` to keep its least.
    const int rightShare = qMin(rightWidth, room - leftShare);
    window->resizeDocks({ left, right }, { leftShare, rightShare }, Qt::Horizontal);
}

void ShareDockRoomUntilFitted(QWidget* window, const std::function<void()>& share)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || !share)
        return;
    auto* waiting = new QObject(window);
    QObject::connect(handle, &QWindow::widthChanged, waiting,
                     [waiting, share] { QTimer::singleShot(0, waiting, [share] { share(); }); });
    const int fitted = FitFrameLooks[std::size(FitFrameLooks) - 1] + FitFrameSettling;
    QTimer::singleShot(fitted, waiting, [waiting] { waiting->deleteLater(); });
}

QString BreakLongRuns(const QString& text, int run)
{
    static const QChar BREAK(0x200B);
    QString broken;
    broken.reserve(text.size() + text.size() / qMax(1, run));
    int length = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == BREAK) {
            length = 0;
        } else if (length == run) {
            broken += BREAK;
            length = 0;
        }
        broken += c;
        if (!c.isSpace() && c != BREAK)
            ++length;
    }
    return broken;
}
