// The program as a person starts it: one instance per user, and its main
// window on a real (virtual) display.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

#include "CLanguage.h"
#include "CModel.h"
#include "MessageTables.h"
#include "Vocabulary.h"

namespace {

// Gives a started Mervik the time to come up; it listens for a second start
// from its very first step on.
bool WaitUntilListening(QProcess& process, int ms)
{
    QTest::qWait(ms);
    return process.state() == QProcess::Running;
}

void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondStartHandsOverAndExits();
    void silentFirstInstanceMakesTheSecondFail();
    void screenshotOfTheMainWindow();
};

void TestProgram::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QVERIFY2(QFileInfo::exists(QStringLiteral(MERVIK_PROGRAM)), MERVIK_PROGRAM);
}

void TestProgram::secondStartHandsOverAndExits()
{
    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.start(QStringLiteral(MERVIK_PROGRAM), QStringList());
    QVERIFY(first.waitForStarted());
    QVERIFY(WaitUntilListening(first, 4000));

    QProcess second;
    second.setProcessEnvironment(first.processEnvironment());
    second.start(QStringLiteral(MERVIK_PROGRAM), QStringList());
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    Stop(first);
}

void TestProgram::silentFirstInstanceMakesTheSecondFail()
{
    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.start(QStringLiteral(MERVIK_PROGRAM), QStringList());
    QVERIFY(first.waitForStarted());
    QVERIFY(WaitUntilListening(first, 4000));
    // A first instance that does not answer within 5000 ms: the second start
    // gives up with -1.
    ::kill(pid_t(first.processId()), SIGSTOP);
    QProcess second;
    second.setProcessEnvironment(first.processEnvironment());
    second.start(QStringLiteral(MERVIK_PROGRAM), QStringList());
    const bool finished = second.waitForFinished(20000);
    ::kill(pid_t(first.processId()), SIGCONT);
    QVERIFY(finished);
    QCOMPARE(second.exitCode(), 255);
    Stop(first);
}

void TestProgram::screenshotOfTheMainWindow()
{
    // A small store for the program to show: one chart.
    {
        SetTranslate();
        SetTranslateError();
        CLanguage language;
        QStringList arguments;
        CModel model(&language, &arguments);
        QCOMPARE(model.Initialize(), 0);
        tChartDefinitionDataSheets chart;
        ClearChart(chart);
        chart.SheetCount = 1;
        chart.ChartName = QStringLiteral("Press check");
        chart.Sheets = new tChartDefinitionData[1]();
        tChartDefinitionData& sheet = chart.Sheets[0];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0].RowCount = 4;
        sheet.AreaLayout[0].ColumnCount = 6;
        sheet.AreaLayout[0].PatchCount = 24;
        sheet.AreaCoordinate[0] = { 2000, 3000, 2000, 2000, 2400, 2400 };
        sheet.PatchCount = 24;
        sheet.PatchColors = new tChartDefinitionData::PatchColor[24]();
        for (int i = 0; i < 24; ++i) {
            tChartDefinitionData::PatchColor& patch = sheet.PatchColors[i];
            patch.ID = i + 1;
            patch.Row = i / 6;
            patch.Column = i % 6;
            patch.ColorSpace = 1;
            patch.ColorValue[0] = float((i * 53) % 256);
            patch.ColorValue[1] = float((i * 97) % 256);
            patch.ColorValue[2] = float((i * 31) % 256);
        }
        chart.ChartPatchCount = 24;
        QCOMPARE(model.CreateDesignationChart(chart), 0);
        FreeChart(chart);
        // The simulated unit is the stored instrument, so that the connection
        // at start-up succeeds.
        tConnectSetting unit;
        unit.UsbDevice = QStringLiteral("vr8sim0");
        unit.SerialNumber = QStringLiteral("V8000001");
        QCOMPARE(model.SetConnectSetting(unit), 0);
        QCOMPARE(model.Finalize(), 0);
    }

    const QString artifactDir = QStringLiteral(MERVIK_ARTIFACT_DIR);
    QDir().mkpath(artifactDir);
    const QString png = artifactDir + QStringLiteral("/mainwindow.png");
    QFile::remove(png);
    // Mervik and the grabber share one virtual display; the grabber is this
    // test program in its grab mode.
    const QString script = QStringLiteral(
        "\"%1\" -platform xcb & pid=$!; sleep 6; "
        "\"%2\" -platform xcb --grab \"%3\"; status=$?; kill $pid; wait $pid; exit $status")
        .arg(QStringLiteral(MERVIK_PROGRAM), QCoreApplication::applicationFilePath(), png);
    QProcess xvfb;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    xvfb.setProcessEnvironment(environment);
    xvfb.setProcessChannelMode(QProcess::ForwardedChannels);
    xvfb.start(QStringLiteral("xvfb-run"),
               { QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x900x24"),
                 QStringLiteral("sh"), QStringLiteral("-c"), script });
    QVERIFY(xvfb.waitForStarted());
    QVERIFY(xvfb.waitForFinished(120000));
    QCOMPARE(xvfb.exitCode(), 0);

    const QImage image(png);
    QVERIFY(!image.isNull());
    // The window covers most of the screen with more than a background.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
    qInfo("screenshot saved as %s", qPrintable(png));
}

// In grab mode the program saves the whole virtual screen as a PNG.
static int Grab(int argc, char** argv, const QString& path)
{
    QGuiApplication application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 2;
    return screen->grabWindow(0).save(path, "PNG") ? 0 : 3;
}

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--grab") == 0)
            return Grab(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QApplication application(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
