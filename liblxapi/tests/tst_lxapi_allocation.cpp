// A factory-data read allocates a fixed number of times whatever its size: the answer's storage is
// reserved once from the expected size, never per report.
#include <QtTest>

#include "LxAllocatorHook.h"
#include "LxTestSupport.h"

using lxtest::g_allocations;

// Measures heap allocations as the difference of a program-wide counter around one read, and
// compares reads of very different length. The device is opened once and each kind is read once
// before the test proper, so that first-use growth stays out of the figures.
class TestLxapiAllocation : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<cITervanSDK> m_device;
    // The destination records are allocated with the test object, so they never count towards a
    // read.
    std::unique_ptr<tFACTORYDATA> m_factory = std::make_unique<tFACTORYDATA>();
    std::unique_ptr<tCALIBDATA> m_calib = std::make_unique<tCALIBDATA>();

    long AllocationsOfRead(uint32_t kind)
    {
        void* record = kind == FACTORY_DEVICEID ? static_cast<void*>(&m_factory->deviceId)
                       : kind == FACTORY_MAIN   ? static_cast<void*>(&m_factory->main)
                                                : static_cast<void*>(m_calib.get());
        const int32_t size = kind == FACTORY_DEVICEID ? kDeviceIdSize : kind == FACTORY_MAIN ? kMainFactorySize
                                                                                             : kCalibSize;
        // The size has to belong to the same kind as the record pointer, hence the two matching
        // selections above.
        tDEVIOFACTORYDATA request = {FACTORY_READ, kind, size, record};
        const long before = g_allocations.load();
        const int32_t result = m_device->CtrlFactoryData(&request);
        const long used = g_allocations.load() - before;
        // A failed read gives -1, which no real count can equal.
        return result == 0 ? used : -1;
    }

private slots:
    void initTestCase()
    {
        m_device = lxtest::OpenSimulated();
        QVERIFY(m_device->isOpened());
        // The first reads size the simulator's queue and log once.
        for (uint32_t kind : {FACTORY_MAIN, FACTORY_CALIB, FACTORY_DEVICEID}) QVERIFY(AllocationsOfRead(kind) >= 0);
    }

    void readsDifferOnlyByAConstant()
    {
        const long deviceId = AllocationsOfRead(FACTORY_DEVICEID);  // 1 report
        const long calib = AllocationsOfRead(FACTORY_CALIB);        // 52 reports
        const long main = AllocationsOfRead(FACTORY_MAIN);          // 565 reports
        qInfo("allocations per read: device ID %ld, calibration %ld, main data %ld", deviceId, calib, main);
        // Needed before the comparisons: three failed reads would all give -1, compare equal and
        // also pass the upper limit.
        QVERIFY(deviceId >= 0);
        QCOMPARE(calib, deviceId);
        QCOMPARE(main, deviceId);
        QVERIFY2(deviceId <= 4, qPrintable(QString::number(deviceId)));
    }
};

QTEST_GUILESS_MAIN(TestLxapiAllocation)
#include "tst_lxapi_allocation.moc"
