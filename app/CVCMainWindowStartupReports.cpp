// CVCMainWindow: what the user is told once the window is up, before the
// automatic VR-8 connection: the store files passed over at start-up, then
// the keyring.
#include "CVCMainWindow.h"

#include "MessageTables.h"
#include "Paths.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>

namespace {

// The files named in the box's text, one a line; a longer list is given
// whole in its details, so that the box stays within the screen.
constexpr int DAMAGED_FILES_SHOWN = 8;

// A path in the box's text is cut in its middle to two thirds of the
// screen's width: a long one would otherwise be wrapped anywhere, line after
// line, and push the box below the screen.  The details hold it whole.
QString ShownPath(const QWidget* box, const QString& path)
{
    const QScreen* screen = box->screen();
    const int room = (screen ? screen->availableGeometry().width() : 1024) * 2 / 3;
    return box->fontMetrics().elidedText(path, Qt::ElideMiddle, room);
}

} // namespace

bool CVCMainWindow::IsStartupScreenShown()
{
    // The start-up screen stays on top until the window has been exposed: a
    // box shown before it has gone could lie hidden under it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QSplashScreen*>(widget))
            return true;
    }
    return false;
}

void CVCMainWindow::ReportAfterStartUp()
{
    if (IsStartupScreenShown()) {
        QTimer::singleShot(100, this, &CVCMainWindow::ReportAfterStartUp);
        return;
    }
    // One box after the other, each closed before the next: the files passed
    // over come first, since they explain what the window lacks (a damaged
    // Setting.bin also took the stored instrument, so that the connection
    // below fails); the connection, whose failure brings a box and a dialog
    // of its own, starts only once they are closed.
    ReportGroupRenameRecovery();
    ReportDamagedStoreFiles();
    ReportPrinterPasswords();
    if (m_model->GetSetting().StartupConnect)
        QTimer::singleShot(500, this, SLOT(StartupConnection()));
}

void CVCMainWindow::ReportGroupRenameRecovery()
{
    ErrorCode code = 0;
    const QString text = m_model->GroupRenameRecoveryMessage(&code);
    if (code == 0)
        return;
    QMessageBox box(QMessageBox::Icon(GetErrorData(code).icon), QString(), text, QMessageBox::Ok, this);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

void CVCMainWindow::ReportDamagedStoreFiles()
{
    const QList<tDamagedStoreFile> files = m_model->GetDamagedStoreFiles();
    if (files.isEmpty())
        return;
    // Every store file lies in the home folder: the folder is named once and
    // each file on a line of its own below it, so that no path is wrapped;
    // the details hold each whole path and the copy kept of it.
    const QDir home(GetHomeDirectory());
    const QString homePath = QDir::cleanPath(home.absolutePath());
    const tErrorData row = GetErrorData(64);
    QMessageBox box(QMessageBox::Icon(row.icon), QString(), QString(), QMessageBox::Ok, this);
    QStringList lines;
    QStringList details;
    for (const tDamagedStoreFile& file : files) {
        const QString path = QDir::cleanPath(file.Path);
        const QString shown = ShownPath(&box, QDir::toNativeSeparators(
            path.startsWith(homePath + QLatin1Char('/')) ? home.relativeFilePath(path) : path));
        lines << (file.CopyPath.isEmpty() ? tr("%1 (no copy could be kept)").arg(shown) : shown);
        details << (file.CopyPath.isEmpty()
                        ? tr("%1\n    (no copy could be kept)").arg(QDir::toNativeSeparators(file.Path))
                        : tr("%1\n    kept as %2")
                              .arg(QDir::toNativeSeparators(file.Path), QDir::toNativeSeparators(file.CopyPath)));
    }
    QStringList shown = lines.mid(0, DAMAGED_FILES_SHOWN);
    if (lines.size() > DAMAGED_FILES_SHOWN)
        shown << tr("... and %1 more, listed under Show Details.").arg(lines.size() - DAMAGED_FILES_SHOWN);
    const QString list = tr("In %1:").arg(ShownPath(&box, QDir::toNativeSeparators(homePath)))
        + QStringLiteral("\n") + shown.join(QStringLiteral("\n"));
    box.setText(row.message.arg(list));
    box.setDetailedText(details.join(QStringLiteral("\n")));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}
