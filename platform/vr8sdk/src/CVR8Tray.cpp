#include "CVR8Tray.h"

#include "CVR8Instrument.h"
#include "CVR8Page.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
const int kPollMs = 200;
const char* const kFed = "fed";
const char* const kRejected = "rejected";
} // namespace

QString CVR8Tray::Folder()
{
    const QString configured = qEnvironmentVariable("MERVIK_VR8_TRAY");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/VR-8 tray");
}

CVR8Tray::CVR8Tray(const QString& folder)
    : m_dir(folder)
{
}

CVR8Tray* CVR8Tray::Start()
{
    const QString folder = Folder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return nullptr;
    auto* tray = new CVR8Tray(folder);
    tray->m_thread = new QThread;
    tray->m_thread->setObjectName(QStringLiteral("VR-8 tray"));
    tray->moveToThread(tray->m_thread);
    QObject::connect(tray->m_thread, &QThread::started, tray, [tray] {
        tray->m_timer = new QTimer(tray);
        tray->m_timer->setInterval(kPollMs);
        QObject::connect(tray->m_timer, &QTimer::timeout, tray, &CVR8Tray::Poll);
        tray->m_timer->start();
        tray->Poll();
    });
    tray->m_thread->start();
    return tray;
}

void CVR8Tray::Stop(CVR8Tray* tray)
{
    if (!tray)
        return;
    QThread* thread = tray->m_thread;
    // The tray is deleted on its own thread, which then ends.
    QMetaObject::invokeMethod(tray, [tray, thread] {
        delete tray;
        thread->quit();
    }, Qt::QueuedConnection);
    thread->wait();
    delete thread;
}

void CVR8Tray::Poll()
{
    if (!m_dir.exists())
        QDir().mkpath(m_dir.path());
    // Every file is a sheet laid into the feeder; what cannot be read as a page is rejected when taken.
    // A page is laid in only when the instrument is ready to feed it at once: one that would wait behind
    // a sheet under way stays in the tray, so that a stop, which gives the feeder's sheets back, never
    // loses it.
    // Pages go in strictly in name order: a later page is never taken before
    // an earlier one that is still arriving (a folder listed while pages are
    // being moved in need not show them in the order they came).
    const QFileInfoList files = m_dir.entryInfoList(QDir::Files, QDir::Name);
    unsigned lying = 0;
    for (const QFileInfo& file : files)
        lying += file.fileName().startsWith(QLatin1Char('.')) ? 0 : 1; // hidden: still being copied in
    m_lying = lying;
    QMap<QString, Seen> now;
    bool waiting = false;
    for (const QFileInfo& file : files) {
        if (file.fileName().startsWith(QLatin1Char('.')))
            continue; // a page still being copied under a hidden name
        const Seen seen{file.size(), file.lastModified()};
        auto before = m_seen.constFind(file.fileName());
        // A page is taken once two looks in a row find it unchanged.
        const bool whole = before != m_seen.constEnd() && before->Size == seen.Size && before->Modified == seen.Modified;
        if (!waiting && whole && CVR8Instrument::Instance().ReadyForSheet()) {
            m_lying = lying - 1; // the pages behind it, before the instrument hears of it
            Take(file.fileName());
        } else {
            now.insert(file.fileName(), seen);
        }
        waiting = true;
    }
    m_seen = now;
}

QString CVR8Tray::MoveTo(const QString& name, const QString& subfolder)
{
    QDir target(m_dir.filePath(subfolder));
    if (!target.exists() && !QDir().mkpath(target.path()))
        return QString();
    const QFileInfo info(name);
    QString destination = target.filePath(name);
    for (int n = 2; QFileInfo::exists(destination); ++n)
        destination = target.filePath(QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    if (!QFile::rename(m_dir.filePath(name), destination))
        return QString();
    return destination;
}

void CVR8Tray::Take(const QString& name)
{
    // The sheet leaves the tray first, so that it is fed once even when reading it fails.
    const QString path = MoveTo(name, QLatin1String(kFed));
    if (path.isEmpty())
        return; // taken away meanwhile, or the folder is read-only: looked at again next time
    auto page = std::make_shared<CVR8Page>();
    QString reason;
    if (!page->Load(path, &reason)) {
        const QDir rejected(m_dir.filePath(QLatin1String(kRejected)));
        QDir().mkpath(rejected.path());
        QFile::remove(rejected.filePath(QFileInfo(path).fileName()));
        QFile::rename(path, rejected.filePath(QFileInfo(path).fileName()));
        qWarning("VR-8 tray: %s was not fed: %s", qPrintable(name), qPrintable(reason));
        return;
    }
    VR8Sim_Sheet sheet;
    sheet.Page = page;
    sheet.BarcodeResult = page->BarcodeRead() ? VR8_BARCODE_READ : VR8_BARCODE_NONE;
    sheet.Payload = page->Payload();
    CVR8Instrument::Instance().FeedSheet(sheet);
}
