#include "CLocalPeer.h"
#include "CSingleApplication.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <vector>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The test process is itself the first instance (see main below); second
// instances are peers of the same id, started on a thread of their own so
// that the first one can answer while they wait.
static QString TestId()
{
    return QStringLiteral("mervik-singleapp-test-%1").arg(QCoreApplication::applicationPid());
}

// Sends `message` from a second instance on its own thread; the calling
// thread keeps processing events until the send has finished.
static bool SendFromSecondInstance(const QString& id, const QString& message, int timeout, bool* wasClient = nullptr,
                                   const QString& lockPath = QString())
{
    std::atomic<bool> delivered(false);
    std::atomic<bool> client(false);
    QThread* thread = QThread::create([&] {
        CLocalPeer second(nullptr, id, lockPath);
        client = second.isClient();
        delivered = second.sendMessage(message, timeout);
    });
    thread->start();
    while (!thread->wait(10))
        QCoreApplication::processEvents();
    delete thread;
    if (wasClient != nullptr)
        *wasClient = client;
    return delivered;
}

// Sets or (with a null value) unsets XDG_RUNTIME_DIR until it goes.
class RuntimeFolderAs
{
public:
    explicit RuntimeFolderAs(const QString& folder)
        : m_before(qgetenv("XDG_RUNTIME_DIR"))
    {
        if (folder.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~RuntimeFolderAs() { qputenv("XDG_RUNTIME_DIR", m_before); }

private:
    QByteArray m_before;
};

// Holds the lock of a file, as a program that runs does, until it goes.
class HeldLock
{
public:
    explicit HeldLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Writes the record beside a lock that names the holder's socket.
static bool RecordChannel(const QString& lockPath, const QString& socket)
{
    QSaveFile record(CLocalPeer::channelRecordPath(lockPath));
    return record.open(QIODevice::WriteOnly) && record.write(QFile::encodeName(socket)) > 0 && record.commit();
}

static QByteArray Packet(quint32 declared, int bytes)
{
    QByteArray packet;
    QDataStream out(&packet, QIODevice::WriteOnly);
    out << declared;
    packet.append(QByteArray(bytes, 'x'));
    return packet;
}

// The uid of nobody, whom the tests that run as root take another user to be.
constexpr uid_t Nobody = 65534;

// Waits for a forked child, keeping this process's events going; its exit
// code, or -1.
static int WaitForChild(pid_t child)
{
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (clock.elapsed() > 60000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TestSingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void firstInstanceIsNotRunningElsewhere()
    {
        auto* app = qobject_cast<CSingleApplication*>(qApp);
        QVERIFY(app != nullptr);
        QVERIFY(!app->isRunning());
        QCOMPARE(app->id(), TestId());
        QVERIFY(!app->sendMessage(QStringLiteral("to myself"), 200)); // no one else to send to
    }

    void secondInstanceFindsTheFirst()
    {
        CLocalPeer second(nullptr, TestId());
        QVERIFY(second.isClient());
        CLocalPeer other(nullptr, TestId() + QStringLiteral("-other"));
        QVERIFY(!other.isClient()); // another application id is not the same program
    }

    void messageIsDelivered_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("empty, as a second start sends") << QString();
        QTest::newRow("text") << QStringLiteral("open C:\\Charts\\Ä.xml");
    }

    void messageIsDelivered()
    {
        QFETCH(QString, message);
        auto* app = qobject_cast<CSingleApplication*>(qApp);
        QSignalSpy received(app, &CSingleApplication::messageReceived);
        bool client = false;
        QVERIFY(SendFromSecondInstance(TestId(), message, 5000, &client));
        QVERIFY(client);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), message);
    }

    void messageRaisesTheActivationWindow()
    {
        auto* app = qobject_cast<CSingleApplication*>(qApp);
        QWidget window;
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        app->setActivationWindow(&window);
        QCOMPARE(app->activationWindow(), &window);

        QVERIFY(SendFromSecondInstance(TestId(), QString(), 5000));
        QTRY_VERIFY(!(window.windowState() & Qt::WindowMinimized));

        // Without activation on message the window stays as it is.
        window.setWindowState(Qt::WindowMinimized);
        app->setActivationWindow(&window, false);
        QSignalSpy received(app, &CSingleApplication::messageReceived);
        QVERIFY(SendFromSecondInstance(TestId(), QString(), 5000));
        QTRY_COMPARE(received.count(), 1);
        QVERIFY(window.windowState() & Qt::WindowMinimized);
        app->setActivationWindow(&window, true);
    }

    void destroyedActivationWindowIsForgotten()
    {
        auto* app = qobject_cast<CSingleApplication*>(qApp);
        {
            QWidget window;
            app->setActivationWindow(&window);
        }
        QCOMPARE(app->activationWindow(), static_cast<QWidget*>(nullptr));
        QSignalSpy received(app, &CSingleApplication::messageReceived);
        QVERIFY(SendFromSecondInstance(TestId(), QString(), 5000));
        QTRY_COMPARE(received.count(), 1);
    }

    void silentFirstInstanceTimesOut()
    {
        // The lock is held and something listens on the recorded name but
        // never answers: the send gives up after its time-out and reports
        // failure.
        const QString id = TestId() + QStringLiteral("-silent");
        QTemporaryDir store;
        const QString lock = store.filePath(QStringLiteral("instance.lock"));
        HeldLock holder(lock);
        QVERIFY(holder.held());
        QLocalServer silent;
        silent.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(silent.listen(CLocalPeer::socketName(id)));
        QVERIFY(RecordChannel(lock, silent.fullServerName()));
        CLocalPeer second(nullptr, id, lock);
        QVERIFY(second.isClient());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!second.sendMessage(QString(), 300));
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(clock.elapsed() < 4000);
    }

    void leftoverSocketOfAnEndedInstanceIsReplaced()
    {
        const QString id = TestId() + QStringLiteral("-stale");
        QFile leftover(CLocalPeer::socketName(id));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        CLocalPeer first(nullptr, id);
        QVERIFY(!first.isClient());
        QSignalSpy received(&first, &CLocalPeer::messageReceived);
        QVERIFY(SendFromSecondInstance(id, QStringLiteral("hello"), 5000));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("hello"));
    }

    void socketIsPrivateToTheUser()
    {
        const QString name = CLocalPeer::socketName(TestId());
        QVERIFY(name.startsWith(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QLatin1Char('/')));
        QVERIFY(QFileInfo::exists(name));
        const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        QCOMPARE(QFile(name).permissions() & others, QFileDevice::Permissions());
    }

    void oneProgramPerLockWhateverTheRuntimeFolder_data()
    {
        // Null: unset; "other": a private folder of its own.
        QTest::addColumn<QString>("firstRuntime");
        QTest::addColumn<QString>("secondRuntime");
        QTest::newRow("the same runtime folder") << "same" << "same";
        QTest::newRow("another runtime folder for the second") << "same" << "other";
        QTest::newRow("no runtime folder for the second") << "same" << QString();
        QTest::newRow("no runtime folder for the first") << QString() << "same";
    }

    void oneProgramPerLockWhateverTheRuntimeFolder()
    {
        // Two programs on one store number new charts alike: whatever their
        // sessions, the second finds the first through the store's lock and
        // hands over to it.
        QFETCH(QString, firstRuntime);
        QFETCH(QString, secondRuntime);
        QTemporaryDir store;
        QTemporaryDir other;
        QVERIFY(QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner));
        const QString same = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
        const auto folder = [&](const QString& row) {
            return row.isNull() ? QString() : row == QLatin1String("other") ? other.path() : same;
        };
        const QString lock = store.filePath(QStringLiteral("QELVARIN/Mervik/instance.lock"));
        const QString id = TestId() + QStringLiteral("-store");
        std::unique_ptr<CLocalPeer> first;
        {
            RuntimeFolderAs runtime(folder(firstRuntime));
            first.reset(new CLocalPeer(nullptr, id, lock));
        }
        QVERIFY(first->holdsLock());
        QVERIFY(!first->isClient());
        QVERIFY(CLocalPeer::isPrivateFolder(QFileInfo(first->listeningName()).path()));
        QSignalSpy received(first.get(), &CLocalPeer::messageReceived);
        bool client = false;
        bool delivered = false;
        {
            RuntimeFolderAs runtime(folder(secondRuntime));
            delivered = SendFromSecondInstance(id, QStringLiteral("wake"), 5000, &client, lock);
        }
        QVERIFY(client);
        QVERIFY(delivered);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("wake"));

        // Once the first has ended, its lock is free for the next start.
        first.reset();
        CLocalPeer next(nullptr, id, lock);
        QVERIFY(next.holdsLock());
    }

    void lockLeftByAnEndedProgramIsTakenOver()
    {
        // A program that was killed leaves its lock file and its record:
        // the lock itself ended with it.
        QTemporaryDir store;
        const QString lock = store.filePath(QStringLiteral("instance.lock"));
        {
            QFile leftover(lock);
            QVERIFY(leftover.open(QIODevice::WriteOnly));
        }
        QVERIFY(RecordChannel(lock, store.filePath(QStringLiteral("gone"))));
        CLocalPeer first(nullptr, TestId() + QStringLiteral("-leftover"), lock);
        QVERIFY(first.holdsLock());
        QVERIFY(!first.isClient());
        QVERIFY(first.lockError().isEmpty());
        QSignalSpy received(&first, &CLocalPeer::messageReceived);
        QVERIFY(SendFromSecondInstance(first.applicationId(), QStringLiteral("hello"), 5000, nullptr, lock));
        QTRY_COMPARE(received.count(), 1);
    }

    void lockThatCannotBeTakenSaysWhy()
    {
        // The store's folder cannot be made where a file lies: the start can
        // neither run on it nor hand over, and says which file it could not lock.
        QTemporaryDir root;
        const QString file = root.filePath(QStringLiteral("a file"));
        {
            QFile plain(file);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        CLocalPeer peer(nullptr, TestId() + QStringLiteral("-unusable"), file + QStringLiteral("/store/instance.lock"));
        QVERIFY(!peer.holdsLock());
        QVERIFY(!peer.isClient());
        QVERIFY(peer.lockError().contains(file));
        QVERIFY(!peer.sendMessage(QString(), 200));
    }

    void socketNeverInAFolderOthersMayEnter_data()
    {
        QTest::addColumn<int>("mode"); // the runtime folder's; 0: unset
        QTest::addColumn<bool>("ofNobody");
        QTest::newRow("no runtime folder") << 0 << false;
        QTest::newRow("a runtime folder open to others") << 0777 << false;
        QTest::newRow("a runtime folder others may read") << 0755 << false;
        QTest::newRow("a runtime folder of another user") << 0700 << true;
    }

    void socketNeverInAFolderOthersMayEnter()
    {
        QFETCH(int, mode);
        QFETCH(bool, ofNobody);
        if (ofNobody && ::getuid() != 0)
            QSKIP("Giving a folder to another user needs root.");
        QTemporaryDir root;
        const QString runtime = root.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        const QByteArray native = QFile::encodeName(runtime);
        QCOMPARE(::chmod(native.constData(), mode_t(mode == 0 ? 0700 : mode)), 0);
        if (ofNobody)
            QCOMPARE(::chown(native.constData(), Nobody, Nobody), 0);
        RuntimeFolderAs setting(mode == 0 ? QString() : runtime);
        QTemporaryDir store;
        CLocalPeer first(nullptr, TestId() + QStringLiteral("-private"), store.filePath(QStringLiteral("lock")));
        QVERIFY(first.holdsLock());
        const QString folder = QFileInfo(first.listeningName()).path();
        QVERIFY2(!folder.isEmpty(), "a program that holds the lock listens in a folder of the user's own");
        QVERIFY(folder != QDir::cleanPath(runtime));
        QVERIFY(QDir::cleanPath(folder) != QDir::cleanPath(QDir::tempPath()));
        QVERIFY(CLocalPeer::isPrivateFolder(folder));
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_uid, ::getuid());
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    void recordedSocketThatIsNotPrivateIsNeverUsed_data()
    {
        QTest::addColumn<bool>("openFolder");
        QTest::addColumn<bool>("socketOfNobody");
        QTest::newRow("socket in a folder open to others") << true << false;
        QTest::newRow("socket of another user") << false << true;
    }

    void recordedSocketThatIsNotPrivateIsNeverUsed()
    {
        // The record beside a held lock names a listener that answers as
        // ours would; it is not in a folder private to the user, or not the
        // user's: the second start sends nothing to it.
        QFETCH(bool, openFolder);
        QFETCH(bool, socketOfNobody);
        if (socketOfNobody && ::getuid() != 0)
            QSKIP("Giving a socket to another user needs root.");
        QTemporaryDir store;
        QTemporaryDir place;
        const QByteArray native = QFile::encodeName(place.path());
        QCOMPARE(::chmod(native.constData(), openFolder ? 0777 : 0700), 0);
        const QString lock = store.filePath(QStringLiteral("instance.lock"));
        HeldLock holder(lock);
        QVERIFY(holder.held());
        QLocalServer listener;
        listener.setSocketOptions(QLocalServer::WorldAccessOption);
        QVERIFY(listener.listen(place.filePath(QStringLiteral("listener"))));
        if (socketOfNobody)
            QCOMPARE(::chown(QFile::encodeName(listener.fullServerName()).constData(), Nobody, Nobody), 0);
        QVERIFY(RecordChannel(lock, listener.fullServerName()));
        QSignalSpy connections(&listener, &QLocalServer::newConnection);
        CLocalPeer second(nullptr, TestId() + QStringLiteral("-hostile"), lock);
        QVERIFY(second.isClient());
        QVERIFY(!second.sendMessage(QStringLiteral("obey"), 2000));
        QCoreApplication::processEvents();
        QCOMPARE(connections.count(), 0);
        QVERIFY(!listener.hasPendingConnections());
    }

    void listenerOfAnotherUserIsNeverObeyed()
    {
        // A process of another user listens on a socket that lies, as ours
        // would, in a private folder of the user's, and answers every
        // message: its credentials give it away.
        if (::getuid() != 0)
            QSKIP("Running a listener as another user needs root.");
        QTemporaryDir store;
        QTemporaryDir place;
        const QByteArray folder = QFile::encodeName(place.path());
        QCOMPARE(::chown(folder.constData(), Nobody, Nobody), 0);
        const QByteArray path = QFile::encodeName(place.filePath(QStringLiteral("listener")));
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Another user's listener that acknowledges whatever comes.
            ::close(ready[0]);
            if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(2);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
                || ::listen(server, 4) != 0)
                ::_exit(3);
            (void)!::write(ready[1], "r", 1);
            for (;;) {
                const int connection = ::accept(server, nullptr, nullptr);
                if (connection < 0)
                    ::_exit(4);
                char buffer[64];
                (void)!::read(connection, buffer, sizeof(buffer));
                (void)!::write(connection, "ack", 3);
                ::close(connection);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const bool listening = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        const auto end = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        QVERIFY(listening);
        // Folder and socket given to the user: only the credentials differ.
        QCOMPARE(::chown(folder.constData(), ::getuid(), ::getgid()), 0);
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
        QCOMPARE(::chown(path.constData(), ::getuid(), ::getgid()), 0);
        const QString lock = store.filePath(QStringLiteral("instance.lock"));
        HeldLock holder(lock);
        QVERIFY(holder.held());
        QVERIFY(RecordChannel(lock, QFile::decodeName(path)));
        CLocalPeer second(nullptr, TestId() + QStringLiteral("-nobody"), lock);
        QVERIFY(second.isClient());
        QVERIFY(!second.sendMessage(QString(), 3000));
    }

    void peerOfAnotherUserIsNotHeard()
    {
        // Another user's process reaches the running program's socket (its
        // folder and socket opened for the test): it is cut off unheard.
        if (::getuid() != 0)
            QSKIP("Connecting as another user needs root.");
        // A runtime folder that another user may reach once it is opened.
        QTemporaryDir root;
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0711), 0);
        const QString runtime = root.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        std::unique_ptr<CLocalPeer> first;
        {
            RuntimeFolderAs setting(runtime);
            first.reset(new CLocalPeer(nullptr, TestId() + QStringLiteral("-heard"),
                                       root.filePath(QStringLiteral("instance.lock"))));
        }
        const QString name = first->listeningName();
        QVERIFY(name.startsWith(runtime + QLatin1Char('/')));
        const QByteArray folder = QFile::encodeName(runtime);
        const QByteArray path = QFile::encodeName(name);
        QCOMPARE(::chmod(folder.constData(), 0711), 0);
        QCOMPARE(::chmod(path.constData(), 0777), 0);
        QSignalSpy received(first.get(), &CLocalPeer::messageReceived);
        const QByteArray packet = Packet(4, 0) + QByteArrayLiteral("obey");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // 0: connected, sent and answered "ack"; 1: cut off.
            if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(2);
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
                ::_exit(3);
            if (::write(socket, packet.constData(), size_t(packet.size())) != packet.size())
                ::_exit(1);
            pollfd wait { socket, POLLIN, 0 };
            char answer[3] = {};
            if (::poll(&wait, 1, 30000) != 1 || ::read(socket, answer, 3) != 3)
                ::_exit(1);
            ::_exit(std::memcmp(answer, "ack", 3) == 0 ? 0 : 1);
        }
        QCOMPARE(WaitForChild(child), 1);
        QCoreApplication::processEvents();
        QCOMPARE(received.count(), 0);
    }

    void channelBoundsWhatItBuffers()
    {
        // Many connections that each send nearly a whole message and then
        // wait: only a bounded number is served at once, the others are cut
        // off; a message larger than one may be is cut off as it starts.
        auto* app = qobject_cast<CSingleApplication*>(qApp);
        const QString name = CLocalPeer::socketName(TestId());
        QLocalSocket tooLarge;
        tooLarge.connectToServer(name);
        QVERIFY(tooLarge.waitForConnected(5000));
        tooLarge.write(Packet(CLocalPeer::MessageMaxBytes + 1, 16));
        QTRY_COMPARE_WITH_TIMEOUT(tooLarge.state(), QLocalSocket::UnconnectedState, 30000);

        const int many = 2 * CLocalPeer::ConnectionsMax + 8;
        std::vector<std::unique_ptr<QLocalSocket>> flood;
        for (int i = 0; i < many; ++i) {
            flood.emplace_back(new QLocalSocket);
            flood.back()->connectToServer(name);
            QVERIFY(flood.back()->waitForConnected(5000));
            flood.back()->write(Packet(CLocalPeer::MessageMaxBytes, int(CLocalPeer::MessageMaxBytes) - 1));
            QCoreApplication::processEvents();
        }
        const auto connected = [&flood] {
            int count = 0;
            for (const auto& socket : flood)
                count += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
            return count;
        };
        QTRY_VERIFY_WITH_TIMEOUT(connected() <= CLocalPeer::ConnectionsMax, 30000);
        // Those served are heard when they finish their messages.
        const int served = connected();
        QVERIFY(served > 0);
        QSignalSpy received(app, &CSingleApplication::messageReceived);
        for (const auto& socket : flood) {
            if (socket->state() == QLocalSocket::ConnectedState)
                socket->write("x");
        }
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), served, 30000);
        QCOMPARE(received.at(0).at(0).toString().size(), int(CLocalPeer::MessageMaxBytes));

        // Once they are gone, a second start is heard again.
        flood.clear();
        received.clear();
        QVERIFY(SendFromSecondInstance(TestId(), QStringLiteral("after the flood"), 10000));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("after the flood"));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CSingleApplication app(QStringLiteral("mervik-singleapp-test-%1").arg(QCoreApplication::applicationPid()),
                           argc, argv);
    TestSingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"
