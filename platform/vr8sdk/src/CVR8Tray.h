#ifndef CVR8TRAY_H
#define CVR8TRAY_H

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QObject>
#include <QString>

#include <atomic>

class QThread;
class QTimer;

// The sheet tray of the simulated VR-8: a folder that is watched while the instrument is connected.
// Every page file dropped into it is fed as one sheet, in name order, once it has stopped changing; the
// file then moves to the folder's "fed" subfolder, or to "rejected" when it is not a page image.
class CVR8Tray : public QObject
{
    Q_OBJECT

public:
    // The tray folder: MERVIK_VR8_TRAY, or "VR-8 tray" in the application-data location.
    static QString Folder();

    // Creates the folder and starts watching it on a thread of its own.  Returns null when the folder
    // cannot be created.
    static CVR8Tray* Start();
    // Stops watching and deletes the tray; call it without holding the instrument's lock.
    static void Stop(CVR8Tray* tray);

    // The pages lying in the tray to be fed next (not those still being copied in under a hidden name),
    // as the last look at the folder found them.  Any thread.
    unsigned PagesLying() const { return m_lying.load(); }

private:
    explicit CVR8Tray(const QString& folder);
    void Poll();
    void Take(const QString& name);
    QString MoveTo(const QString& name, const QString& subfolder);

    QDir m_dir;
    QThread* m_thread = nullptr;
    QTimer* m_timer = nullptr;
    struct Seen {
        qint64 Size;
        QDateTime Modified;
    };
    QMap<QString, Seen> m_seen;
    std::atomic<unsigned> m_lying{0};
};

#endif
