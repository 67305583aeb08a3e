/*
 * Drives the simulated instrument through whole sheets in tests and keeps what came back for later
 * checks. Start resets the instrument, registers the static handler and connects; Drain then runs
 * the Qt event loop so that events are delivered. The handler records each event, calls the test's
 * own callback and, while Drive is set, lets Step make the next SDK call, which takes the sheet on
 * to its next event. All of this lives in one shared object, so settings for a test belong after
 * Start, which puts them back to their defaults. MakeLayout builds regular chart layouts for such
 * tests.
 */
#ifndef VR8TESTDRIVER_H
#define VR8TESTDRIVER_H

// A small stand-in for the program's side of the SDK in the tests: a handler that records every event
// and, when asked, answers each step of a sheet the way the program's controller does.
#include "VR8SDKSimulator.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <vector>

struct VR8RecordedEvent {
    unsigned Event, JobId, Sheet, Count;
    QThread* Thread;
    int Depth; // handler calls in progress when it was delivered (1 = not nested)
};

class VR8TestDriver
{
public:
    static VR8TestDriver& Instance()
    {
        // Created on first use and kept until the program ends, so recorded data carries over from
        // test to test until Start clears it.
        static VR8TestDriver driver;
        return driver;
    }

    static void Handler(VR8_eSDKStatus event, unsigned jobId, unsigned sheet, unsigned count)
    {
        VR8TestDriver& d = Instance();
        ++d.m_depth;
        // Recorded before the callback runs, so OnEvent already finds its own event at the end of
        // Events. If the callback runs the event loop and another event arrives, that one is
        // recorded with depth 2.
        d.Events.push_back(VR8RecordedEvent{unsigned(event), jobId, sheet, count, QThread::currentThread(), d.m_depth});
        if (d.OnEvent)
            d.OnEvent(unsigned(event), jobId, count);
        // Read after OnEvent, so a callback can clear Drive to keep this very event from being
        // answered.
        if (d.Drive)
            d.Step(unsigned(event), count);
        --d.m_depth;
    }

    // Fresh instrument, this handler registered, connected.
    void Start(bool connect = true)
    {
        // The reset comes before registering and connecting, so that both apply to the fresh
        // instrument.
        VR8Sim_Reset();
        Events.clear();
        Blocks.clear();
        Positions.clear();
        OnEvent = nullptr;
        Drive = true;
        RecognitionMode = VR8_RECOG_AUTO;
        Coordinate = tVR8_ChartCoordinate{};
        MatrixRows = MatrixColumns = 0;
        Found = tVR8_ChartCoordinate{};
        Reliability = 0;
        StepResults.clear();
        VR8_RegisterDeviceEventHandler(&VR8TestDriver::Handler);
        if (connect) {
            tVR8_DeviceData device{};
            device.ConnectionType = VR8_CONNECTION_USB;
            qstrncpy(device.Port, "vr8sim0", sizeof device.Port);
            VR8_Connect(&device, "test (host)");
        }
    }

    // Lets the event loop deliver until nothing is pending.
    static void Drain()
    {
        // Bounded, so a test whose events never run out still gets back here instead of hanging;
        // it then returns with events still pending.
        for (int i = 0; i < 10000; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (VR8Sim_PendingEvents() == 0) {
                // An empty queue is confirmed by a second pass, because handlers run in the first
                // may have left further work in the event loop.
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                if (VR8Sim_PendingEvents() == 0)
                    return;
            }
        }
    }

    std::vector<unsigned> EventNumbers() const
    {
        std::vector<unsigned> numbers;
        for (const auto& e : Events)
            numbers.push_back(e.Event);
        return numbers;
    }

    // The controller's answer to each step of a sheet.
    void Step(unsigned event, unsigned count)
    {
        switch (event) {
        case VR8_SDK_FEED_DONE:
            StepResults.push_back(VR8_StartCapture());
            break;
        case VR8_SDK_CAPTURE_DONE: {
            VR8_eBarcodeResult result = VR8_BARCODE_NONE;
            tVR8_BarcodeData payload{};
            unsigned size = 0;
            // Asked twice: without an image the call gives the buffer size, and the second call
            // fills a buffer of that size.
            StepResults.push_back(VR8_GetCaptureResult(&result, &payload, &size, nullptr));
            std::vector<unsigned char> pixels(size);
            tVR8_Image image{};
            image.pData = pixels.data();
            StepResults.push_back(VR8_GetCaptureResult(&result, &payload, &size, &image));
            const unsigned mode = RecognitionMode;
            // Matrix mode passes the grid to look for, automatic mode passes no hints, and any
            // other mode passes Coordinate as the expected layout.
            if (mode == VR8_RECOG_MATRIX)
                StepResults.push_back(VR8_StartPatchRecognition(&mode, nullptr, nullptr, &MatrixRows, &MatrixColumns));
            else
                StepResults.push_back(VR8_StartPatchRecognition(&mode, mode == VR8_RECOG_AUTO ? nullptr : &Coordinate,
                                                                nullptr, nullptr, nullptr));
            break;
        }
        case VR8_SDK_RECOGNITION_DONE: {
            unsigned reliability = 0;
            tVR8_ChartCoordinate found{};
            StepResults.push_back(VR8_GetPatchRecognitionResult2(&reliability, nullptr, &found));
            Reliability = reliability;
            Found = found;
            Points.assign(size_t(found.PatchCount), tVR8_PatchMeasurePoint{});
            unsigned n = unsigned(Points.size());
            // Skipped when no patch was found, as there is then no buffer to fill.
            if (n)
                StepResults.push_back(VR8_GetMeasurePoint(Points.data(), &n));
            const unsigned area = 2, one = 1;
            StepResults.push_back(VR8_StartMeasurement2(&area, &one));
            break;
        }
        case VR8_SDK_PATCH_DATA:
            // The count is taken as a running total, and Blocks holds one entry per patch already
            // fetched. With 3 blocks stored and a count of 5, patches 3 and 4 are read; a repeated
            // count reads nothing.
            for (unsigned i = unsigned(Blocks.size()); i < count; ++i) {
                const unsigned option = VR8_OPTION_OUTPUT, value = VR8_OUTPUT_BLOCK;
                VR8_SetOption(&option, &value);
                std::vector<float> block(VR8_BLOCK_VALUES);
                tVR8_PatchPosition position{}, request{i, 0xFFFFFFFFu, 0xFFFFFFFFu};
                unsigned n = VR8_BLOCK_VALUES;
                StepResults.push_back(VR8_GetData(&position, block.data(), &n, &request));
                Blocks.push_back(block);
                Positions.push_back(position);
            }
            break;
        case VR8_SDK_SHEET_DONE: {
            const unsigned zero = 0;
            StepResults.push_back(VR8_ExitMeasurement(&zero, nullptr));
            break;
        }
        default:
            break;
        }
    }

    std::vector<VR8RecordedEvent> Events;
    // Optional hook for a test, run before the driver's own answer; Start removes it, so set it
    // afterwards.
    std::function<void(unsigned event, unsigned jobId, unsigned count)> OnEvent;
    bool Drive = true;
    unsigned RecognitionMode = VR8_RECOG_AUTO;
    tVR8_ChartCoordinate Coordinate{};
    unsigned MatrixRows = 0, MatrixColumns = 0; // the grid Matrix mode looks for
    // Return codes of Step's SDK calls in call order; a finished capture adds three. The
    // VR8_SetOption result is not kept.
    std::vector<int> StepResults;
    tVR8_ChartCoordinate Found{}; // the recognition result and its reliability
    unsigned Reliability = 0;
    std::vector<tVR8_PatchMeasurePoint> Points;
    std::vector<std::vector<float>> Blocks;
    std::vector<tVR8_PatchPosition> Positions;

private:
    // Raised and lowered by Handler around each delivery, so it is back at 0 between events and
    // Start need not reset it.
    int m_depth = 0;
};

// A layout of `areas` areas of rows x columns patches, 10 mm patches on a 12 mm step.
inline tVR8_ChartCoordinate MakeLayout(int areas, int rows, int columns)
{
    tVR8_ChartCoordinate c{};
    c.Width = 21000;
    c.Height = 29700;
    c.AreaCount = areas;
    c.PatchCount = areas * rows * columns;
    // The per-area arrays are written by index, so areas must not exceed VR8_MAX_AREAS.
    for (int a = 0; a < areas; ++a) {
        c.AreaLayout[a] = tVR8_AreaLayout{rows, columns, rows * columns};
        c.AreaCoordinate[a].LeftTopX = 1000;
        // Areas are stacked downwards, each 5 mm further than its rows need. With 5 rows the
        // second starts at 1000 + 5 * 1200 + 500 = 7500, while the first one's last patch ends at
        // 6800.
        c.AreaCoordinate[a].LeftTopY = 1000 + a * (rows * 1200 + 500);
        c.AreaCoordinate[a].PatchWidth = 1000;
        c.AreaCoordinate[a].PatchHeight = 1000;
        // Despite the name this is the step from one patch to the next, not the space between
        // them, which is 200.
        c.AreaCoordinate[a].PatchWidthGap = 1200;
        c.AreaCoordinate[a].PatchHeightGap = 1200;
    }
    return c;
}

#endif
