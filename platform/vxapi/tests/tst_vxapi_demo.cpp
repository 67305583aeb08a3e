// The demo mode: MERVIK_HANDHELD names the instrument that is attached when the library starts, and the
// control file takes the button presses.  The environment is read once per process, so this test has a
// process of its own.
#include "vxAPI.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <lxcolor.h>

class TestVxApiDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namedInstrumentIsAttached();
    void controlFileDrivesTheButton();

private:
    QTemporaryDir m_dir;
};

void TestVxApiDemo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Before the first call into the library.
    qputenv("MERVIK_HANDHELD", "vr-3 WL");
    qputenv("MERVIK_HANDHELD_CONTROL", QFile::encodeName(m_dir.filePath("control")));
}

void TestVxApiDemo::namedInstrumentIsAttached()
{
    DIHANDLE handle = nullptr;
    QCOMPARE(DIEnumDevice(&handle), int(DI_OK));
    DI_DEVINFO info{};
    QCOMPARE(DIGetDevInfo(handle, &info), int(DI_OK));
    QCOMPARE(info.ModelNumber, uint32_t(DI_MODEL_VR3WL));
    QVERIFY(info.SerialNumber != 0);

    // It holds the light of a tri-band viewing booth lamp (F11), to be imported as a user illuminant.
    float spd[DI_ILLUMINANT_VALUES];
    QCOMPARE(DIGetUserIlluminant(handle, spd), int(DI_OK));
    const tILLUMINANT* table = nullptr;
    int count = 0;
    QCOMPARE(GetIlluminantTable(&table, &count), 0);
    const tILLUMINANT* f11 = nullptr;
    for (int i = 0; i < count; ++i)
        if (table[i].identifier == ILLUMINANT_F11)
            f11 = &table[i];
    QVERIFY(f11);
    QVERIFY(std::equal(spd, spd + DI_ILLUMINANT_VALUES, f11->value));
    QCOMPARE(DICloseDevice(handle), int(DI_OK));
}

void TestVxApiDemo::controlFileDrivesTheButton()
{
    DIHANDLE handle = nullptr;
    QCOMPARE(DIEnumDevice(&handle), int(DI_OK));
    const int on = 1;
    QCOMPARE(DISetProperty(handle, DI_PROPERTY_PC_MODE, &on), int(DI_OK));
    QFile file(m_dir.filePath("control"));
    QVERIFY(file.open(QIODevice::Append));
    file.write("click\n");
    file.close();
    uint32_t status[2] = {};
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 1u);
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
    QCOMPARE(DIGetNumSamples(handle), 1);
}

QTEST_GUILESS_MAIN(TestVxApiDemo)
#include "tst_vxapi_demo.moc"
