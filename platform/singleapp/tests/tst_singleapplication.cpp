#include "CLocalPeer.h"
#include "CSingleApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>

// The test process is itself the first instance (see main below); second
// instances are peers of the same id, started on a thread of their own so
// that the first one can answer while they wait.
static QString TestId()
{
    return QStringLiteral("mervik-singleapp-test-%1").arg(QCoreApplication::applicationPid());
}

// Sends `message` from a second instance on its own thread; the calling
// thread keeps processing events until the send has finished.
static bool SendFromSecondInstance(const QString& id, const QString& message, int timeout, bool* wasClient = nullptr)
{
    std::atomic<bool> delivered(false);
    std::atomic<bool> client(false);
    QThread* thread = QThread::create([&] {
        CLocalPeer second(nullptr, id);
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
        // Something listens on the name but never answers: the send gives
        // up after its time-out and reports failure.
        const QString id = TestId() + QStringLiteral("-silent");
        QLocalServer silent;
        QVERIFY(silent.listen(CLocalPeer::socketName(id)));
        CLocalPeer second(nullptr, id);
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
        const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        QCOMPARE(QFile(name).permissions() & others, QFileDevice::Permissions());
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
