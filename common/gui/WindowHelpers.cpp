#include "WindowHelpers.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionDockWidget>
#include <QTreeWidget>
#include <QWidget>

namespace {

const QString LocalizedFamily = QString::fromUtf8("ヒラギノ角ゴ ProN");
const QString EnglishFamily = QStringLiteral("Hiragino Kaku Gothic ProN");
const QString FallbackFamily = QStringLiteral("Noto Sans CJK JP");
constexpr int BasicFontPointSize = 12;
// The version labels are laid out for Arial; Linux has its metric-compatible
// twin (fonts-liberation2).
const QString LabelFamily = QStringLiteral("Arial");
const QString LabelSubstitute = QStringLiteral("Liberation Sans");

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
    const QRect desktop = screen->availableGeometry();
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    const int extraWidth = frame.width() - inner.width();
    const int extraHeight = frame.height() - inner.height();
    const bool fits = inner.width() <= desktop.width() && inner.height() <= desktop.height();
    const bool framedOff = frame.width() > desktop.width() || frame.height() > desktop.height();
    if (!fits || !framedOff || (extraWidth <= 0 && extraHeight <= 0))
        return false;
    const QSize size(qMin(inner.width(), desktop.width() - extraWidth),
                     qMin(inner.height(), desktop.height() - extraHeight));
    if (size.width() < w->minimumWidth() || size.height() < w->minimumHeight())
        return false;
    w->resize(size);
    w->move(qMax(desktop.x(), qMin(frame.x(), desktop.right() + 1 - size.width() - extraWidth)),
            qMax(desktop.y(), qMin(frame.y(), desktop.bottom() + 1 - size.height() - extraHeight)));
    return true;
}

void FitFrameToScreen(QWidget* w)
{
    // The frame is known only after the desktop has decorated the window: look
    // a few times during the first second.
    QPointer<QWidget> window(w);
    for (int delay : { 50, 250, 1000 })
        QTimer::singleShot(delay, w, [window] { FitFrameToScreenNow(window); });
}

void ResizeColumnToContents(QTreeWidget* tree)
{
    if (!tree)
        return;
    for (int column = 0; column < tree->columnCount(); ++column)
        tree->resizeColumnToContents(column);
}

int MissingColumnsWidth(const QTreeWidget* tree, int columns)
{
    if (!tree)
        return 0;
    const QHeaderView* header = tree->header();
    const int count = columns < 0 ? header->count() : qMin(columns, header->count());
    int width = 0;
    for (int column = 0; column < count; ++column) {
        if (!header->isSectionHidden(column))
            width += header->sectionSize(column);
    }
    return qMax(0, width - tree->viewport()->width());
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
    const int spare = central ? qMax(0, central->width() - central->minimumSizeHint().width()) : 0;
    const int room = left->width() + (right ? right->width() : 0) + spare;
    const int leftShare = qMin(qMax(left->width(), leftWidth), room - (right ? rightLeast : 0));
    if (!right) {
        window->resizeDocks({ left }, { leftShare }, Qt::Horizontal);
        return;
    }
    const int rightShare = qMin(rightWidth, room - leftShare);
    if (leftShare > left->width())
        window->resizeDocks({ left, right }, { leftShare, rightShare }, Qt::Horizontal);
    else
        window->resizeDocks({ right }, { rightShare }, Qt::Horizontal);
}
