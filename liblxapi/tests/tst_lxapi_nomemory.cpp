// Memory exhausted inside the exported interface: no exception reaches the caller, opening answers 13
// with a null handle, an operation answers 15, and the next call after memory returns works.
#include <QtTest>

#include "LxTestSupport.h"
#include "lxAPI.h"

#include "LxAllocatorHook.h"

using lxtest::g_exhausted;

class TestLxapiNoMemory : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        g_exhausted = false;
        lxtest::ResetInterface();
    }
    void cleanupTestCase()
    {
        g_exhausted = false;
        lxtest::ResetInterface();
    }

    void openAnswers13WithANullHandle()
    {
        void* handle = reinterpret_cast<void*>(0x77);
        const long refusals = lxtest::g_nothrowRefusals.load();
        g_exhausted = true;
        const int32_t r = LXOpenDevice(&handle);
        g_exhausted = false;
        QCOMPARE(r, 13);
        QCOMPARE(handle, nullptr);
        // The device's own std::nothrow allocation was the one refused: its null answer is the path taken.
        QCOMPARE(lxtest::g_nothrowRefusals.load() - refusals, 1L);
        QCOMPARE(cTervanFactory::GetInstance().Count(), 0);
        QCOMPARE(LXOpenDevice(&handle), 0);
        QVERIFY(handle);
    }

    void operationAnswers15AndTheNextWorks()
    {
        void* handle = lxtest::OpenRemote();
        QVERIFY(handle);
        std::vector<tLX_LISTDATA> records(3);
        g_exhausted = true;
        const int32_t r = LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 3);
        g_exhausted = false;
        QCOMPARE(r, 15);
        QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 3), 0);
        QCOMPARE(records[0].date.year, 2026u);
    }
};

QTEST_GUILESS_MAIN(TestLxapiNoMemory)
#include "tst_lxapi_nomemory.moc"
