/*
 * Checks how CModel passes failures, matching messages and VR-8 status changes on to the main
 * window and the density window, and how CheckError waits for a window's acknowledgement. Every
 * test gets a fresh model wired to a FakeRun, which answers the model's questions about the
 * measurement, while FakeWindow objects record message codes and answer through
 * ErrorMessagePushOK. A test sets the statuses and the run's state first, then calls the model and
 * compares what the windows and the run recorded. Time bounds tell a wait ended by its answer from
 * one that ran on to its limit.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

#include "CModel.h"
#include "CVR8RunControl.h"
#include "MessageTables.h"

// A VR-8 run whose state the test sets: running or not, whether the stop is
// accepted, and the answers to "does the automatic feed go on".
class FakeRun : public CVR8RunControl
{
public:
    bool GetStopMeasurement() const override { return stopped; }
    // Marks the run as stopped even when stopResult is a failure, so a refused stop differs from
    // an accepted one only in the code the model gets back.
    FuncRetCode StopMeasurement(bool nextFeed) override
    {
        ++stopCalls;
        lastNextFeed = nextFeed;
        stopped = true;
        return stopResult;
    }
    // Hands out the scripted answers from the front, one per question. Once the list is empty the
    // answer is no, so a test that scripts nothing has no automatic feed.
    bool IsAutoFeedMeasureContinue() override
    {
        ++autoFeedQuestions;
        return autoFeedAnswers.isEmpty() ? false : autoFeedAnswers.takeFirst();
    }

    // True means that no measurement is running; a test that wants one running sets this to false
    // after init().
    bool stopped = true;
    // 0 accepts the stop. refusedStopShowsAtOnce() sets 20042 to have it refused.
    FuncRetCode stopResult = 0;
    int stopCalls = 0;
    // Starts as true, so the check for false in routing() proves that the model passed false
    // itself.
    bool lastNextFeed = true;
    QList<bool> autoFeedAnswers;
    int autoFeedQuestions = 0;
};

// The windows' side of the hand-shake: records each message and acknowledges
// it at once, after a delay, or never.
class FakeWindow : public QObject
{
    Q_OBJECT

public:
    enum Answer { AtOnce, Later, Never };

    FakeWindow(CModel* model, Answer answer = AtOnce, int laterMs = 300)
        : m_model(model), m_answer(answer), m_laterMs(laterMs)
    {
    }

    // Read and written without a lock, because the slot runs on the thread the window lives in: a
    // message raised on a worker thread arrives through a queued call.
    QList<int> shown;
    QList<Qt::HANDLE> shownOnThread;
    // 0 until the first acknowledgement, then wall clock milliseconds, which can be compared with
    // a time taken on another thread.
    std::atomic<qint64> acknowledgedAt { 0 };

public slots:
    void ErrorMessage(int code)
    {
        shown << code;
        shownOnThread << QThread::currentThreadId();
        if (m_answer == AtOnce) {
            acknowledge();
        } else if (m_answer == Later) {
            // The timer fires only while this object's thread processes events. For a message
            // raised on the GUI thread that means the model's own wait has to run them.
            QTimer::singleShot(m_laterMs, this, &FakeWindow::acknowledge);
        }
    }

    void acknowledge()
    {
        // The time is stored before the model is told, so that a time taken by a released waiter
        // does not come out earlier than this one.
        acknowledgedAt = QDateTime::currentMSecsSinceEpoch();
        m_model->ErrorMessagePushOK();
    }

private:
    CModel* m_model;
    Answer m_answer;
    int m_laterMs;
};

class TestCheckError : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void parkingWhileTheMeasurementStops();
    void refusedStopShowsAtOnce();
    void argumentsTravelWithTheirMessage();
    void staleParkingDoesNotSilenceLaterFailures();
    void noWindowListeningReturnsAtOnce();
    void unansweredWaitIsBounded();
    void acknowledgementWithoutWaiterEndsTheNextWait();
    void guiThreadWithQueuedSlotDoesNotDeadlock();
    void messageInsideAnOpenBoxEndsWithItsOwnAnswer();
    void workerThreadReturnsOnlyAfterAcknowledgement();
    void workerThreadReturnsWhenTheWindowGoes();
    void measureReady_data();
    void measureReady();
    void matchingMessageRouting_data();
    void matchingMessageRouting();
    void vr8StatusRouting_data();
    void vr8StatusRouting();

private:
    void connectWindow(FakeWindow* window, Qt::ConnectionType type = Qt::AutoConnection);

    std::unique_ptr<CModel> m_model;
    // The model is given this object's address, so the object has to stay in place for as long as
    // the model lives.
    FakeRun m_run;
    QStringList m_arguments;
};

void TestCheckError::initTestCase()
{
    SetTranslateError();
}

void TestCheckError::init()
{
    // Assigning a new FakeRun clears the counters and scripted answers of the previous test
    // without moving the object the model will point to.
    m_run = FakeRun();
    m_model.reset(new CModel(nullptr, &m_arguments));
    m_model->SetVR8RunControl(&m_run);
}

void TestCheckError::cleanup()
{
    // The model goes first, while m_run and m_arguments still exist. Left to the class's
    // destructor it would outlive both, as members are destroyed in reverse order of declaration.
    m_model.reset();
}

// Connects both message signals to one window, for tests that do not care which of the two a
// message takes. routing() does care and connects a window to each.
void TestCheckError::connectWindow(FakeWindow* window, Qt::ConnectionType type)
{
    connect(m_model.get(), &CModel::ErrorMessage, window, &FakeWindow::ErrorMessage, type);
    connect(m_model.get(), &CModel::ErrorMessageDensity, window, &FakeWindow::ErrorMessage, type);
}

// Each row combines an application status, the state of the run, a VR-8 status and scripted feed
// answers with the code given to CheckError, and names the window that must show it. -1 in both
// window columns means that the message must stay unseen.
void TestCheckError::routing_data()
{
    QTest::addColumn<int>("appStatus");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("noStop");
    QTest::addColumn<int>("vr8Status");
    QTest::addColumn<QList<bool>>("autoFeed");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("toMain");     // message expected in the main window, -1 none
    QTest::addColumn<int>("toDensity");  // message expected in the density window, -1 none
    QTest::addColumn<bool>("stopped");   // the measurement was stopped

    const QList<bool> none;
    // Two answers, because the code 21 depends on both: with yes and yes it is shown, with yes and
    // then no it is not. A first no shows even the plain code 24.
    const QList<bool> feedGoesOn { true, true };
    QTest::newRow("success reports nothing") << 0 << false << false << 0 << none << 0 << 5 << -1 << -1 << false;
    QTest::newRow("main window") << 0 << false << false << 0 << none << 80002 << 3 << 3 << -1 << false;
    QTest::newRow("chart designer") << 2 << false << false << 0 << none << 1 << 58 << 58 << -1 << false;
    QTest::newRow("settings dialog") << 3 << false << false << 0 << none << 1 << 2 << 2 << -1 << false;
    QTest::newRow("point editing") << 6 << false << false << 0 << none << 1 << 2 << 2 << -1 << false;
    QTest::newRow("density save dialog goes to the density window") << 12 << false << false << 0 << none << 1 << 17 << -1 << 17 << false;
    QTest::newRow("about") << 14 << false << false << 0 << none << 1 << 2 << 2 << -1 << false;
    QTest::newRow("diagnosis") << 15 << false << false << 0 << none << 1 << 39 << 39 << -1 << false;
    QTest::newRow("tolerance setting") << 18 << false << false << 0 << none << 1 << 37 << 37 << -1 << false;
    QTest::newRow("density with chart") << 7 << false << false << 0 << none << 1 << 16 << -1 << 16 << false;
    QTest::newRow("density without chart") << 8 << false << false << 0 << none << 1 << 16 << -1 << 16 << false;
    QTest::newRow("density connection dialog") << 13 << false << false << 0 << none << 1 << 4 << -1 << 4 << false;
    QTest::newRow("status 1 routes nowhere") << 1 << false << false << 0 << none << 1 << 3 << -1 << -1 << false;
    QTest::newRow("status 9 routes nowhere") << 9 << false << false << 0 << none << 1 << 3 << -1 << -1 << false;
    QTest::newRow("status 10 routes nowhere") << 10 << false << false << 0 << none << 1 << 3 << -1 << -1 << false;
    QTest::newRow("status 11 routes nowhere") << 11 << false << false << 0 << none << 1 << 3 << -1 << -1 << false;
    QTest::newRow("status above 18") << 19 << false << false << 0 << none << 1 << 3 << -1 << -1 << false;
    // The stop is accepted, so the message is held back until the end of the run is reported, and
    // neither window has it when CheckError returns.
    QTest::newRow("running measurement is stopped first") << 0 << true << false << 7 << none << 20031 << 23 << -1 << -1 << true;
    // With noStop set the run is left going and the message is shown at once, although a
    // measurement is under way.
    QTest::newRow("manual clipping does not stop") << 0 << true << true << 7 << none << 10029 << 29 << 29 << -1 << false;
    QTest::newRow("auto feed hides a plain failure") << 0 << false << false << 7 << feedGoesOn << 1 << 24 << -1 << -1 << false;
    QTest::newRow("auto feed shows a cover message") << 0 << false << false << 7 << feedGoesOn << 1 << 21 << 21 << -1 << false;
    QTest::newRow("auto feed, second answer no") << 0 << false << false << 7 << QList<bool>{ true, false } << 1 << 21 << -1 << -1 << false;
    QTest::newRow("auto feed stopped") << 0 << false << false << 7 << QList<bool>{ false } << 1 << 24 << 24 << -1 << false;
    // The feed answers are the same as in the rows that hide code 24 at VR-8 status 7, but at
    // status 2, and at 3 in the next row, they do not hide it.
    QTest::newRow("waiting for a sheet ignores the feed") << 0 << false << false << 2 << feedGoesOn << 1 << 24 << 24 << -1 << false;
    QTest::newRow("feeding ignores the feed") << 0 << false << false << 3 << feedGoesOn << 1 << 24 << 24 << -1 << false;
    QTest::newRow("auto feed in the density window") << 7 << false << false << 9 << feedGoesOn << 1 << 22 << -1 << 22 << false;
}

void TestCheckError::routing()
{
    QFETCH(int, appStatus);
    QFETCH(bool, running);
    QFETCH(bool, noStop);
    QFETCH(int, vr8Status);
    QFETCH(QList<bool>, autoFeed);
    QFETCH(int, result);
    QFETCH(int, code);
    QFETCH(int, toMain);
    QFETCH(int, toDensity);
    QFETCH(bool, stopped);

    m_run.stopped = !running;
    m_run.autoFeedAnswers = autoFeed;
    m_model->UpdateAppStatus(CModel::APP_STATUS(appStatus));
    m_model->UpdateVR8Status(CModel::VR8_STATUS(vr8Status));
    FakeWindow main(m_model.get());
    FakeWindow density(m_model.get());
    connect(m_model.get(), &CModel::ErrorMessage, &main, &FakeWindow::ErrorMessage);
    connect(m_model.get(), &CModel::ErrorMessageDensity, &density, &FakeWindow::ErrorMessage);

    QElapsedTimer timer;
    timer.start();
    m_model->CheckError(result, code, noStop);
    // Both windows answer inside the signal's emission, before the model can begin to wait. The
    // bound catches a wait that misses an answer given that early.
    QVERIFY2(timer.elapsed() < 400, "an acknowledged message must not wait");

    QCOMPARE(main.shown, toMain < 0 ? QList<int>() : QList<int>{ toMain });
    QCOMPARE(density.shown, toDensity < 0 ? QList<int>() : QList<int>{ toDensity });
    QCOMPARE(m_run.stopCalls, stopped ? 1 : 0);
    if (stopped) {
        QCOMPARE(m_run.lastNextFeed, false);
    }
}

void TestCheckError::parkingWhileTheMeasurementStops()
{
    FakeWindow window(m_model.get());
    connectWindow(&window);
    m_model->UpdateVR8Status(CModel::VR8_STATUS_MEASURING);
    // FakeRun turns this back to true on the first stop. The second failure below therefore meets
    // a run that is already stopped, and is dropped because a message is parked.
    m_run.stopped = false;

    m_model->CheckError(20031, 23);
    QCOMPARE(m_run.stopCalls, 1);
    QVERIFY(window.shown.isEmpty());

    // A second failure of the same run, before the stop is reported, is dropped.
    m_model->CheckError(20032, 24);
    QCOMPARE(m_run.stopCalls, 1);
    QVERIFY(window.shown.isEmpty());

    // The instrument reports the stop: the parked message is shown once.
    m_model->CheckError(0, 0);
    QCOMPARE(window.shown, QList<int>{ 23 });
    // The parked message was used up by the first report, so a second success has nothing to show.
    m_model->CheckError(0, 0);
    QCOMPARE(window.shown, QList<int>{ 23 });

    // Afterwards failures are shown again.
    m_model->CheckError(1, 28);
    QCOMPARE(window.shown, (QList<int>{ 23, 28 }));
}

// A message's arguments reach the window with it, also when it was parked
// while the measurement stopped; each message keeps its own, and an
// argument that holds "%2" is shown as it is.
void TestCheckError::argumentsTravelWithTheirMessage()
{
    FakeWindow window(m_model.get());
    connectWindow(&window);
    m_model->UpdateVR8Status(CModel::VR8_STATUS_MEASURING);
    m_run.stopped = false;
    // The folder name holds "%2" to catch a text filled one argument at a time, where the second
    // argument would land inside the first. QString::arg with both arguments at once leaves it
    // alone.
    m_model->CheckError(10040, MessageAutoExportFolder, QStringList { "/data/out%2", "Permission denied" });
    QVERIFY(window.shown.isEmpty());
    // Dropped, since a message is already parked. Its arguments must not replace those of the
    // parked one either.
    m_model->CheckError(10040, MessageAutoExportPath, QStringList { "exports" });
    m_model->CheckError(0, 0);
    QCOMPARE(window.shown, QList<int>{ MessageAutoExportFolder });
    QCOMPARE(m_model->ErrorMessageText(MessageAutoExportFolder),
             GetErrorData(MessageAutoExportFolder).message.arg(QStringLiteral("/data/out%2"),
                                                               QStringLiteral("Permission denied")));
    QVERIFY(m_model->ErrorMessageText(MessageAutoExportFolder)
                .contains(QStringLiteral("/data/out%2 could not be made: Permission denied")));

    m_model->CheckError(10040, MessageAutoExportPath, QStringList { "exports" });
    QCOMPARE(window.shown, (QList<int>{ MessageAutoExportFolder, MessageAutoExportPath }));
    QCOMPARE(m_model->ErrorMessageText(MessageAutoExportPath),
             GetErrorData(MessageAutoExportPath).message.arg(QStringLiteral("exports")));
    // The earlier message's text is asked for again after a later message was shown; one argument
    // list kept for all messages would fail here.
    QCOMPARE(m_model->ErrorMessageText(MessageAutoExportFolder),
             GetErrorData(MessageAutoExportFolder).message.arg(QStringLiteral("/data/out%2"),
                                                               QStringLiteral("Permission denied")));
    // A message without arguments is its row.
    m_model->CheckError(1, 28);
    QCOMPARE(m_model->ErrorMessageText(28), GetErrorData(28).message);
}

// A message is parked only when the stop is accepted. Here StopMeasurement answers 20042, so 23 is
// shown at once and the success report afterwards adds nothing.
void TestCheckError::refusedStopShowsAtOnce()
{
    FakeWindow window(m_model.get());
    connectWindow(&window);
    m_run.stopped = false;
    m_run.stopResult = 20042;

    m_model->CheckError(20031, 23);
    QCOMPARE(m_run.stopCalls, 1);
    QCOMPARE(window.shown, QList<int>{ 23 });
    m_model->CheckError(0, 0);  // nothing was parked
    QCOMPARE(window.shown, QList<int>{ 23 });
}

void TestCheckError::staleParkingDoesNotSilenceLaterFailures()
{
    FakeWindow window(m_model.get());
    connectWindow(&window);
    // Both limits are in milliseconds: the first bounds the wait for an acknowledgement, the
    // second how long a parked message holds back later ones. The pause of 300 below is past the
    // 200 set here, so the next failure shows the parked 23 and then its own 4.
    m_model->SetErrorWaitLimits(5000, 200);
    m_run.stopped = false;

    m_model->CheckError(20031, 23);
    m_model->CheckError(20032, 24);  // within the bound: dropped
    QVERIFY(window.shown.isEmpty());
    QTest::qWait(300);
    m_model->CheckError(1, 4);  // the stop report never came
    QCOMPARE(window.shown, (QList<int>{ 23, 4 }));
    m_model->CheckError(0, 0);
    QCOMPARE(window.shown, (QList<int>{ 23, 4 }));
}

void TestCheckError::noWindowListeningReturnsAtOnce()
{
    // As during start-up, before the main window exists.
    QElapsedTimer timer;
    timer.start();
    m_model->CheckError(60009, 1);
    QVERIFY(timer.elapsed() < 200);

    // The message nobody saw does not leave the hand-shake one step behind: a
    // later message still waits for its own acknowledgement.
    FakeWindow window(m_model.get(), FakeWindow::Later, 300);
    connectWindow(&window);
    timer.restart();
    m_model->CheckError(1, 2);
    QCOMPARE(window.shown, QList<int>{ 2 });
    QVERIFY(window.acknowledgedAt.load() != 0);
    // The window answers after about 300 ms, and 250 leaves room for a coarse timer. A leftover
    // acknowledgement would have ended the wait almost at once.
    QVERIFY(timer.elapsed() >= 250);
}

void TestCheckError::unansweredWaitIsBounded()
{
    // No answer ever comes, so the wait has to end at this limit of 300 ms. At least 250 shows
    // that the model did wait, less than 3000 that the limit was kept.
    m_model->SetErrorWaitLimits(300, 30000);
    FakeWindow window(m_model.get(), FakeWindow::Never);
    connectWindow(&window);
    QElapsedTimer timer;
    timer.start();
    m_model->CheckError(1, 3);
    QCOMPARE(window.shown, QList<int>{ 3 });
    QVERIFY(timer.elapsed() >= 250);
    QVERIFY(timer.elapsed() < 3000);
}

void TestCheckError::acknowledgementWithoutWaiterEndsTheNextWait()
{
    FakeWindow window(m_model.get(), FakeWindow::Never);
    connectWindow(&window);
    // An answer given while nobody waits is kept and spent on the next message. The window itself
    // never answers, so the quick return below can only come from this one.
    m_model->ErrorMessagePushOK();
    QElapsedTimer timer;
    timer.start();
    m_model->CheckError(1, 3);
    QCOMPARE(window.shown, QList<int>{ 3 });
    QVERIFY(timer.elapsed() < 200);
}

void TestCheckError::guiThreadWithQueuedSlotDoesNotDeadlock()
{
    // A window whose slot is queued on the very thread that waits.
    FakeWindow window(m_model.get(), FakeWindow::AtOnce);
    // The slot runs only when this thread processes events. A wait that merely blocked would keep
    // the message from the window, and so the answer from the wait.
    connectWindow(&window, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    m_model->CheckError(1, 5);
    QCOMPARE(window.shown, QList<int>{ 5 });
    QVERIFY(timer.elapsed() < 2000);
}

void TestCheckError::messageInsideAnOpenBoxEndsWithItsOwnAnswer()
{
    // A failure reported while another message's box is open (the start-up
    // connection failing inside a box's event loop) shows its own box inside
    // it.  When that inner box is answered, its wait ends: it must not wait
    // for the outer box, which cannot return before the inner wait has.
    constexpr int outer = 5;
    constexpr int inner = 4;
    QList<int> shown;
    bool innerAnswered = false;
    bool innerReturned = false;
    bool waitedAfterItsAnswer = false;
    CModel* model = m_model.get();
    QObject window;
    // This slot plays the window. The inner code is answered at once; any other code opens a
    // nested event loop, as a message box does, and is answered only after that loop has ended.
    connect(model, &CModel::ErrorMessage, &window, [&](int code) {
        shown << code;
        if (code == inner) {
            innerAnswered = true;
            model->ErrorMessagePushOK();
            return;
        }
        QEventLoop box;
        // Fires as soon as the box's loop starts, so the second CheckError runs while the first is
        // still inside the emission of its signal.
        QTimer::singleShot(0, &box, [&] {
            // Anything that still runs in the inner wait after its answer
            // means it waits for another one: this answer stands in for the
            // outer box's, so that such a wait ends and the test can fail.
            QTimer spin;
            connect(&spin, &QTimer::timeout, &window, [&] {
                // Answers at most once, and only between the inner answer and the inner return, so
                // a correct run gets no additional acknowledgement from here.
                if (innerAnswered && !innerReturned && !waitedAfterItsAnswer) {
                    waitedAfterItsAnswer = true;
                    model->ErrorMessagePushOK();
                }
            });
            spin.start(0);
            model->CheckError(1, inner);
            innerReturned = true;
            box.quit();
        });
        box.exec();
        model->ErrorMessagePushOK();
    });
    model->CheckError(1, outer);
    QCOMPARE(shown, (QList<int>{ outer, inner }));
    QVERIFY(innerReturned);
    QVERIFY2(!waitedAfterItsAnswer, "the inner message waited on after its own box was answered");

    // The hand-shake is in step afterwards: the next message waits for its own answer.
    FakeWindow later(model, FakeWindow::Later, 50);
    // The box slot is taken off first; otherwise code 3 would open another box and raise the inner
    // message again.
    disconnect(model, &CModel::ErrorMessage, &window, nullptr);
    connectWindow(&later);
    model->CheckError(1, 3);
    QCOMPARE(later.shown, QList<int>{ 3 });
    // Not 0 only if CheckError was still waiting when the answer came after 50 ms. A surplus
    // answer left by the nested messages would have ended the wait before that.
    QVERIFY(later.acknowledgedAt.load() != 0);
}

void TestCheckError::workerThreadReturnsOnlyAfterAcknowledgement()
{
    FakeWindow window(m_model.get(), FakeWindow::Later, 400);
    connectWindow(&window);
    std::atomic<qint64> returnedAt { 0 };
    CModel* model = m_model.get();
    std::unique_ptr<QThread> worker(QThread::create([model, &returnedAt] {
        model->CheckError(20047, 28);
        returnedAt = QDateTime::currentMSecsSinceEpoch();
    }));
    worker->start();
    // This macro keeps the main thread's events running, which the window needs to show the
    // worker's message and to answer it. Going straight to worker->wait() would block both
    // threads.
    QTRY_VERIFY_WITH_TIMEOUT(returnedAt.load() != 0, 5000);
    QVERIFY(worker->wait(2000));

    QCOMPARE(window.shown, QList<int>{ 28 });
    QCOMPARE(window.shownOnThread.first(), QThread::currentThreadId());  // shown on the GUI thread
    QVERIFY(window.acknowledgedAt.load() != 0);
    QVERIFY(returnedAt.load() >= window.acknowledgedAt.load());
}

void TestCheckError::workerThreadReturnsWhenTheWindowGoes()
{
    auto* window = new FakeWindow(m_model.get(), FakeWindow::Never);
    connectWindow(window);
    std::atomic<bool> returned { false };
    CModel* model = m_model.get();
    std::unique_ptr<QThread> worker(QThread::create([model, &returned] {
        model->CheckError(1, 31);
        returned = true;
    }));
    worker->start();
    QTRY_COMPARE(window->shown, QList<int>{ 31 });
    QTest::qWait(100);
    // The worker must still be waiting here, or its return further down would prove nothing about
    // the window's end.
    QVERIFY(!returned.load());
    // Deleting the window cuts its connections, so nobody is left who could answer, and the model
    // has to end the wait for that reason.
    delete window;  // the window closes without answering
    QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 5000);
    QVERIFY(worker->wait(2000));
}

void TestCheckError::measureReady_data()
{
    QTest::addColumn<int>("appStatus");
    QTest::addColumn<bool>("ready");
    QTest::newRow("main") << 0 << true;
    QTest::newRow("density with chart") << 7 << true;
    QTest::newRow("density") << 8 << true;
    QTest::newRow("settings dialog") << 3 << false;
    QTest::newRow("point editing") << 6 << false;
    QTest::newRow("density save dialog") << 12 << false;
    QTest::newRow("diagnosis") << 15 << false;
}

void TestCheckError::measureReady()
{
    QFETCH(int, appStatus);
    QFETCH(bool, ready);
    m_model->UpdateAppStatus(CModel::APP_STATUS(appStatus));
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS(appStatus));
    QCOMPARE(m_model->IsMeasureReady(), ready);
}

void TestCheckError::matchingMessageRouting_data()
{
    QTest::addColumn<int>("appStatus");
    QTest::addColumn<int>("toMain");
    QTest::addColumn<int>("toDensity");
    QTest::newRow("main") << 0 << 1 << 0;
    QTest::newRow("density with chart") << 7 << 0 << 1;
    // Errors go to the density window at status 8 as well as at 7, but a matching message at 8
    // goes to neither window.
    QTest::newRow("density without chart") << 8 << 0 << 0;
    QTest::newRow("point editing") << 6 << 0 << 0;
}

void TestCheckError::matchingMessageRouting()
{
    QFETCH(int, appStatus);
    QFETCH(int, toMain);
    QFETCH(int, toDensity);
    m_model->UpdateAppStatus(CModel::APP_STATUS(appStatus));
    QSignalSpy main(m_model.get(), &CModel::MatchingMessageBox);
    QSignalSpy density(m_model.get(), &CModel::MatchingMessageBoxDensity);
    m_model->MatchingMessage(3);
    QCOMPARE(main.count(), toMain);
    QCOMPARE(density.count(), toDensity);
    if (toMain) {
        QCOMPARE(main.first().first().toInt(), 3);
    }
}

void TestCheckError::vr8StatusRouting_data()
{
    QTest::addColumn<int>("appStatus");
    QTest::addColumn<int>("toMain");
    QTest::addColumn<int>("toDensity");
    QTest::newRow("main") << 0 << 1 << 0;
    QTest::newRow("network dialog") << 5 << 1 << 0;
    QTest::newRow("point editing") << 6 << 1 << 0;
    QTest::newRow("density with chart") << 7 << 0 << 1;
    // Status 9 differs from the error routing: an error raised there reaches no window, while a
    // VR-8 status goes to the density window.
    QTest::newRow("unused 9 belongs to density") << 9 << 0 << 1;
    QTest::newRow("density save dialog") << 12 << 0 << 1;
    QTest::newRow("density connection") << 13 << 0 << 1;
    QTest::newRow("diagnosis") << 15 << 1 << 0;
    QTest::newRow("tolerance") << 18 << 1 << 0;
    QTest::newRow("above 18") << 19 << 0 << 0;
}

void TestCheckError::vr8StatusRouting()
{
    QFETCH(int, appStatus);
    QFETCH(int, toMain);
    QFETCH(int, toDensity);
    m_model->UpdateAppStatus(CModel::APP_STATUS(appStatus));
    // UpdateVR8Status is both the method called below and a signal that takes an int. The text
    // form with its signature picks the signal.
    QSignalSpy main(m_model.get(), SIGNAL(UpdateVR8Status(int)));
    QSignalSpy density(m_model.get(), &CModel::UpdateVR8StatusDensity);
    m_model->UpdateVR8Status(CModel::VR8_STATUS_MEASURING);
    // The status is stored whichever window hears of it, also at application status 19, where
    // neither does.
    QCOMPARE(m_model->GetVR8Status(), CModel::VR8_STATUS_MEASURING);
    QCOMPARE(main.count(), toMain);
    QCOMPARE(density.count(), toDensity);
    if (toMain) {
        QCOMPARE(main.first().first().toInt(), 7);
    }
}

QTEST_MAIN(TestCheckError)
#include "tst_checkerror.moc"
