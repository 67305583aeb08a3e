// The simulated VR-8's contract with the program's controller: events and their order, stops, errors,
// re-entrancy, threads, jobs, measuring points, failure injection and the connection.
#include "VR8TestDriver.h"

#include "SpectralBlock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <initializer_list>
#include <atomic>
#include <cstring>
#include <thread>

using Events = std::vector<unsigned>;
// Qt Test keeps the values of data columns in variants, so the event list has to be a known
// metatype before addColumn<Events> and QFETCH can carry it.
Q_DECLARE_METATYPE(Events)

// Event lists compare as text, so that a failure shows both lists.
QByteArray Text(const Events& events)
{
    // A blank follows each number, which keeps {1, 1} ("1 1 ") apart from {11} ("11 "). An empty
    // list gives an empty text, so an expectation of no events compares like the others.
    QByteArray text;
    for (unsigned e : events)
        text += QByteArray::number(e) + ' ';
    return text;
}

namespace {

// One driver is shared by the whole test class, so a test begins with Start before it looks at
// Events, Blocks or Points. Tests that need the instrument unconnected call Start(false) and
// connect themselves.
VR8TestDriver& D()
{
    return VR8TestDriver::Instance();
}

// A block whose flat reflectance tells which patch it belongs to.
std::vector<float> TaggedBlock(float reflectance)
{
    // The same reflectance goes into all 36 places. A test can then read the tag back at
    // SPECTRAL_BLOCK_REFLECTANCE and compare it with the number it put in, without knowing the
    // conversion.
    float r36[36];
    std::fill(std::begin(r36), std::end(r36), reflectance);
    std::vector<float> block(VR8_BLOCK_VALUES);
    SpectralBlockFromReflectance36(block.data(), r36, SPECTRAL_SOURCE_VR8);
    return block;
}

// Feeds a sheet with neither spectral blocks nor measuring points of its own, for tests in which
// the order of events matters and the measured values do not. The result of the feed is not
// checked here, so a test that depends on it looks at the events or at VR8Sim_FeederCount.
void FeedLayoutSheet(const tVR8_ChartCoordinate& layout, unsigned jobId = 0, unsigned patchesPerEvent = 1)
{
    VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(sheet, &layout, nullptr, 0);
    VR8Sim_SheetSetJob(sheet, jobId);
    VR8Sim_SheetSetPatchesPerEvent(sheet, patchesPerEvent);
    VR8Sim_FeedSheet(sheet);
    // The handle is given up right after the feed, while the events of the sheet are delivered
    // later by Drain. Whatever the sheet needs must therefore be set before VR8Sim_FeedSheet.
    VR8Sim_SheetFree(sheet);
}

// The events of one sheet, from the feed to the end of its measurement.
Events SheetEvents(unsigned patches, unsigned perEvent)
{
    Events e{3, 5, 7};
    for (unsigned n = 0; n < patches;) {
        // Advances by one group and cuts the last one to what is left: 6 patches with 4 per event
        // give n = 4, then 6, so the list is 3 5 7 11 11 9. With patches to measure, perEvent must
        // be above 0, or n would stay at 0 and the loop would not end.
        n = std::min(patches, n + perEvent);
        e.push_back(11);
    }
    e.push_back(9);
    return e;
}

// Event lists one after the other; {1} stands for the instrument saying that it waits for a sheet.
Events Join(std::initializer_list<Events> parts)
{
    // In the calls, {1} becomes a list that holds the number 1, not a list of one zero, because
    // the vector's initializer-list constructor is preferred to the one that takes a size.
    Events all;
    for (const Events& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Reads one 32-bit word of a fresh status by its byte offset, as given by offsetof. The offset
// must leave four bytes inside the structure. A failed status call gives 0xFFFFFFFF, which makes a
// comparison with an expected state or flag fail instead of passing on a zeroed structure.
unsigned StatusWord(unsigned offset)
{
    tVR8_Status status{};
    if (VR8_GetStatus(&status) != 0)
        return 0xFFFFFFFFu;
    uint32_t v = 0;
    // The copy through memcpy reads the word without a cast to an integer pointer, so neither
    // alignment nor the aliasing rules of the language come into play.
    std::memcpy(&v, reinterpret_cast<const char*>(&status) + offset, 4);
    return v;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills a table first, and the slot without that ending then runs once per row. While the
// driver's Drive flag is on, the driver answers an event with the next measuring call; a test that
// wants to make the calls itself, or to halt at a certain stage, turns it off after Start.
class tst_VR8SDKEvents : public QObject
{
    Q_OBJECT

private slots:
    void waitingForSheetWhenReady_data();
    void waitingForSheetWhenReady();
    void sheetEventsInOrder_data();
    void sheetEventsInOrder();
    void stopAtEveryStage_data();
    void stopAtEveryStage();
    void stopWithNextFeedGoesOnWithNextSheet();
    void heldMeasuringModeKeepsNextSheetWaiting();
    void callInsideHandlerIsQueued();
    void eventsFromAnotherThreadArriveOnHandlerThread();
    void handlerRegisteredOnWorkerThread();
    void concurrentCallsKeepTheInstrumentConsistent();
    void errorEventEndsSheet_data();
    void errorEventEndsSheet();
    void continueAfterErrorFeedsNextSheet();
    void jobIds();
    void measurePointsInAreaRowColumnOrder();
    void recognitionWithoutScriptedLayout_data();
    void recognitionWithoutScriptedLayout();
    void reliabilityPerRecognition();
    void failureInjection();
    void connectAnswers_data();
    void connectAnswers();
    void unplugLosesConnection();
    void deviceListCapacity();
    void captureImage();
    void networkSetting_data();
    void networkSetting();
    void statusWords();
    void tileMeasurement();
    void builtInTileStrips();
    void scriptedStates();
    void manualClipping();
};

void tst_VR8SDKEvents::sheetEventsInOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<unsigned>("perEvent");
    QTest::newRow("one patch per event") << 2 << 3 << 1u;
    // Six patches in groups of four leave an incomplete group, so two events 11 are expected, the
    // second one for the remaining two patches.
    QTest::newRow("four patches per event") << 2 << 3 << 4u;
    QTest::newRow("single patch") << 1 << 1 << 1u;
}

void tst_VR8SDKEvents::sheetEventsInOrder()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(unsigned, perEvent);
    D().Start();
    const tVR8_ChartCoordinate layout = MakeLayout(1, rows, columns);
    const unsigned patches = unsigned(rows * columns);
    std::vector<float> blocks;
    for (unsigned i = 0; i < patches; ++i) {
        // Each patch gets its own reflectance, 0.10, 0.11 and so on. The comparison at the end
        // would thus notice a block that was swapped, repeated or left out.
        const auto b = TaggedBlock(0.1f + 0.01f * i);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(sheet, &layout, nullptr, 0);
    // The blocks lie end to end, VR8_BLOCK_VALUES floats for each patch, and the count passed is
    // in patches, not in floats.
    VR8Sim_SheetSetBlocks(sheet, blocks.data(), patches);
    VR8Sim_SheetSetJob(sheet, 7);
    VR8Sim_SheetSetPatchesPerEvent(sheet, perEvent);
    QCOMPARE(VR8Sim_FeedSheet(sheet), 0);
    VR8Sim_SheetFree(sheet);
    VR8TestDriver::Drain();

    // Ready after connecting, the sheet, and ready again after it.
    QCOMPARE(Text(D().EventNumbers()), Text(Join({{1}, SheetEvents(patches, perEvent), {1}})));
    for (int r : D().StepResults)
        QCOMPARE(r, 0);
    unsigned lastCount = 0;
    // Cuts off the first and the last event, the two waiting events that carry no job. The
    // comparison of the whole list above has already returned on a mismatch, so there are enough
    // entries for both iterators to be valid.
    const std::vector<VR8RecordedEvent> sheetEvents(D().Events.begin() + 1, D().Events.end() - 1);
    for (const auto& e : sheetEvents) {
        QCOMPARE(e.JobId, 7u);
        QCOMPARE(e.Sheet, 1u);
        QCOMPARE(e.Thread, QThread::currentThread());
        // The handler has to run on the thread of this test, and a depth of 1 means that it was
        // not entered again while an earlier delivery was still in progress.
        QCOMPARE(e.Depth, 1);
        if (e.Event == VR8_SDK_PATCH_DATA) {
            // The count of event 11 is a running total within the sheet, so it must grow from one
            // event to the next. The closing event 9 repeats the full number of patches, which is
            // checked after the loop.
            QVERIFY(e.Count > lastCount);
            lastCount = e.Count;
        }
    }
    QCOMPARE(sheetEvents.back().Count, patches);
    QCOMPARE(D().Events.back().JobId, 0u); // waiting belongs to no sheet
    QCOMPARE(D().Blocks.size(), size_t(patches));
    for (unsigned i = 0; i < patches; ++i)
        QCOMPARE(D().Blocks[i][SPECTRAL_BLOCK_REFLECTANCE], 0.1f + 0.01f * i);
    // After the sheet the instrument is idle again.
    QCOMPARE(StatusWord(offsetof(tVR8_Status, State)), unsigned(VR8_STATE_STANDBY));
    QCOMPARE(VR8Sim_LastAreaCode(), 2u);
}

void tst_VR8SDKEvents::stopAtEveryStage_data()
{
    // The stage is the number of the event on which the stop or exit call is made from inside the
    // handler.
    QTest::addColumn<unsigned>("stage");
    QTest::addColumn<bool>("exitInsteadOfStop");
    QTest::addColumn<Events>("expected");
    // Event 10 says that the instrument is idle again; a sheet measured to its end is followed by event 1.
    QTest::newRow("stop after feed") << 3u << false << Events{1, 3, 10};
    QTest::newRow("stop after capture") << 5u << false << Events{1, 3, 5, 10};
    QTest::newRow("stop after recognition") << 7u << false << Events{1, 3, 5, 7, 10};
    QTest::newRow("stop after first patch") << 11u << false << Events{1, 3, 5, 7, 11, 10};
    QTest::newRow("stop after the sheet, still in measuring mode") << 9u << false << Events{1, 3, 5, 7, 11, 11, 9, 10};
    QTest::newRow("exit after capture") << 5u << true << Events{1, 3, 5, 10};
    // The same exit call ends differently by stage: in the middle of a sheet it counts as a stop
    // and gives event 10, after event 9 it is the normal end of the run and gives event 1. A stop
    // after event 9 still gives event 10, as the measuring mode is on until then.
    QTest::newRow("exit after the sheet") << 9u << true << Events{1, 3, 5, 7, 11, 11, 9, 1};
}

void tst_VR8SDKEvents::stopAtEveryStage()
{
    QFETCH(unsigned, stage);
    QFETCH(bool, exitInsteadOfStop);
    QFETCH(Events, expected);
    D().Start();
    int stopResult = -1;
    D().OnEvent = [&](unsigned event, unsigned, unsigned) {
        // stopResult doubles as the mark that the call was made. A stage such as 11 can come up
        // more than once in a sheet of two patches, and the call must be made on the first one
        // only.
        if (event == stage && stopResult == -1) {
            const bool next = false;
            const unsigned zero = 0;
            stopResult = exitInsteadOfStop ? VR8_ExitMeasurement(&zero, nullptr) : VR8_StopMeasurement(&next);
            // The driver must not answer this same event with the next measuring step after the
            // stop, so driving ends here, inside the callback.
            D().Drive = false;
        }
        if (event == VR8_SDK_MEASUREMENT_STOPPED) {
            // What the controller does on event 10: leave the measuring mode.  No second event 10.
            const unsigned zero = 0;
            QCOMPARE(VR8_ExitMeasurement(&zero, nullptr), 0);
        }
    };
    FeedLayoutSheet(MakeLayout(1, 1, 2));
    VR8TestDriver::Drain();
    QCOMPARE(stopResult, 0);
    QCOMPARE(Text(D().EventNumbers()), Text(expected));
    // In every row the measuring mode is off by now, either through the exit made at the stage or
    // through the one made on event 10.
    QCOMPARE(StatusWord(offsetof(tVR8_Status, MeasuringMode)), 0u);
    // Leaving the measuring mode again, or stopping while idle, raises nothing.
    const unsigned zero = 0;
    const bool next = false;
    // Both calls answer 0 although there is nothing left to end. The list is compared a second
    // time after another Drain, because an unwanted event would show up only on delivery.
    QCOMPARE(VR8_ExitMeasurement(&zero, nullptr), 0);
    QCOMPARE(VR8_StopMeasurement(&next), 0);
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text(expected));
}

void tst_VR8SDKEvents::stopWithNextFeedGoesOnWithNextSheet()
{
    for (bool nextFeed : {true, false}) {
        D().Start();
        bool stopped = false;
        D().OnEvent = [&](unsigned event, unsigned, unsigned) {
            // The second sheet raises the capture event too. Without the flag it would be stopped
            // as well, and the run with nextFeed could not reach its events 7, 11 and 9.
            if (event == VR8_SDK_CAPTURE_DONE && !stopped) {
                stopped = true;
                VR8_StopMeasurement(&nextFeed);
            }
        };
        const tVR8_ChartCoordinate layout = MakeLayout(1, 1, 1);
        FeedLayoutSheet(layout);
        FeedLayoutSheet(layout);
        VR8TestDriver::Drain();
        // The first sheet's capture answer is already running when it is stopped; its later steps are dropped.
        const Events expected = nextFeed ? Events{1, 3, 5, 10, 3, 5, 7, 11, 9, 1} : Events{1, 3, 5, 10};
        QCOMPARE(Text(D().EventNumbers()), Text(expected));
        // The feeder is empty in both runs for different reasons: with nextFeed the second sheet
        // was drawn in and measured, without it the sheet was given back and raised no event.
        QCOMPARE(VR8Sim_FeederCount(), 0u);
        // The last event is the waiting one, which belongs to no sheet. The one before it is the
        // event 9 that has to name the second sheet.
        if (nextFeed)
            QCOMPARE(D().Events[D().Events.size() - 2].Sheet, 2u);
    }
}

void tst_VR8SDKEvents::heldMeasuringModeKeepsNextSheetWaiting()
{
    // The density window keeps the measuring mode after a sheet until it has saved; the next sheet waits.
    D().Start();
    // The callback runs before the driver answers the event, so clearing Drive at event 9 is early
    // enough to hold back the exit call that would normally follow.
    D().OnEvent = [](unsigned event, unsigned, unsigned) {
        if (event == VR8_SDK_SHEET_DONE)
            D().Drive = false; // no VR8_ExitMeasurement now
    };
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text(Join({{1}, SheetEvents(1, 1)})));
    // The second sheet is still in the feeder, and no event 1 has come, because the instrument
    // does not count as ready while the measuring mode is held.
    QCOMPARE(VR8Sim_FeederCount(), 1u);
    QCOMPARE(StatusWord(offsetof(tVR8_Status, State)), unsigned(VR8_STATE_SHEET_DONE));
    QCOMPARE(StatusWord(offsetof(tVR8_Status, MeasuringMode)), 1u);
    // Callback and Drive are put back before the exit call, since that call lets the second sheet
    // in. With the old callback its event 9 would switch the driving off again, and the closing
    // event 1 would not come.
    D().OnEvent = nullptr;
    D().Drive = true;
    const unsigned zero = 0;
    QCOMPARE(VR8_ExitMeasurement(&zero, nullptr), 0); // from the window, outside the handler
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text(Join({{1}, SheetEvents(1, 1), {1}, SheetEvents(1, 1), {1}})));
    QCOMPARE(D().Events[D().Events.size() - 2].Sheet, 2u);
}

void tst_VR8SDKEvents::callInsideHandlerIsQueued()
{
    D().Start();
    // With the driver silent, the capture call made inside the handler is the one and only answer
    // to event 3, and the run stays at event 5 because nobody answers that.
    D().Drive = false;
    bool captureReturned = false;
    unsigned eventsSeenInside = 0;
    D().OnEvent = [&](unsigned event, unsigned, unsigned) {
        if (event != VR8_SDK_FEED_DONE)
            return;
        QCOMPARE(VR8_StartCapture(), 0); // raises event 5
        captureReturned = true;
        // Even a nested event loop inside the handler does not deliver it now.
        const size_t before = D().Events.size();
        // The nested loop runs for 50 ms on the handler's own thread, which gives a queued
        // delivery every chance to get through. That the count of events does not change in the
        // meantime shows that the delivery is held back until the handler returns.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
        eventsSeenInside = unsigned(D().Events.size() - before);
        // The event exists already but is waiting, which tells a delayed delivery from one that
        // was lost.
        QCOMPARE(VR8Sim_PendingEvents(), 1u);
    };
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    VR8TestDriver::Drain();
    QVERIFY(captureReturned);
    QCOMPARE(eventsSeenInside, 0u);
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3, 5})));
    for (const auto& e : D().Events)
        QCOMPARE(e.Depth, 1);
}

void tst_VR8SDKEvents::eventsFromAnotherThreadArriveOnHandlerThread()
{
    D().Start();
    std::thread other([] {
        // The three numbers after the event are job, sheet and count. They differ from one another
        // so that the checks below notice an exchange of two of them.
        VR8Sim_RaiseEvent(VR8_SDK_WAIT_SHEET, 5, 6, 7);
        VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
        const tVR8_ChartCoordinate layout = MakeLayout(1, 1, 3);
        VR8Sim_SheetSetLayout(sheet, &layout, nullptr, 0);
        VR8Sim_FeedSheet(sheet);
        VR8Sim_SheetFree(sheet);
    });
    // Joining first means that the raised event and the feed are both complete before this thread
    // delivers anything. This is why both events 1 come ahead of event 3 in the expected list.
    other.join();
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text(Join({{1, 1}, SheetEvents(3, 1), {1}})));
    // The instrument's own waiting after connecting, then the one raised from the other thread.
    QCOMPARE(D().Events[1].JobId, 5u);
    QCOMPARE(D().Events[1].Sheet, 6u);
    QCOMPARE(D().Events[1].Count, 7u);
    for (const auto& e : D().Events)
        QCOMPARE(e.Thread, QThread::currentThread());
}

void tst_VR8SDKEvents::handlerRegisteredOnWorkerThread()
{
    // The handler gets its events on the thread that registered it, which runs its own event loop.
    D().Start(false);
    // With driving off, the worker makes no measuring calls in reply, so the list ends at event 3.
    D().Drive = false;
    QThread worker;
    worker.start();
    QObject context;
    // The object exists to bring code onto the worker: a functor invoked on it runs in the thread
    // the object lives in. The blocking connection returns when the functor has finished, so its
    // result can be read here at once. Such a call must not be made from the worker itself, as it
    // would wait for itself.
    context.moveToThread(&worker);
    int registered = -1;
    QMetaObject::invokeMethod(&context, [&] { registered = VR8_RegisterDeviceEventHandler(&VR8TestDriver::Handler); },
                              Qt::BlockingQueuedConnection);
    QCOMPARE(registered, 0);
    tVR8_DeviceData device{};
    device.ConnectionType = VR8_CONNECTION_USB;
    qstrncpy(device.Port, "vr8sim0", sizeof device.Port);
    QCOMPARE(VR8_Connect(&device, "worker"), 0);
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    QTest::qWait(20);
    // An empty queue can already be seen while the worker is still inside the handler. The empty
    // functor below has to wait its turn in the worker's event loop, so the recorded events are
    // read here only after the handler has returned.
    QTRY_COMPARE(VR8Sim_PendingEvents(), 0u);
    QMetaObject::invokeMethod(&context, [] {}, Qt::BlockingQueuedConnection); // the last delivery is over
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3})));
    for (const auto& e : D().Events)
        QCOMPARE(e.Thread, &worker);
    // The handler is removed on the thread that registered it, while that thread's event loop
    // still runs.
    QMetaObject::invokeMethod(&context, [] { VR8_RegisterDeviceEventHandler(nullptr); }, Qt::BlockingQueuedConnection);
    // The loop must have ended and the thread must be finished before the QThread object goes out
    // of scope, since Qt aborts the program when a running QThread is destroyed.
    worker.quit();
    worker.wait();
}

void tst_VR8SDKEvents::concurrentCallsKeepTheInstrumentConsistent()
{
    // Other threads hammer the instrument (calculations, options, status, injected events, sheets) while
    // this thread delivers.  Every event still arrives here, one at a time, and afterwards a sheet runs
    // exactly as on a quiet instrument.
    D().Start();
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &finished] {
            // The thread number is captured by value, as the loop variable goes on changing while
            // the threads start. The counter is shared by reference and therefore atomic.
            const auto block = TaggedBlock(0.3f + 0.1f * t);
            for (int i = 0; i < 400; ++i) {
                const unsigned option = VR8_OPTION_OUTPUT, value = unsigned(i % 3);
                VR8_SetOption(&option, &value);
                float out[152];
                // Both counts are set anew in each pass because the call gets them by address.
                unsigned n = 152, in = 152;
                VR8_CalculateData(out, &n, block.data(), &in);
                tVR8_Status status{};
                VR8_GetStatus(&status);
                // Eight of the 400 passes raise an event (0, 50, up to 350), which makes 32
                // injected events from the four threads.
                if (i % 50 == 0)
                    VR8Sim_RaiseEvent(VR8_SDK_WAIT_SHEET, 0, 0, 0);
                // Thread 0 feeds four sheets, at passes 0, 100, 200 and 300, and thread 1 stops
                // measuring at passes 0, 120, 240 and 360. The stops therefore fall at changing
                // points of a sheet.
                if (i % 100 == 0 && t == 0)
                    FeedLayoutSheet(MakeLayout(1, 1, 2));
                if (i % 120 == 0 && t == 1) {
                    const bool next = true;
                    VR8_StopMeasurement(&next);
                }
            }
            // Counted up as the last act of the thread, so the joins that follow the waiting loop
            // have next to nothing left to wait for.
            ++finished;
        });
    // This thread cannot simply join, as it is the one the events are delivered on. It has to keep
    // processing events while the others work.
    while (finished < 4)
        QCoreApplication::processEvents();
    for (auto& th : threads)
        th.join();
    VR8TestDriver::Drain();
    // Four threads with 400 passes each make 1600 calls. A lower number would mean that counts got
    // lost between threads.
    QCOMPARE(VR8Sim_CallCount("VR8_CalculateData"), 1600u);
    QVERIFY(!D().Events.empty());
    // How sheets, stops and injected events interleave differs from run to run, so there is no
    // fixed list to compare. Only what must hold in any order is checked: the delivering thread
    // and the depth.
    for (const auto& e : D().Events) {
        QCOMPARE(e.Thread, QThread::currentThread());
        QCOMPARE(e.Depth, 1);
    }
    // A quiet sheet afterwards.
    const bool next = false;
    // Ends a sheet that may be halfway through and gives back those still in the feeder, so the
    // sheet fed below is the first one to be measured.
    VR8_StopMeasurement(&next);
    VR8TestDriver::Drain();
    // The records are cleared by hand rather than with Start, because a new start would hide an
    // instrument left in a bad state by the threads.
    D().Events.clear();
    D().Blocks.clear();
    D().Positions.clear();
    FeedLayoutSheet(MakeLayout(1, 1, 2));
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text(Join({SheetEvents(2, 1), {1}}))); // it was waiting already
}

void tst_VR8SDKEvents::errorEventEndsSheet_data()
{
    QTest::addColumn<unsigned>("error");
    // The numbers serve as row names too. 0 belongs to the list because it is a real event, the
    // one for another client taking the instrument, and it has to end a sheet like the others.
    for (unsigned e : {0u, 101u, 102u, 103u, 201u, 202u, 203u, 204u, 205u, 206u, 301u, 999u})
        QTest::newRow(qPrintable(QString::number(e))) << e;
}

void tst_VR8SDKEvents::errorEventEndsSheet()
{
    QFETCH(unsigned, error);
    D().Start();
    D().OnEvent = [&](unsigned event, unsigned, unsigned count) {
        // The error is raised inside the handler of the first patch and is therefore queued. When
        // it arrives it ends the sheet, so patches 2 and 3 of the three do not appear in the
        // expected list.
        if (event == VR8_SDK_PATCH_DATA && count == 1)
            VR8Sim_RaiseEvent(error, 0, 0, 0);
        if (event == error) {
            const unsigned zero = 0;
            QCOMPARE(VR8_ExitMeasurement(&zero, nullptr), 0); // outside a sheet now: no event 10
        }
    };
    FeedLayoutSheet(MakeLayout(1, 1, 3));
    FeedLayoutSheet(MakeLayout(1, 1, 3)); // given back: the run ends with the error
    VR8TestDriver::Drain();
    // The error report is the last word on the sheet: no waiting for a sheet follows it.
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3, 5, 7, 11, error})));
    // Zero sheets in the feeder, and no second event 3 in the list: the second sheet was given
    // back without being measured.
    QCOMPARE(VR8Sim_FeederCount(), 0u);
}

void tst_VR8SDKEvents::continueAfterErrorFeedsNextSheet()
{
    D().Start();
    VR8Sim_SetContinueAfterError(1);
    unsigned continueWord = 0;
    D().OnEvent = [&](unsigned event, unsigned, unsigned) {
        // The size of the record tells the two sheets apart. At event 7 of the first sheet it
        // holds at most the four entries 1 3 5 7, at event 7 of the second at least seven, so the
        // failure is raised once.
        if (event == VR8_SDK_RECOGNITION_DONE && D().Events.size() < 6)
            VR8Sim_RaiseEvent(VR8_SDK_MEASUREMENT_FAILURE, 0, 0, 0);
        // The word has to be read while the error is being handled. Once the second sheet has run
        // it is 0 again, as the last check shows.
        if (event == VR8_SDK_MEASUREMENT_FAILURE)
            continueWord = StatusWord(offsetof(tVR8_Status, AutoFeedContinue));
    };
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    VR8TestDriver::Drain();
    QCOMPARE(continueWord, 1u);
    // The measuring answer given to event 7 of the first sheet is dropped with the sheet.
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3, 5, 7, 202, 3, 5, 7, 11, 9, 1})));
    QCOMPARE(StatusWord(offsetof(tVR8_Status, AutoFeedContinue)), 0u);
}

void tst_VR8SDKEvents::jobIds()
{
    // Started without a connection, so that the first registration can be seen to fail. The second
    // Start below connects.
    D().Start(false);
    unsigned id = 0;
    const unsigned sheets = 2;
    char name[16];
    // Sixteen characters fill the array completely. A string literal of that length could not
    // initialise it, since C++ counts the terminator as a seventeenth character, hence the copy.
    std::memcpy(name, "ABCDEFGHIJKLMNOP", 16); // 16 bytes, no terminator
    QCOMPARE(VR8_RegisterJob(&id, name, &sheets, nullptr), int(VR8_ERR_NOT_CONNECTED));
    D().Start();
    std::vector<unsigned> ids;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(VR8_RegisterJob(&id, name, &sheets, nullptr), 0);
        QVERIFY(id != 0);
        // An id must be new among those handed out so far, and 0 is not a valid id, as the refused
        // deletion of job 0 further down confirms.
        QVERIFY(std::find(ids.begin(), ids.end(), id) == ids.end());
        ids.push_back(id);
    }
    char stored[16];
    unsigned storedSheets = 0;
    QCOMPARE(VR8Sim_GetJob(ids[0], stored, &storedSheets), 0);
    // The length is passed explicitly because the stored name has no terminator either.
    QCOMPARE(QByteArray(stored, 16), QByteArray("ABCDEFGHIJKLMNOP"));
    QCOMPARE(storedSheets, 2u);
    QCOMPARE(VR8_DeleteJob(&ids[1]), 0);
    QCOMPARE(VR8_DeleteJob(&ids[1]), int(VR8_ERR_UNKNOWN_JOB));
    const unsigned never = 0;
    QCOMPARE(VR8_DeleteJob(&never), int(VR8_ERR_UNKNOWN_JOB));
    QCOMPARE(VR8_RegisterJob(&id, name, &sheets, nullptr), 0);
    // The new id is compared with the two jobs still registered. ids[1] is left out on purpose, as
    // that job was deleted and its number is free.
    QVERIFY(id != 0 && id != ids[0] && id != ids[2]);
    const unsigned noSheets = 0;
    QCOMPARE(VR8_RegisterJob(&id, name, &noSheets, nullptr), int(VR8_ERR_ARGUMENT));
    // At the top of the range the ids wrap past 0 and past the ids still registered.
    VR8Sim_SetNextJobId(0xFFFFFFFFu);
    unsigned top = 0, wrapped = 0;
    // The counter is placed at the highest unsigned number. After this job the next number would
    // be 0, which is skipped, then 1, which is taken, so the job after it gets 2.
    QCOMPARE(VR8_RegisterJob(&top, name, &sheets, nullptr), 0);
    QCOMPARE(top, 0xFFFFFFFFu);
    QCOMPARE(VR8_RegisterJob(&wrapped, name, &sheets, nullptr), 0);
    QVERIFY(wrapped != 0 && wrapped != ids[0] && wrapped != ids[2] && wrapped != id);
    QCOMPARE(wrapped, 2u); // 1 is still registered
    // Registers until the table holds VR8_MAX_JOBS entries, whatever number the steps above have
    // left in it. The next registration must then be refused.
    while (VR8Sim_JobCount() < VR8_MAX_JOBS)
        QCOMPARE(VR8_RegisterJob(&id, name, &sheets, nullptr), 0);
    QCOMPARE(VR8_RegisterJob(&id, name, &sheets, nullptr), int(VR8_ERR_JOB_TABLE_FULL));
}

void tst_VR8SDKEvents::measurePointsInAreaRowColumnOrder()
{
    D().Start();
    const tVR8_ChartCoordinate layout = MakeLayout(2, 2, 2);
    // Points given out of order, each with a block that names it.
    std::vector<tVR8_PatchMeasurePoint> points;
    std::vector<float> blocks;
    // Each triple is area, row and column. All eight positions of the 2 x 2 x 2 layout occur once,
    // in mixed order.
    const int order[8][3] = {{1, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 1}};
    for (const auto& o : order) {
        tVR8_PatchMeasurePoint p{100 * o[2], 100 * o[1], o[0], o[1], o[2]};
        points.push_back(p);
        // The tag holds the position in its decimals: area in tenths, row in hundredths, column in
        // thousandths, plus 0.2. Area 1, row 0, column 1 gives 0.301.
        const auto b = TaggedBlock(0.1f * o[0] + 0.01f * o[1] + 0.001f * o[2] + 0.2f);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(sheet, &layout, points.data(), unsigned(points.size()));
    VR8Sim_SheetSetBlocks(sheet, blocks.data(), unsigned(points.size()));
    VR8Sim_FeedSheet(sheet);
    VR8Sim_SheetFree(sheet);
    VR8TestDriver::Drain();
    QCOMPARE(D().Points.size(), size_t(8));
    for (size_t i = 0; i < 8; ++i) {
        const auto& p = D().Points[i];
        // With two rows and two columns per area this formula is the place in the sorted order:
        // area 1, row 0, column 1 must come at index 4 + 0 + 1 = 5.
        QCOMPARE(p.Area * 4 + p.Row * 2 + p.Column, int(i));
        QCOMPARE(D().Positions[i].Area, unsigned(p.Area));
        QCOMPARE(D().Positions[i].Row, unsigned(p.Row));
        QCOMPARE(D().Positions[i].Column, unsigned(p.Column));
        // The block has to move with its point when the points are sorted. The tag recomputed from
        // the position shows that it did.
        QCOMPARE(D().Blocks[i][SPECTRAL_BLOCK_REFLECTANCE], 0.1f * p.Area + 0.01f * p.Row + 0.001f * p.Column + 0.2f);
    }
    // A patch can also be asked for by its position; one not measured or not there has no data.
    std::vector<float> block(VR8_BLOCK_VALUES);
    unsigned n = VR8_BLOCK_VALUES;
    tVR8_PatchPosition at{1, 0, 1}, out{};
    QCOMPARE(VR8_GetData(&out, block.data(), &n, &at), 0);
    QCOMPARE(block[SPECTRAL_BLOCK_REFLECTANCE], 0.1f + 0.001f + 0.2f);
    // The layout has areas 0 and 1, so area 2 is just past the end. The second position has row
    // and column at the top of the unsigned range; it must be refused as it stands, not wrap round
    // to the index of a patch that exists.
    tVR8_PatchPosition missing{2, 0, 0}, beyond{8, 0xFFFFFFFFu, 0xFFFFFFFFu};
    QCOMPARE(VR8_GetData(&out, block.data(), &n, &missing), int(VR8_ERR_NO_DATA));
    QCOMPARE(VR8_GetData(&out, block.data(), &n, &beyond), int(VR8_ERR_NO_DATA));
    unsigned small = 3;
    QCOMPARE(VR8_GetData(&out, block.data(), &small, &at), int(VR8_ERR_BUFFER_TOO_SMALL));
}

void tst_VR8SDKEvents::recognitionWithoutScriptedLayout_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("premeasurementError");
    // Automatic recognition has no layout from the program to fall back on, so it is the one known
    // mode that fails. The refused mode 5 in the last row leaves the premeasurement error at 0.
    QTest::newRow("auto finds nothing") << unsigned(VR8_RECOG_AUTO) << 1001 << 8;
    QTest::newRow("definition is taken") << unsigned(VR8_RECOG_DEFINITION) << 0 << 0;
    QTest::newRow("coordinate is taken") << unsigned(VR8_RECOG_COORDINATE) << 0 << 0;
    QTest::newRow("combine is taken") << unsigned(VR8_RECOG_COMBINE) << 0 << 0;
    QTest::newRow("unknown mode") << 5u << int(VR8_ERR_ARGUMENT) << 0;
}

void tst_VR8SDKEvents::recognitionWithoutScriptedLayout()
{
    QFETCH(unsigned, mode);
    QFETCH(int, result);
    QFETCH(int, premeasurementError);
    D().Start();
    D().RecognitionMode = mode;
    // The sheet itself carries no layout, so the modes that succeed can take their four patches
    // only from this coordinate.
    D().Coordinate = MakeLayout(1, 2, 2);
    VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
    VR8Sim_FeedSheet(sheet);
    VR8Sim_SheetFree(sheet);
    VR8TestDriver::Drain();
    QCOMPARE(D().StepResults.at(3), result); // capture, two capture results, recognition
    QCOMPARE(VR8_GetPremeasurementError(nullptr, nullptr), premeasurementError);
    // A recognition that fails reports it through its return value and raises no event, so the
    // list stops after the capture.
    if (result != 0) {
        QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3, 5})));
        return;
    }
    QCOMPARE(Text(D().EventNumbers()), Text(Join({{1}, SheetEvents(4, 1), {1}})));
    // The points are the centres of the given patches.
    QCOMPARE(D().Points.size(), size_t(4));
    // Point 3 is row 1, column 1 of the single area: 1000 to its corner, 1200 to the next patch
    // and 500 to the patch centre make 2700, which is 27 mm in units of a hundredth of a
    // millimetre.
    QCOMPARE(D().Points[3].X, 1000 + 1200 + 500);
    QCOMPARE(D().Points[3].Y, 1000 + 1200 + 500);
}

void tst_VR8SDKEvents::reliabilityPerRecognition()
{
    D().Start();
    D().Drive = false;
    const tVR8_ChartCoordinate layout = MakeLayout(1, 1, 1);
    VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(sheet, &layout, nullptr, 0);
    // Two values are scripted for three recognitions. The first recognition takes 7, the second
    // 0x4000, and the third repeats the last value instead of starting again.
    const unsigned reliability[] = {7, VR8_RELIABILITY_COLOR_MISMATCH};
    VR8Sim_SheetSetReliability(sheet, reliability, 2);
    VR8Sim_SheetSetPremeasurementError(sheet, 0);
    VR8Sim_FeedSheet(sheet);
    VR8Sim_SheetFree(sheet);
    VR8TestDriver::Drain();
    QCOMPARE(VR8_StartCapture(), 0);
    VR8TestDriver::Drain();
    std::vector<unsigned> seen;
    for (int i = 0; i < 3; ++i) {
        const unsigned mode = VR8_RECOG_DEFINITION;
        QCOMPARE(VR8_StartPatchRecognition(&mode, &layout, nullptr, nullptr, nullptr), 0);
        VR8TestDriver::Drain();
        unsigned r = 0;
        tVR8_ChartCoordinate found{};
        QCOMPARE(VR8_GetPatchRecognitionResult2(&r, nullptr, &found), 0);
        seen.push_back(r);
    }
    // The parentheses round the vector are needed: the preprocessor does not respect braces and
    // would take the commas between them for further arguments of QCOMPARE.
    QCOMPARE(seen, (std::vector<unsigned>{7, 0x4000, 0x4000}));
    QCOMPARE(VR8Sim_LastRecognitionMode(), int(VR8_RECOG_DEFINITION));
}

void tst_VR8SDKEvents::failureInjection()
{
    D().Start();
    // A name the simulator does not know is refused, so a misspelt call in a test shows up instead
    // of injecting nothing.
    QCOMPARE(VR8Sim_FailCall("VR8_NoSuchCall", 1, 1), -1);
    QCOMPARE(VR8Sim_FailCall("VR8_StartCapture", 4242, 1), 0);
    D().Drive = false;
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    VR8TestDriver::Drain();
    // The injected number comes back in place of a real answer, and the sheet stays where it was.
    // That is why the same call can succeed right afterwards.
    QCOMPARE(VR8_StartCapture(), 4242);
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3}))); // the failed call did nothing
    QCOMPARE(VR8_StartCapture(), 0);              // only once
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3, 5})));

    // A failure for every call until cleared, also of calls that need no connection.
    QCOMPARE(VR8Sim_FailCall("VR8_SetOption", 77, -1), 0);
    const unsigned option = 0, value = 0;
    QCOMPARE(VR8_SetOption(&option, &value), 77);
    QCOMPARE(VR8_SetOption(&option, &value), 77);
    VR8Sim_ClearFailures();
    QCOMPARE(VR8_SetOption(&option, &value), 0);
    // Calls that were made to fail are counted too: two failures and one success here, one of each
    // for VR8_StartCapture.
    QCOMPARE(VR8Sim_CallCount("VR8_SetOption"), 3u);
    QCOMPARE(VR8Sim_CallCount("VR8_StartCapture"), 2u);
    const unsigned size = VR8Sim_CallLogSize();
    QVERIFY(size >= 7);
    // The log is in order of time, so the newest call is at size - 1, and the index after it gives
    // a null pointer.
    QCOMPARE(QByteArray(VR8Sim_CallLogAt(size - 1)), QByteArray("VR8_SetOption"));
    QCOMPARE(VR8Sim_CallLogAt(size), static_cast<const char*>(nullptr));
}

void tst_VR8SDKEvents::connectAnswers_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<bool>("calibrationDue");
    QTest::addColumn<int>("result");
    QTest::newRow("usb") << 1u << QByteArray("usb-a") << false << 0;
    // The answer 1901 is not a refusal. The connection is made, and the test goes on with it just
    // as it does after 0.
    QTest::newRow("usb, calibration due") << 1u << QByteArray("usb-a") << true << 1901;
    QTest::newRow("ethernet by address") << 0u << QByteArray("10.0.0.8") << false << 0;
    // The network name is VR8- followed by the serial number, so this row finds the second device,
    // which is listed under its address.
    QTest::newRow("ethernet by network name") << 0u << QByteArray("VR8-SER00002") << false << 0;
    // The port has to match together with the type of connection. The device usb-a exists, but not
    // on Ethernet.
    QTest::newRow("usb name on ethernet") << 0u << QByteArray("usb-a") << false << int(VR8_ERR_DEVICE_NOT_FOUND);
    QTest::newRow("nobody there") << 1u << QByteArray("usb-z") << false << int(VR8_ERR_DEVICE_NOT_FOUND);
    QTest::newRow("empty port") << 1u << QByteArray() << false << int(VR8_ERR_DEVICE_NOT_FOUND);
}

void tst_VR8SDKEvents::connectAnswers()
{
    QFETCH(unsigned, type);
    QFETCH(QByteArray, port);
    QFETCH(bool, calibrationDue);
    QFETCH(int, result);
    D().Start(false);
    tVR8_DeviceData list[2]{};
    list[0].ConnectionType = VR8_CONNECTION_USB;
    qstrncpy(list[0].Port, "usb-a", 32);
    // The serial number is eight characters without a terminator, which is why it is copied as
    // bytes and read back with a length of 8.
    std::memcpy(list[0].SerialNumber, "SER00001", 8);
    list[1].ConnectionType = VR8_CONNECTION_ETHERNET;
    qstrncpy(list[1].Port, "10.0.0.8", 32);
    std::memcpy(list[1].SerialNumber, "SER00002", 8);
    VR8Sim_SetDevices(list, 2);
    VR8Sim_SetCalibrationDue(calibrationDue);
    tVR8_DeviceData device{};
    device.ConnectionType = type;
    // The structure was zeroed, so the copied port stays terminated without copying a terminator,
    // and the empty port simply leaves the field at zero.
    std::memcpy(device.Port, port.constData(), size_t(port.size()));
    QCOMPARE(VR8_Connect(&device, "Mervik (bench)"), result);
    if (result != 0 && result != 1901) {
        tVR8_Status status{};
        QCOMPARE(VR8_GetStatus(&status), int(VR8_ERR_NOT_CONNECTED));
        return;
    }
    char client[64];
    QCOMPARE(VR8Sim_GetClientName(client, sizeof client), 0);
    QCOMPARE(QByteArray(client), QByteArray("Mervik (bench)"));
    // A second connection is refused while the first one stands, even though it names the same
    // device.
    QCOMPARE(VR8_Connect(&device, "again"), int(VR8_ERR_ALREADY_CONNECTED));
    tVR8_SystemInfo info{};
    QCOMPARE(VR8_GetSystemInfo(&info), 0);
    QCOMPARE(QByteArray(info.SerialNumber, 8), QByteArray(type == 1 ? "SER00001" : "SER00002"));
    QCOMPARE(StatusWord(offsetof(tVR8_Status, State)), unsigned(VR8_STATE_STANDBY));
    QCOMPARE(VR8_Disconnect(), 0);
    QCOMPARE(VR8_Disconnect(), int(VR8_ERR_NOT_CONNECTED));
}

void tst_VR8SDKEvents::unplugLosesConnection()
{
    D().Start();
    D().Drive = false;
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    VR8TestDriver::Drain();
    VR8Sim_Unplug();
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3, 103})));
    tVR8_Status status{};
    // After the cable is pulled, calls answer that the connection was lost, not that there is
    // none. The program still has to disconnect, and that succeeds.
    QCOMPARE(VR8_GetStatus(&status), int(VR8_ERR_CONNECTION_LOST));
    QCOMPARE(VR8_StartCapture(), int(VR8_ERR_CONNECTION_LOST));
    QCOMPARE(VR8_Disconnect(), 0);
    tVR8_DeviceData device{};
    device.ConnectionType = VR8_CONNECTION_USB;
    qstrncpy(device.Port, "vr8sim0", 32);
    QCOMPARE(VR8_Connect(&device, "x"), int(VR8_ERR_DEVICE_NOT_FOUND));
    // Starts at 99 so that the 0 below must have been written by the call.
    unsigned count = 99;
    const unsigned capacity = 10;
    tVR8_DeviceData list[10];
    QCOMPARE(VR8_GetDeviceList(list, &count, &capacity), 0);
    QCOMPARE(count, 0u);
}

void tst_VR8SDKEvents::deviceListCapacity()
{
    D().Start(false);
    // Twelve devices are offered for ten places. The records start out zeroed, so comparing them
    // byte by byte later does not depend on leftover bytes.
    std::vector<tVR8_DeviceData> devices(12);
    for (size_t i = 0; i < devices.size(); ++i) {
        devices[i].ConnectionType = i % 2;
        qsnprintf(devices[i].Port, 32, "port%zu", i);
        std::memcpy(devices[i].SerialNumber, "ABCDEFGH", 8);
        devices[i].SerialNumber[7] = char('A' + i);
    }
    VR8Sim_SetDevices(devices.data(), unsigned(devices.size()));
    tVR8_DeviceData list[VR8_DEVICE_LIST_CAPACITY + 1];
    // The extra record at the end is filled with a pattern that none of the ports begins with, so
    // a write past the capacity would change its first byte.
    std::memset(list, 0x5A, sizeof list);
    unsigned count = 0;
    const unsigned capacity = VR8_DEVICE_LIST_CAPACITY;
    QCOMPARE(VR8_GetDeviceList(list, &count, &capacity), 0);
    // The count tells how many records were written, not how many devices exist.
    QCOMPARE(count, 10u);
    for (unsigned i = 0; i < count; ++i)
        QCOMPARE(std::memcmp(&list[i], &devices[i], sizeof list[i]), 0);
    QCOMPARE(static_cast<unsigned char>(list[10].Port[0]), 0x5Au); // nothing beyond the capacity
}

void tst_VR8SDKEvents::captureImage()
{
    D().Start();
    D().Drive = false;
    FeedLayoutSheet(MakeLayout(1, 1, 1)); // 210 x 297 mm
    VR8TestDriver::Drain();
    unsigned size = 0;
    QCOMPARE(VR8_GetCaptureResult(nullptr, nullptr, &size, nullptr), int(VR8_ERR_STATE)); // not captured yet
    QCOMPARE(VR8_StartCapture(), 0);
    // A sheet is captured once. A second start is refused even before event 5 of the first has
    // been delivered.
    QCOMPARE(VR8_StartCapture(), int(VR8_ERR_STATE));
    // Begins with the opposite of the expected answer, so that VR8_BARCODE_NONE must come from the
    // call.
    VR8_eBarcodeResult result = VR8_BARCODE_READ;
    tVR8_BarcodeData payload{};
    QCOMPARE(VR8_GetCaptureResult(&result, &payload, &size, nullptr), 0);
    // A sheet of 210 x 297 mm at 300 dots per inch: 210 / 25.4 x 300 is about 2480 and 297 / 25.4
    // x 300 about 3508. With 8 bits per pixel the size in bytes is their product.
    QCOMPARE(size, 2480u * 3508u);
    QCOMPARE(result, VR8_BARCODE_NONE);
    std::vector<unsigned char> pixels(size);
    tVR8_Image image{};
    image.pData = pixels.data();
    // One byte less than needed must be refused. The full size is accepted right after, so the
    // refused attempt does not use up the result.
    unsigned small = size - 1;
    QCOMPARE(VR8_GetCaptureResult(&result, &payload, &small, &image), int(VR8_ERR_BUFFER_TOO_SMALL));
    QCOMPARE(VR8_GetCaptureResult(&result, &payload, &size, &image), 0);
    QCOMPARE(image.Width, 2480u);
    QCOMPARE(image.Height, 3508u);
    QCOMPARE(image.BitPerPixel, 8u);
    QCOMPARE(pixels[size / 2], static_cast<unsigned char>(255));

    // A sheet with its own image and QR code; a sheet too long for the instrument fails with 205.
    D().Start();
    D().Drive = false;
    std::vector<unsigned char> own(40 * 30);
    // The values count up and wrap after 255, so a shifted or transposed image would differ from
    // the original.
    for (size_t i = 0; i < own.size(); ++i)
        own[i] = static_cast<unsigned char>(i);
    tVR8_Image ownImage{40, 30, 8, 0, own.data()};
    tVR8_BarcodeData code{};
    std::memcpy(code.Instrument, "VR-8", 4);
    std::memcpy(code.ChartId, "CHART", 5);
    VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
    QCOMPARE(VR8Sim_SheetSetImage(sheet, &ownImage), 0);
    VR8Sim_SheetSetBarcode(sheet, VR8_BARCODE_READ, &code);
    VR8Sim_FeedSheet(sheet);
    VR8Sim_SheetFree(sheet);
    VR8TestDriver::Drain();
    // No Drain follows the capture here. The result can be fetched at once, and event 5 stays in
    // the queue, which the check after the exit depends on.
    QCOMPARE(VR8_StartCapture(), 0);
    QCOMPARE(VR8_GetCaptureResult(&result, &payload, &size, nullptr), 0);
    QCOMPARE(size, 1200u);
    std::vector<unsigned char> back(size);
    tVR8_Image backImage{};
    backImage.pData = back.data();
    QCOMPARE(VR8_GetCaptureResult(&result, &payload, &size, &backImage), 0);
    QVERIFY(back == own);
    QCOMPARE(result, VR8_BARCODE_READ);
    QCOMPARE(std::memcmp(&payload, &code, sizeof code), 0);
    const unsigned zero = 0;
    QCOMPARE(VR8_ExitMeasurement(&zero, nullptr), 0); // an unfinished sheet: stopped
    VR8TestDriver::Drain();
    // Event 5 was still waiting for delivery when the sheet stopped: it is dropped with the sheet.
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3, 10})));

    D().Start();
    D().Drive = false;
    tVR8_ChartCoordinate tooLong = MakeLayout(1, 1, 1);
    tooLong.Height = 170000; // 1.7 m
    FeedLayoutSheet(tooLong);
    VR8TestDriver::Drain();
    // The call itself succeeds; that the sheet is too long is reported later by event 205. No
    // capture result exists afterwards.
    QCOMPARE(VR8_StartCapture(), 0);
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 3, 205})));
    QCOMPARE(VR8_GetCaptureResult(&result, &payload, &size, nullptr), int(VR8_ERR_STATE));
}

void tst_VR8SDKEvents::networkSetting_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<int>("result");
    QTest::newRow("automatic") << QByteArray("Lab-01") << 0u << QByteArray("0.0.0.0") << QByteArray("0.0.0.0") << 0;
    QTest::newRow("fixed") << QByteArray(".5a") << 1u << QByteArray("192.168.1.20") << QByteArray("255.255.255.0") << 0;
    QTest::newRow("16 characters") << QByteArray("ABCDEFGHIJKLMNOP") << 0u << QByteArray("0.0.0.0") << QByteArray("0.0.0.0") << 0;
    // A name made of digits, or of digits and dots as in the next row, is refused, while one with
    // a letter such as .5a is accepted.
    QTest::newRow("digits only") << QByteArray("1234") << 0u << QByteArray("0.0.0.0") << QByteArray("0.0.0.0") << int(VR8_ERR_ARGUMENT);
    QTest::newRow("address as name") << QByteArray("192.168.0.1") << 0u << QByteArray("0.0.0.0") << QByteArray("0.0.0.0") << int(VR8_ERR_ARGUMENT);
    QTest::newRow("empty name") << QByteArray() << 0u << QByteArray("0.0.0.0") << QByteArray("0.0.0.0") << int(VR8_ERR_ARGUMENT);
    QTest::newRow("blank in name") << QByteArray("Lab 01") << 0u << QByteArray("0.0.0.0") << QByteArray("0.0.0.0") << int(VR8_ERR_ARGUMENT);
    QTest::newRow("fixed without address") << QByteArray("Lab") << 1u << QByteArray("0.0.0.0") << QByteArray("255.255.0.0") << int(VR8_ERR_ARGUMENT);
    QTest::newRow("fixed with a broken mask") << QByteArray("Lab") << 1u << QByteArray("10.0.0.2") << QByteArray("255.0.255.0") << int(VR8_ERR_ARGUMENT);
    QTest::newRow("unknown mode") << QByteArray("Lab") << 2u << QByteArray("10.0.0.2") << QByteArray("255.0.0.0") << int(VR8_ERR_ARGUMENT);
}

void tst_VR8SDKEvents::networkSetting()
{
    QFETCH(QByteArray, name);
    QFETCH(unsigned, mode);
    QFETCH(QByteArray, ip);
    QFETCH(QByteArray, mask);
    QFETCH(int, result);
    D().Start();
    tVR8_NetworkSetting before{};
    QCOMPARE(VR8_GetNetworkSetting(&before), 0);
    QCOMPARE(QByteArray(before.NetworkName, 12), QByteArray("VR8-V8000001"));
    tVR8_NetworkSetting setting{};
    // Copied into a zeroed structure, so a name shorter than the field is followed by zeros. The
    // comparison of whole structures below relies on that.
    std::memcpy(setting.NetworkName, name.constData(), size_t(name.size()));
    setting.AddressMode = mode;
    unsigned a[4], m[4];
    QVERIFY(std::sscanf(ip.constData(), "%u.%u.%u.%u", &a[0], &a[1], &a[2], &a[3]) == 4);
    QVERIFY(std::sscanf(mask.constData(), "%u.%u.%u.%u", &m[0], &m[1], &m[2], &m[3]) == 4);
    for (int i = 0; i < 4; ++i) {
        setting.IPAddress[i] = uint8_t(a[i]);
        setting.SubnetMask[i] = uint8_t(m[i]);
    }
    QCOMPARE(VR8_SetNetworkSetting(&setting), result);
    tVR8_NetworkSetting after{};
    QCOMPARE(VR8_GetNetworkSetting(&after), 0);
    // An accepted setting must read back byte for byte, and a refused one must leave the earlier
    // setting wholly unchanged, including the fields that were valid in themselves.
    QCOMPARE(std::memcmp(&after, result == 0 ? &setting : &before, sizeof after), 0);
    VR8_Disconnect();
    QCOMPARE(VR8_GetNetworkSetting(&after), int(VR8_ERR_NOT_CONNECTED));
}

void tst_VR8SDKEvents::statusWords()
{
    D().Start();
    QCOMPARE(StatusWord(offsetof(tVR8_Status, State)), unsigned(VR8_STATE_STANDBY));
    VR8Sim_SetCoverOpen(1);
    QCOMPARE(StatusWord(offsetof(tVR8_Status, State)), unsigned(VR8_STATE_COVER_OPEN));
    VR8Sim_SetCoverOpen(0);
    QCOMPARE(VR8Sim_SetStatusWord(24, 1), -1); // the program's own word
    // Offset 2 is not the start of a four-byte word. The two offsets accepted below are 20 for
    // AutoFeedContinue and 16 for State, as the status read after them shows.
    QCOMPARE(VR8Sim_SetStatusWord(2, 1), -1);
    QCOMPARE(VR8Sim_SetStatusWord(20, 1), 0);
    QCOMPARE(VR8Sim_SetStatusWord(16, 55), 0);
    tVR8_Status status{};
    // Set by the program before the call, to show that VR8_GetStatus fills in the other words but
    // does not touch this one.
    status.PeriodicCalibration = 1;
    QCOMPARE(VR8_GetStatus(&status), 0);
    QCOMPARE(status.AutoFeedContinue, 1u);
    QCOMPARE(status.State, 55u);
    QCOMPARE(status.PeriodicCalibration, 1u); // left as the program wrote it
    VR8Sim_ClearStatusWords();
    QCOMPARE(StatusWord(offsetof(tVR8_Status, AutoFeedContinue)), 0u);

    // Opening the cover during a sheet ends it with event 101; the instrument feeds nothing while it is open.
    D().Drive = false;
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    VR8TestDriver::Drain();
    VR8Sim_SetCoverOpen(1);
    // This sheet is put in while the cover is open. It raises nothing yet and waits in the feeder
    // until the cover closes, which then gives event 1 and event 3.
    FeedLayoutSheet(MakeLayout(1, 1, 1));
    VR8TestDriver::Drain();
    // Closing the cover while idle made the instrument ready again: it said so (the second 1).
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 1, 3, 101})));
    VR8Sim_SetCoverOpen(0);
    VR8TestDriver::Drain();
    QCOMPARE(Text(D().EventNumbers()), Text((Events{1, 1, 3, 101, 1, 3})));
}

void tst_VR8SDKEvents::waitingForSheetWhenReady_data()
{
    // A scenario is a line of words separated by blanks, which the test carries out one after the
    // other. A new scenario needs no code as long as it uses the words known there.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<Events>("expected");
    QTest::newRow("connected") << "connect" << Events{1};
    QTest::newRow("connected, periodic calibration due") << "due connect" << Events{1};
    // Event 1 is not lost when nobody listens at the time of connecting. It reaches the handler
    // once that is registered.
    QTest::newRow("handler registered after connecting") << "unregister connect register" << Events{1};
    QTest::newRow("connected again") << "connect disconnect connect" << Events{1, 1};
    QTest::newRow("cover opened and closed") << "connect open close" << Events{1, 1};
    QTest::newRow("cover closed, not connected") << "open close" << Events{};
    QTest::newRow("another computer took it") << "connect other" << Events{1, 0};
    QTest::newRow("fatal error") << "connect fatal" << Events{1, 301};
    // Neither the paper jam nor the stop after it makes the instrument report that it is ready, so
    // no second event 1 is expected.
    QTest::newRow("paper jam, then a stop") << "connect jam stop" << Events{1, 102};
    QTest::newRow("cover opened during a sheet, then closed") << "connect feed open close" << Events{1, 3, 101, 1};
}

void tst_VR8SDKEvents::waitingForSheetWhenReady()
{
    // Event 1 is the instrument's own: raised once whenever it becomes ready with no sheet inside.
    QFETCH(QString, steps);
    QFETCH(Events, expected);
    D().Start(false);
    tVR8_DeviceData device{};
    device.ConnectionType = VR8_CONNECTION_USB;
    qstrncpy(device.Port, "vr8sim0", sizeof device.Port);
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step == "due")
            VR8Sim_SetCalibrationDue(1);
        else if (step == "connect") {
            const int connected = VR8_Connect(&device, "test");
            // Both answers mean that the connection stands, so the scenario with calibration due
            // goes on like the plain one.
            QVERIFY(connected == VR8_OK || connected == VR8_RESULT_CALIBRATION_DUE);
        }
        else if (step == "disconnect")
            QCOMPARE(VR8_Disconnect(), 0);
        else if (step == "unregister")
            QCOMPARE(VR8_RegisterDeviceEventHandler(nullptr), 0);
        else if (step == "register")
            QCOMPARE(VR8_RegisterDeviceEventHandler(&VR8TestDriver::Handler), 0);
        else if (step == "open" || step == "close")
            VR8Sim_SetCoverOpen(step == "open");
        else if (step == "other" || step == "fatal" || step == "jam")
            VR8Sim_RaiseEvent(step == "other" ? VR8_SDK_ANOTHER_CLIENT
                                              : (step == "fatal" ? VR8_SDK_FATAL_ERROR : VR8_SDK_PAPER_JAM), 0, 0, 0);
        else if (step == "feed") {
            // With driving off the sheet rests at event 3, so that the following step finds it
            // inside the instrument.
            D().Drive = false;
            FeedLayoutSheet(MakeLayout(1, 1, 1));
        } else if (step == "stop") {
            const bool next = false;
            QCOMPARE(VR8_StopMeasurement(&next), 0);
        }
        // Delivers the events of one step before the next step begins. Events still queued could
        // otherwise be dropped along with their sheet and be missing from the list.
        VR8TestDriver::Drain();
    }
    QCOMPARE(Text(D().EventNumbers()), Text(expected));
}

void tst_VR8SDKEvents::tileMeasurement()
{
    D().Start();
    // Without strips the measurement has to fail, which needs the built-in ones removed first, as
    // they would otherwise answer.
    VR8Sim_SetTileStrip(nullptr, 0); // take the built-in strips out
    std::vector<float> out(7 * VR8_BLOCK_VALUES, -1.0f);
    QCOMPARE(JIG_TileMeasurement(out.data(), 7), int(VR8_ERR_NO_TILES));
    std::vector<float> strip;
    for (int i = 0; i < 7; ++i) {
        const auto b = TaggedBlock(0.05f + 0.1f * i);
        strip.insert(strip.end(), b.begin(), b.end());
    }
    QCOMPARE(VR8Sim_SetTileStrip(strip.data(), 7), 0);
    VR8Sim_SetCoverOpen(1);
    // An open cover stops the measurement although a strip is laid. Closing it is enough for the
    // next call to succeed.
    QCOMPARE(JIG_TileMeasurement(out.data(), 7), int(VR8_ERR_COVER_OPEN));
    VR8Sim_SetCoverOpen(0);
    QCOMPARE(JIG_TileMeasurement(out.data(), 7), 0);
    QVERIFY(out == strip);
    VR8_Disconnect();
    QCOMPARE(JIG_TileMeasurement(out.data(), 7), int(VR8_ERR_NOT_CONNECTED));
}

void tst_VR8SDKEvents::builtInTileStrips()
{
    // The strip the tile dialog asks for lies: it writes strip 1 into the first 7 records of one buffer
    // and strip 2 into the 7 after them, so records that go 7 past the last strip 1's are strip 2's.
    D().Start();
    // The length of one strip in floats. Used as an offset it leads to the eighth record of a
    // buffer, the place where strip 2 belongs.
    const size_t strip = 7 * VR8_BLOCK_VALUES;
    std::vector<float> dialog(2 * strip), other(2 * strip), expected(2 * strip);
    for (unsigned tile = 0; tile < 14; ++tile) {
        float* block = expected.data() + tile * VR8_BLOCK_VALUES;
        QCOMPARE(VR8Sim_BuiltInTileBlock(tile, block), 0);
        QVERIFY(SpectralBlockIsValid(block));
        QCOMPARE(block[SPECTRAL_BLOCK_SOURCE], float(SPECTRAL_SOURCE_TILE));
    }
    float dummy[VR8_BLOCK_VALUES];
    // The built-in blocks are numbered 0 to 13, seven for each strip, so 14 is the first number
    // refused.
    QCOMPARE(VR8Sim_BuiltInTileBlock(14, dummy), -1);
    const std::vector<float> strip1(expected.begin(), expected.begin() + long(strip));
    const std::vector<float> strip2(expected.begin() + long(strip), expected.end());
    // Copies a part of a buffer out so that it can be compared with a whole strip. The casts to
    // long give the iterators a signed distance.
    auto measured = [](const std::vector<float>& buffer, size_t at, size_t count) {
        return std::vector<float>(buffer.begin() + long(at), buffer.begin() + long(at + count));
    };

    // Strip 1, strip 2.
    QCOMPARE(JIG_TileMeasurement(dialog.data(), 7), 0);
    QCOMPARE(JIG_TileMeasurement(dialog.data() + strip, 7), 0);
    QVERIFY(dialog == expected);
    // Back: strip 1 again, then strip 2 again.
    std::fill(dialog.begin(), dialog.end(), 0.0f);
    // The buffer was zeroed just before, so strip 1 can match here only if the call wrote it
    // again.
    QCOMPARE(JIG_TileMeasurement(dialog.data(), 7), 0);
    QVERIFY(measured(dialog, 0, strip) == strip1);
    // Asking again for the same place means repeating the strip, not going on to the next one.
    QCOMPARE(JIG_TileMeasurement(dialog.data(), 7), 0);
    QVERIFY(measured(dialog, 0, strip) == strip1);
    // A failed strip 2 changes nothing: the next try is strip 2 still.
    VR8Sim_SetCoverOpen(1);
    QCOMPARE(JIG_TileMeasurement(dialog.data() + strip, 7), int(VR8_ERR_COVER_OPEN));
    VR8Sim_SetCoverOpen(0);
    QCOMPARE(JIG_TileMeasurement(dialog.data() + strip, 7), 0);
    QVERIFY(dialog == expected);
    // Another dialog's buffer, after strip 2 of this one: strip 1, then its strip 2.
    QCOMPARE(JIG_TileMeasurement(other.data(), 7), 0);
    // The distance is counted from where strip 1 was last written, which is now this other buffer,
    // so its second half gets strip 2.
    QCOMPARE(JIG_TileMeasurement(other.data() + strip, 7), 0);
    QVERIFY(other == expected);

    // After a new connection the next strip is strip 1, wherever it goes.
    QCOMPARE(JIG_TileMeasurement(dialog.data(), 7), 0);
    VR8_Disconnect();
    tVR8_DeviceData device{};
    device.ConnectionType = VR8_CONNECTION_USB;
    qstrncpy(device.Port, "vr8sim0", sizeof device.Port);
    QCOMPARE(VR8_Connect(&device, "test (host)"), 0);
    // The target lies seven records past the last strip 1, which would mean strip 2 on the old
    // connection. Strip 1 comes instead, because the disconnect made the simulator forget that
    // place.
    QCOMPARE(JIG_TileMeasurement(dialog.data() + strip, 7), 0);
    QVERIFY(measured(dialog, strip, strip) == strip1);

    // A laid strip replaces them until the built-in ones are asked for again.
    std::vector<float> laid(strip, 0.0f);
    QCOMPARE(VR8Sim_SetTileStrip(laid.data(), 7), 0);
    QCOMPARE(JIG_TileMeasurement(dialog.data(), 7), 0);
    QVERIFY(measured(dialog, 0, strip) == laid);
    VR8Sim_UseBuiltInTiles();
    // Again the second half of the buffer, and again strip 1: going back to the built-in strips
    // starts the sequence anew.
    QCOMPARE(JIG_TileMeasurement(dialog.data() + strip, 7), 0);
    QVERIFY(measured(dialog, strip, strip) == strip1);

    // With a measuring time the call blocks at least that long.
    VR8Sim_SetTileMeasurementTime(150);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(JIG_TileMeasurement(other.data(), 7), 0);
    // The clock runs on the calling thread, so it measures the time the call itself took before it
    // returned.
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY(measured(other, 0, strip) == strip1);
    QCOMPARE(JIG_TileMeasurement(other.data() + strip, 7), 0);
    QVERIFY(other == expected);
    // The checks above tell the strips apart only if their contents differ, and this makes sure of
    // it.
    QVERIFY(strip1 != strip2);
}

void tst_VR8SDKEvents::scriptedStates()
{
    D().Start();
    const uint32_t states[] = { 101, 101, 1 };
    VR8Sim_ScriptStates(states, 3);
    VR8Sim_SetCoverOpen(1); // the real state after the script
    QList<uint32_t> read;
    // Four reads for three scripted states: each read uses up one of them, and the fourth returns
    // the real state, 101 for the open cover.
    for (int i = 0; i < 4; ++i) {
        tVR8_Status status{};
        QCOMPARE(VR8_GetStatus(&status), 0);
        read << status.State;
    }
    QCOMPARE(read, (QList<uint32_t>{ 101, 101, 1, 101 }));
}

void tst_VR8SDKEvents::manualClipping()
{
    // A sheet fed with a layout through the hooks: each quadrilateral takes the layout's area lying in it.
    D().Start();
    D().Drive = false;
    tVR8_ChartCoordinate layout = MakeLayout(2, 2, 3); // areas at y 10 mm and 39 mm, centres 12 mm apart
    FeedLayoutSheet(layout);
    VR8TestDriver::Drain();
    tVR8_ClipRects rect{};
    rect.Count = 1;
    // The corners run left to right, first the upper pair, then the lower. The second area spans x
    // 1000 to 4400 and y 3900 to 6100 and lies inside; the first ends at y 3200, above the upper
    // edge at 3400.
    rect.Rects[0] = { 500, 3400, 4500, 3400, 500, 6500, 4500, 6500 }; // around the second area
    QCOMPARE(VR8_ClippingChart(&rect), int(VR8_ERR_STATE)); // nothing captured yet
    QCOMPARE(VR8_StartCapture(), 0);
    QCOMPARE(VR8_ClippingChart(&rect), 0);
    unsigned found = 9;
    tVR8_BarcodeData payload{};
    tVR8_ChartCoordinate coordinate{};
    // This answer reports the missing barcode, not a failed recognition. The coordinate is filled
    // in all the same and is checked below.
    QCOMPARE(VR8_GetPatchRecogResult(&found, &payload, nullptr, &coordinate), int(VR8_RESULT_NO_BARCODE));
    QCOMPARE(found, 0u);
    QCOMPARE(coordinate.Width, 21000);
    QCOMPARE(coordinate.AreaCount, 1);
    QCOMPARE(coordinate.PatchCount, 6);
    QCOMPARE(coordinate.AreaCoordinate[0].LeftTopY, layout.AreaCoordinate[1].LeftTopY);
    QCOMPARE(coordinate.Clip, 0);
    QVERIFY(!coordinate.Image.pData);
    std::vector<unsigned char> pixels(size_t(VR8_IMAGE_MAX_WIDTH) * VR8_IMAGE_MAX_HEIGHT);
    tVR8_Image image{};
    image.pData = pixels.data();
    // Without a place for the points the call still delivers the image, and its answer says that
    // the points were left out.
    QCOMPARE(VR8_GetChartImage(&image, nullptr, nullptr), int(VR8_RESULT_NO_POINTS));
    QCOMPARE(image.Width, 2480u);
    std::vector<tVR8_PatchMeasurePoint> points(6);
    unsigned count = 6;
    QCOMPARE(VR8_GetChartImage(&image, points.data(), &count), 0);
    QCOMPARE(count, 6u);
    QCOMPARE(points[5].Area, 0); // numbered among the clipped areas
    QCOMPARE(points[5].Row, 1);
    QCOMPARE(points[5].Column, 2);
    // Column 2 of the clipped area: 1000 + 2400 + 500 = 3900. The point keeps its position on the
    // sheet, although its area number starts again at 0.
    QCOMPARE(points[5].X, 1000 + 2 * 1200 + 500);
    QCOMPARE(points[5].Y, layout.AreaCoordinate[1].LeftTopY + 1200 + 500);
    // Fewer places than points: what fits, and the answer says the buffer was too small.
    count = 4;
    QCOMPARE(VR8_GetChartImage(&image, points.data(), &count), int(VR8_ERR_BUFFER_TOO_SMALL));
    QCOMPARE(count, 4u);
    // The width and height given here state how much room there is, so 100 x 100 is too small,
    // however large the memory behind the pointer may be.
    tVR8_Image small{100, 100, 8, 0, pixels.data()};
    QCOMPARE(VR8_GetChartImage(&small, nullptr, nullptr), int(VR8_ERR_BUFFER_TOO_SMALL));

    // A quadrilateral holding only part of an area takes nothing from it.
    rect.Rects[0] = { 500, 500, 3000, 500, 500, 3000, 3000, 3000 };
    // The first area runs from x 1000 to 4400 and the quadrilateral ends at 3000, so the area is
    // cut and not taken. The call still succeeds, and its empty result replaces the area clipped
    // before.
    QCOMPARE(VR8_ClippingChart(&rect), 0);
    QCOMPARE(VR8_GetPatchRecogResult(&found, &payload, nullptr, &coordinate), int(VR8_RESULT_NO_BARCODE));
    QCOMPARE(coordinate.AreaCount, 0);
    QCOMPARE(coordinate.PatchCount, 0);
}

// Sets up a QCoreApplication without a graphical interface. The tests need it for the event loop
// that Drain, the timers and the worker thread rely on.
QTEST_GUILESS_MAIN(tst_VR8SDKEvents)
#include "tst_VR8SDKEvents.moc"
