// The program as a person starts it: one instance per user, and its main
// window on a real (virtual) display.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <functional>

#include "CLanguage.h"
#include "CModel.h"
#include "MessageTables.h"
#include "Paths.h"
#include "Vocabulary.h"

namespace {

// The record beside the store's lock that names the running program's socket.
QString ChannelRecord()
{
    return GetStoreLockFilePath() + QStringLiteral(".channel");
}

// Starts Mervik and waits until it holds the store and listens for a second
// start (it records its socket beside the store's lock once it does).
bool StartListening(QProcess& process, const QProcessEnvironment& environment)
{
    QFile::remove(ChannelRecord()); // left by a program that was killed
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MERVIK_PROGRAM), QStringList());
    if (!process.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(ChannelRecord())) {
        if (process.state() != QProcess::Running || clock.elapsed() > 120000)
            return false;
        process.waitForFinished(50);
    }
    return true;
}

// The environment with XDG_RUNTIME_DIR set to `runtime`: "same" keeps it,
// "other" is a private folder of its own, null unsets it.
QProcessEnvironment WithRuntimeFolder(const QString& runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (runtime.isNull()) {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    } else if (runtime == QLatin1String("other")) {
        const QString other = QString::fromLocal8Bit(qgetenv("MERVIK_TEST_TMP")) + QStringLiteral("/other-runtime");
        QDir().mkpath(other);
        QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), other);
    }
    return environment;
}

// Reads a process's error output until it holds `text` or the process ends.
bool ErrorOutputShows(QProcess& process, const QString& text)
{
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!QString::fromLocal8Bit(output).contains(text)) {
        if (clock.elapsed() > 120000)
            return false;
        const bool ended = process.state() == QProcess::NotRunning;
        process.waitForReadyRead(100);
        output += process.readAllStandardError();
        if (ended && !QString::fromLocal8Bit(output).contains(text)) {
            qWarning("%s", output.constData());
            return false;
        }
    }
    return true;
}

// Whether a program holds the lock of the store.
bool StoreIsLocked()
{
    const int fd = ::open(QFile::encodeName(GetStoreLockFilePath()).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// A copy of the built program in a folder of its own, under another name,
// as a person may keep a second copy of the same build.
QString CopyOfTheProgram()
{
    const QString folder = QString::fromLocal8Bit(qgetenv("MERVIK_TEST_TMP")) + QStringLiteral("/elsewhere/bin");
    const QString copy = folder + QStringLiteral("/MervikCopy");
    if (!QFileInfo::exists(copy)) {
        QDir().mkpath(folder);
        if (!QFile::copy(QStringLiteral(MERVIK_PROGRAM), copy))
            return QString();
        QFile::setPermissions(copy, QFile::permissions(QStringLiteral(MERVIK_PROGRAM)));
    }
    return copy;
}

// A store whose stored instrument is the simulated unit, with what `fill`
// adds to it.
void PrepareStore(const std::function<void(CModel&)>& fill)
{
    SetTranslate();
    SetTranslateError();
    CLanguage language;
    QStringList arguments;
    CModel model(&language, &arguments);
    QCOMPARE(model.Initialize(), 0);
    if (fill)
        fill(model);
    // So that the connection at start-up succeeds without a box.
    tConnectSetting unit;
    unit.UsbDevice = QStringLiteral("vr8sim0");
    unit.SerialNumber = QStringLiteral("V8000001");
    QCOMPARE(model.SetConnectSetting(unit), 0);
    QCOMPARE(model.Finalize(), 0);
}

// Runs a shell script on a virtual display of the given size ("1280x900");
// the script's exit code, or -1 when it could not run.
int RunOnVirtualDisplay(const QString& script, const QString& size)
{
    QProcess xvfb;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    xvfb.setProcessEnvironment(environment);
    xvfb.setProcessChannelMode(QProcess::ForwardedChannels);
    xvfb.start(QStringLiteral("xvfb-run"),
               { QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 %1x24").arg(size),
                 QStringLiteral("sh"), QStringLiteral("-c"), script });
    if (!xvfb.waitForStarted() || !xvfb.waitForFinished(120000) || xvfb.exitStatus() != QProcess::NormalExit)
        return -1;
    return xvfb.exitCode();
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

// The colour of the window that covers the screen in cover mode.
static const QRgb CoverColour = qRgb(255, 0, 255);

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondStartHandsOverAndExits_data();
    void secondStartHandsOverAndExits();
    void anotherStoreRunsBeside();
    void silentFirstInstanceMakesTheSecondFail();
    void storeThatCannotBeLockedSaysWhy();
    void copyBringsTheFirstForward();
    void screenshotOfTheMainWindow();
};

void TestProgram::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QVERIFY2(QFileInfo::exists(QStringLiteral(MERVIK_PROGRAM)), MERVIK_PROGRAM);
    SetTranslateError();
}

void TestProgram::secondStartHandsOverAndExits_data()
{
    // The runtime folders of the two ("same", "other", null for unset).
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("firstRuntime");
    QTest::addColumn<QString>("secondRuntime");
    QTest::newRow("the same program") << false << "same" << "same";
    // One store, one program: a copy would number its charts beside the
    // first's and overwrite them, and so would a start from another session.
    QTest::newRow("a copy at another path") << true << "same" << "same";
    QTest::newRow("another runtime folder for the second") << false << "same" << "other";
    QTest::newRow("no runtime folder for the second") << false << "same" << QString();
    QTest::newRow("no runtime folder for the first") << false << QString() << "same";
}

void TestProgram::secondStartHandsOverAndExits()
{
    QFETCH(bool, copy);
    QFETCH(QString, firstRuntime);
    QFETCH(QString, secondRuntime);
    const QString program = copy ? CopyOfTheProgram() : QStringLiteral(MERVIK_PROGRAM);
    QVERIFY(!program.isEmpty());
    QProcess first;
    QVERIFY(StartListening(first, WithRuntimeFolder(firstRuntime)));

    QProcess second;
    second.setProcessEnvironment(WithRuntimeFolder(secondRuntime));
    second.start(program, QStringList());
    const bool ended = second.waitForFinished(30000);
    Stop(second);
    QVERIFY2(ended, "the second start ran beside the first on one store");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    Stop(first);
}

void TestProgram::anotherStoreRunsBeside()
{
    // The same program on another store (another XDG_DATA_HOME) is no second
    // start: it runs beside the first.
    QProcess first;
    QVERIFY(StartListening(first, QProcessEnvironment::systemEnvironment()));

    QProcessEnvironment other = first.processEnvironment();
    const QString otherData = QString::fromLocal8Bit(qgetenv("MERVIK_TEST_TMP")) + QStringLiteral("/other-data");
    QVERIFY(QDir().mkpath(otherData));
    other.insert(QStringLiteral("XDG_DATA_HOME"), otherData);
    QProcess second;
    second.setProcessEnvironment(other);
    second.start(QStringLiteral(MERVIK_PROGRAM), QStringList());
    QVERIFY(second.waitForStarted());
    const bool ended = second.waitForFinished(4000);
    const bool firstRuns = first.state() == QProcess::Running;
    Stop(second);
    Stop(first);
    QVERIFY2(!ended, qPrintable(QStringLiteral("ended with %1").arg(second.exitCode())));
    QVERIFY(firstRuns);
    QVERIFY(QFileInfo::exists(otherData + QStringLiteral("/QELVARIN/Mervik")));
}

void TestProgram::silentFirstInstanceMakesTheSecondFail()
{
    QProcess first;
    QVERIFY(StartListening(first, QProcessEnvironment::systemEnvironment()));
    // A first instance that does not answer within 5000 ms: the second start
    // says why it does not run, and does not take the store.
    ::kill(pid_t(first.processId()), SIGSTOP);
    QProcess second;
    second.setProcessEnvironment(first.processEnvironment());
    second.start(QStringLiteral(MERVIK_PROGRAM), QStringList());
    const QString why = GetErrorData(MessageStoreInUseNoAnswer).message.arg(
        QDir::toNativeSeparators(GetHomeDirectory())).section(QLatin1Char('\n'), 0, 0);
    const bool said = ErrorOutputShows(second, why);
    const bool firstHoldsTheStore = StoreIsLocked();
    ::kill(pid_t(first.processId()), SIGCONT);
    // What is left is the box that says it.
    Stop(second);
    QVERIFY(said);
    QVERIFY(firstHoldsTheStore);
    QCOMPARE(first.state(), QProcess::Running);
    Stop(first);
}

void TestProgram::storeThatCannotBeLockedSaysWhy()
{
    // The store's folder cannot be made where a file lies: the program says
    // so and never runs.
    const QString dataHome = QString::fromLocal8Bit(qgetenv("MERVIK_TEST_TMP")) + QStringLiteral("/data-file");
    QFile file(dataHome);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MERVIK_PROGRAM), QStringList());
    const QString why = GetErrorData(MessageStoreLockFailed).message.section(QLatin1Char('%'), 0, 0);
    const bool said = ErrorOutputShows(program, why);
    Stop(program);
    QVERIFY(said);
}

void TestProgram::copyBringsTheFirstForward()
{
    // On a real (virtual) display: the first Mervik's window, then another
    // program's window over the whole screen, then a copy of Mervik started
    // from another path and another session (its own runtime folder).  The
    // copy ends at once with 0, and the first Mervik's window is in front of
    // the other program's again.
    PrepareStore(nullptr);
    if (QTest::currentTestFailed())
        return;
    const QString copy = CopyOfTheProgram();
    QVERIFY(!copy.isEmpty());
    const QString artifactDir = QStringLiteral(MERVIK_ARTIFACT_DIR);
    QDir().mkpath(artifactDir);
    const QString png = artifactDir + QStringLiteral("/second-start.png");
    const QString status = QString::fromLocal8Bit(qgetenv("MERVIK_TEST_TMP")) + QStringLiteral("/copy-status");
    QFile::remove(png);
    QFile::remove(status);
    const QString script = QStringLiteral(
        "\"%1\" -platform xcb & pid=$!; sleep 6; "
        "\"%2\" -platform xcb --cover & cover=$!; sleep 2; "
        "XDG_RUNTIME_DIR=\"%6\" timeout 20 \"%3\" -platform xcb; echo $? > \"%4\"; sleep 1; "
        "\"%2\" -platform xcb --grab \"%5\"; grabbed=$?; "
        "kill $cover $pid; wait $cover; wait $pid; exit $grabbed")
        .arg(QStringLiteral(MERVIK_PROGRAM), QCoreApplication::applicationFilePath(), copy, status, png,
             WithRuntimeFolder(QStringLiteral("other")).value(QStringLiteral("XDG_RUNTIME_DIR")));
    QCOMPARE(RunOnVirtualDisplay(script, QStringLiteral("1024x768")), 0);

    QFile copyStatus(status);
    QVERIFY(copyStatus.open(QIODevice::ReadOnly));
    QCOMPARE(copyStatus.readAll().trimmed(), QByteArray("0"));
    const QImage image(png);
    QVERIFY(!image.isNull());
    // The cover is a single colour: where Mervik is in front, it is gone.
    int covered = 0;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7, ++samples)
            covered += image.pixel(x, y) == CoverColour ? 1 : 0;
    }
    QVERIFY2(covered < samples / 4, qPrintable(QStringLiteral("%1 of %2 points covered").arg(covered).arg(samples)));
    qInfo("screenshot saved as %s", qPrintable(png));
}

void TestProgram::screenshotOfTheMainWindow()
{
    // A small store for the program to show: one chart.
    PrepareStore([](CModel& model) {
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
    });
    if (QTest::currentTestFailed())
        return;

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
    QCOMPARE(RunOnVirtualDisplay(script, QStringLiteral("1280x900")), 0);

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

// In cover mode the program shows a window of one colour over the whole
// virtual screen until it is ended.
static int Cover(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint);
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, QColor(CoverColour));
    cover.setPalette(palette);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        cover.setGeometry(screen->geometry());
    cover.show();
    return application.exec();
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
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--grab") == 0 && i + 1 < argc)
            return Grab(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
        if (qstrcmp(argv[i], "--cover") == 0)
            return Cover(argc, argv);
    }
    QApplication application(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
