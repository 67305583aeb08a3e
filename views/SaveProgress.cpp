/*
 * Runs a save on a worker thread while a local event loop keeps the windows painting, and returns
 * the save's result.
 */
#include "SaveProgress.h"

#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

#include "MessageTables.h"

namespace {

// Saves shorter than this show no box.
constexpr int SHOW_AFTER_MS = 400;

} // namespace

int RunWithSaveProgress(QWidget* parent, const QString& path, const std::function<int()>& work)
{
    std::atomic<int> result { 0 };
    QEventLoop loop;
    std::thread worker([&] {
        result = work();
        // Queued, so the quit waits in the loop's thread even when the work ends before exec
        // starts.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    QPointer<QProgressDialog> box;
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &loop, [&] {
        // The range 0 to 0 makes a busy bar, and the null button text leaves out Cancel.
        box = new QProgressDialog(GetErrorData(MessageSaving).message.arg(QDir::toNativeSeparators(path)),
                                  QString(), 0, 0, parent);
        box->setWindowModality(Qt::WindowModal);
        box->setMinimumDuration(0);
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->show();
    });
    show.start(SHOW_AFTER_MS);
    // Input goes nowhere meanwhile: the windows wait for the file.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Joining first ensures that the worker no longer touches the loop or the result.
    worker.join();
    show.stop();
    delete box;
    return result;
}
