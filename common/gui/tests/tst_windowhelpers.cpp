/*
 * Tests helpers that place and fit windows, divide dock and column widths, pick the basic font,
 * lay version labels on a picture and break long words. The placement tests set a known frame
 * through SetFrameGeometry, call a helper and compare the frame it leaves; they count on a desktop
 * of 800 x 600 with its corner at 0, 0, so another screen size would change the expected numbers.
 * The dock tests build their window from DockedWindow. Several helpers act on later events, so
 * their tests wait until the window is exposed and then poll for the result or let a set time
 * pass.
 */
#include "CutTextCheck.h"

#include "common/gui/WindowHelpers.h"

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMainWindow>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>
#include <QMessageBox>

namespace {

// Gives `w` the outer rectangle `frame`, borders included. setGeometry takes the inner rectangle,
// so the borders are measured as the gap between the inner and the outer one and taken off first:
// with borders of 2 on each side, a frame of 200 x 100 at 20, 20 becomes an inner 196 x 96 at 22,
// 22.
void SetFrameGeometry(QWidget& w, const QRect& frame)
{
    // The borders are known only once the window is shown, so this has to come before the two
    // rectangles are read.
    w.show();
    const QRect inner = w.geometry();
    const QRect outer = w.frameGeometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    w.setGeometry(frame.marginsRemoved(margins));
    QCOMPARE(w.frameGeometry(), frame);
}

// A window with a central widget of a least width and a dock on each side.
struct DockedWindow
{
    // The window is the Qt parent of both docks and deletes them with itself; the two pointers own
    // nothing. It is declared first because the docks' initialisers use it.
    QMainWindow window;
    QDockWidget* left = new QDockWidget(QStringLiteral("Left"), &window);
    QDockWidget* right = new QDockWidget(QStringLiteral("Right"), &window);

    explicit DockedWindow(int centralLeast)
    {
        auto* central = new QWidget(&window);
        central->setMinimumWidth(centralLeast);
        window.setCentralWidget(central);
        for (QDockWidget* dock : { left, right }) {
            dock->setWidget(new QWidget(dock));
            // With a central least of 300 the three parts need about 400 of the window's 1000
            // pixels, which leaves room to shift between the docks.
            dock->widget()->setMinimumWidth(50);
        }
        window.addDockWidget(Qt::LeftDockWidgetArea, left);
        window.addDockWidget(Qt::RightDockWidgetArea, right);
        window.resize(1000, 600);
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table for the
// slot of the same name, which then runs once per row; the names and types in QFETCH must match
// the columns added there.
class TestWindowHelpers : public QObject
{
    Q_OBJECT

private slots:
    void moveToCenter_data()
    {
        // The offscreen desktop is 800 x 600.
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<QSize>("size");
        // Each coordinate is the parent's plus half the difference in size, then pushed back onto
        // the desktop if need be. In the first row x is 100 + (400 - 200) / 2 = 200.
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("centred") << QRect(100, 100, 400, 300) << QSize(200, 100) << QPoint(200, 200);
        QTest::newRow("odd difference rounds toward zero")
            << QRect(100, 100, 401, 301) << QSize(200, 100) << QPoint(200, 200);
        // x comes to 10 + (100 - 300) / 2 = -90, left of the desktop, and becomes 0; y is 100 +
        // (100 - 200) / 2 = 50 and stays.
        QTest::newRow("larger than a small parent at the left edge")
            << QRect(10, 100, 100, 100) << QSize(300, 200) << QPoint(0, 50);
        // x comes to 550 and the right edge to 850, so x is drawn back to 800 - 300 = 500.
        QTest::newRow("kept inside the right edge") << QRect(600, 100, 200, 100) << QSize(300, 100) << QPoint(500, 100);
        QTest::newRow("kept inside the bottom edge")
            << QRect(100, 500, 200, 100) << QSize(100, 200) << QPoint(150, 400);
        // Lining up the right edges would give x = 800 - 1000 = -200. The left edge takes
        // precedence, so x ends at 0.
        QTest::newRow("wider than the desktop keeps its left edge")
            << QRect(0, 0, 100, 100) << QSize(1000, 50) << QPoint(0, 25);
        QTest::newRow("parent off the top") << QRect(300, -400, 200, 200) << QSize(100, 100) << QPoint(350, 0);
    }

    void moveToCenter()
    {
        QFETCH(QRect, parent);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
        // Both windows are shown, so that their frames are known, and sized
        // so that their frames have the row's geometry.
        QWidget p;
        SetFrameGeometry(p, parent);
        QWidget w;
        SetFrameGeometry(w, QRect(QPoint(20, 20), size));
        MoveToCenter(&p, &w);
        QCOMPARE(w.frameGeometry().topLeft(), expected);
    }

    void fitFrameToScreen_data()
    {
        // On the 800 x 600 desktop; `least` is the least size of the frame.
        QTest::addColumn<QRect>("frame");
        // QSize() is invalid and means that the row sets no least size.
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("on the desktop") << QRect(100, 100, 400, 300) << QSize() << QRect(100, 100, 400, 300);
        QTest::newRow("as large as the desktop") << QRect(0, 0, 800, 600) << QSize() << QRect(0, 0, 800, 600);
        // 600 + 400 passes the right edge by 200 and 450 + 300 the bottom by 150. The frame is
        // moved back by these amounts and keeps its size, since it fits.
        QTest::newRow("over the right and bottom edges")
            << QRect(600, 450, 400, 300) << QSize() << QRect(400, 300, 400, 300);
        QTest::newRow("over the left and top edges") << QRect(-50, -20, 400, 300) << QSize() << QRect(0, 0, 400, 300);
        QTest::newRow("a little larger than the desktop")
            << QRect(0, 0, 806, 620) << QSize() << QRect(0, 0, 800, 600);
        QTest::newRow("a place stored on a larger screen")
            << QRect(200, 150, 1100, 900) << QSize() << QRect(0, 0, 800, 600);
        // The least size wins over the desktop: the width stops at 900 instead of 800, while the
        // height can go down to 600. What still sticks out does so on the right, with the frame's
        // corner at 0, 0.
        QTest::newRow("shrinks to its least size only")
            << QRect(200, 150, 1100, 900) << QSize(900, 400) << QRect(0, 0, 900, 600);
        QTest::newRow("least size larger than the desktop")
            << QRect(200, 150, 1100, 900) << QSize(900, 700) << QRect(0, 0, 900, 700);
        // The width shrinks from 1000 to the least 900, the height of 400 fits already, and x
        // moves from -300 to 0 so that the left edge shows.
        QTest::newRow("least size wider than the desktop, moved right")
            << QRect(-300, 100, 1000, 400) << QSize(900, 300) << QRect(0, 100, 900, 400);
    }

    void fitFrameToScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, least);
        QFETCH(QRect, fitted);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
        QWidget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // setMinimumSize counts the inside of the window while the row's `least` counts the frame,
        // so the borders are subtracted below. They must be above zero both ways, or the test
        // could not tell the frame from the inside.
        const QSize margins = w.frameGeometry().size() - w.geometry().size();
        QVERIFY(!margins.isEmpty());
        if (least.isValid())
            w.setMinimumSize(least - margins);
        SetFrameGeometry(w, frame);
        // The result tells whether the window was changed, so it is true just for the rows whose
        // fitted rectangle differs from the frame.
        QCOMPARE(FitFrameToScreenNow(&w), fitted != frame);
        QCOMPARE(w.frameGeometry(), fitted);
        // A fitted frame must be left alone by a second call, also where its least size keeps it
        // larger than the desktop.
        QVERIFY(!FitFrameToScreenNow(&w));
    }

    void fitFrameToScreenLeavesMaximizedAndMinimized_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << int(Qt::WindowMinimized);
    }

    void fitFrameToScreenLeavesMaximizedAndMinimized()
    {
        QFETCH(int, state);
        QWidget w;
        // In the normal state this frame would be shrunk to the desktop, as the same rectangle is
        // in fitFrameToScreen_data, so only the window's state can keep it unchanged here.
        SetFrameGeometry(w, QRect(200, 150, 1100, 900));
        w.setWindowState(Qt::WindowStates(state));
        // The new state may arrive with a later event; the frame is read only after that, or the
        // comparison would start from the wrong rectangle.
        QTRY_VERIFY(w.windowState() & Qt::WindowStates(state));
        const QRect before = w.frameGeometry();
        QVERIFY(!FitFrameToScreenNow(&w));
        QCOMPARE(w.frameGeometry(), before);
    }

    void windowRestoredFromMaximizedIsFitted_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    }

    void windowRestoredFromMaximizedIsFitted()
    {
        // Left maximised on a larger screen, the window keeps the normal size
        // it had there; put back to it on this screen, it is fitted as a
        // window restored to a stored place is.
        QFETCH(int, state);
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget w;
        w.setGeometry(200, 150, 1200, 950);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(1200, 950));
        w.setWindowState(Qt::WindowStates(state));
        QTRY_VERIFY(w.windowState() & Qt::WindowStates(state));
        // No further call follows: this one, made while the window is maximised or full screen,
        // has to cover the later return to the normal state as well.
        FitFrameToScreen(&w); // as a window shown maximised is
        QTRY_VERIFY(desktop.contains(w.frameGeometry()) || desktop == w.frameGeometry());
        // Past the looks that follow a show (a late one could only make the
        // fault pass unseen, never fail the mended window).
        QTest::qWait(2000);
        // The desktop gives the window back the normal size it knew.
        w.setWindowState(Qt::WindowNoState);
        w.setGeometry(200, 150, 1200, 950);
        QTRY_VERIFY_WITH_TIMEOUT(!(w.windowState() & Qt::WindowStates(state)), 10000);
        qWarning() << "DEBUG" << w.geometry(); QTest::qWait(1500); qWarning() << "DEBUG" << w.geometry();
        QTRY_VERIFY2_WITH_TIMEOUT(desktop.contains(w.frameGeometry()),
                                  qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())), 10000);
        QVERIFY(w.width() < 1200);
    }

    void moveToCenterIgnoresNull()
    {
        QWidget w;
        w.move(12, 34);
        // Without a parent the window stays where it is; without a window, below, there is nothing
        // to move and the call simply has to return.
        MoveToCenter(nullptr, &w);
        QCOMPARE(w.pos(), QPoint(12, 34));
        MoveToCenter(&w, nullptr);
    }

    void versionInfo()
    {
        QCOMPARE(GetVersionText(), QStringLiteral("Ver. 1.61.0000 "));
        QWidget picture;
        picture.resize(512, 316);
        // Made before the version labels, so that the stacking can be checked further down: among
        // siblings a later child lies on top unless one is raised or lowered.
        QLabel* below = new QLabel(&picture);
        CreateVersionInfo(&picture);

        QLabel* version = picture.findChild<QLabel*>(QStringLiteral("labelVersion"));
        QVERIFY(version);
        // The box ends at x = 390 + 120 = 510, just inside the picture's width of 512, and the
        // text is right-aligned in it.
        QCOMPARE(version->geometry(), QRect(390, 160, 120, 21));
        QCOMPARE(version->text(), QStringLiteral("Ver. 1.61.0000 "));
        QCOMPARE(version->alignment(), Qt::AlignRight | Qt::AlignTop);
        QVERIFY(version->styleSheet().startsWith(QStringLiteral("color : rgb(0, 135, 170);")));
        QVERIFY(version->styleSheet().contains(QStringLiteral("10pt \"Arial\"")));

        QLabel* warning = picture.findChild<QLabel*>(QStringLiteral("labelWarning"));
        QVERIFY(warning);
        QVERIFY(warning->wordWrap());
        QVERIFY(warning->styleSheet().contains(QStringLiteral("rgb(102, 102, 102)")));
        QVERIFY(!warning->text().isEmpty());
        QLabel* copyright = picture.findChild<QLabel*>(QStringLiteral("labelCopyright"));
        QVERIFY(copyright);

        // All three lie on the picture, above what was there before.
        const QObjectList children = picture.children();
        // The four are `below` and the three labels, so an extra helper widget put on the picture
        // would fail here.
        QCOMPARE(children.size(), 4);
        QCOMPARE(children.first(), below);
        for (QLabel* label : { version, warning, copyright }) {
            QVERIFY(children.indexOf(label) > children.indexOf(below));
            QVERIFY(QRect(0, 0, 512, 316).contains(label->geometry()));
        }
        CreateVersionInfo(nullptr);
    }

    void versionTextsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("version") << QStringLiteral("labelVersion");
        QTest::newRow("legal warning") << QStringLiteral("labelWarning");
        QTest::newRow("copyright") << QStringLiteral("labelCopyright");
    }

    void versionTextsFitTheirBoxes()
    {
        // With the application font that start-up sets, as on the start-up
        // screen and in the About box.
        QFETCH(QString, name);
        const QFont before = QApplication::font();
        QApplication::setFont(GetBasicFont());
        QWidget picture;
        picture.resize(512, 316);
        CreateVersionInfo(&picture);
        QLabel* label = picture.findChild<QLabel*>(name);
        QVERIFY(label);
        // Polishing applies the style sheet, so that label->font() is the font the text is drawn
        // with and not merely the inherited one.
        label->ensurePolished();
        // QFontInfo describes the font that was really matched, which can differ from the family
        // asked for.
        const QFontInfo face(label->font());
        // The application font is shared by the whole program and a failed check returns at once,
        // so it is put back before the face is checked.
        QApplication::setFont(before);
        // Arial, or its metric-compatible twin; never a monospace stand-in.
        QVERIFY2(!face.fixedPitch(), qPrintable(face.family()));
        QVERIFY2(face.family() == QLatin1String("Arial") || face.family() == QLatin1String("Liberation Sans"),
                 qPrintable(face.family()));
        const QFontMetrics metrics(label->font());
        const QRect box = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        // The height of 10000 stands for no limit: wrapped text breaks at the box's width, and the
        // rectangle's height shows what it needs. Without word wrap, too long a line shows up in
        // the rectangle's width instead.
        const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 10000), flags, label->text());
        QVERIFY2(needed.width() <= box.width(), qPrintable(QStringLiteral("%1 wide in %2").arg(needed.width()).arg(box.width())));
        QVERIFY2(needed.height() <= box.height(), qPrintable(QStringLiteral("%1 high in %2").arg(needed.height()).arg(box.height())));
    }

    void basicFontFamily_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("localized");
        QTest::newRow("Japanese") << int(QLocale::Japanese) << true;
        QTest::newRow("German") << int(QLocale::German) << true;
        QTest::newRow("Chinese") << int(QLocale::Chinese) << true;
        QTest::newRow("Spanish") << int(QLocale::Spanish) << true;
        QTest::newRow("Polish") << int(QLocale::Polish) << true;
        QTest::newRow("English") << int(QLocale::English) << false;
        QTest::newRow("Korean") << int(QLocale::Korean) << false;
        QTest::newRow("C") << int(QLocale::C) << false;
    }

    void basicFontFamily()
    {
        QFETCH(int, language);
        QFETCH(bool, localized);
        // The language chooses between two names of the same font: five of the listed languages
        // get the localized one; English, Korean and C get the Latin one.
        QCOMPARE(GetBasicFontFamily(static_cast<QLocale::Language>(language)),
                 localized ? QString::fromUtf8("\u30d2\u30e9\u30ae\u30ce\u89d2\u30b4 ProN")
                           : QStringLiteral("Hiragino Kaku Gothic ProN"));
    }

    void secondColumnStaysInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("namesWhole");
        QTest::newRow("room for names and dates") << 700 << true;
        QTest::newRow("room for the dates only") << 260 << false;
    }

    void secondColumnStaysInView()
    {
        // A list of names and dates too narrow for both: the dates show
        // whole, the names give way, also when the list is fitted anew, and
        // take their width again when the list is widened.
        QFETCH(int, width);
        QFETCH(bool, namesWhole);
        QTreeWidget tree;
        tree.setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Patches") });
        new QTreeWidgetItem(&tree, { QStringLiteral("Monthly press check, coated stock, sheet A"),
                                     QStringLiteral("2026/12/17 19:24:00"), QStringLiteral("48") });
        // Set up before the tree is shown, so that it is in force for the resizes that follow.
        KeepSecondColumnInView(&tree);
        tree.resize(700, 200);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        ResizeColumnToContents(&tree);
        const int names = tree.header()->sectionSize(0);
        // In a tree 260 wide, more than 200 for the names leaves less than 60 for the dates, so
        // the narrow row does force the names to give way.
        QVERIFY(names > 200);

        tree.resize(width, 200);
        QTRY_COMPARE(tree.width(), width);
        QStringList cut;
        // Column 2, the patches, is left out of the check; it may lie outside the view.
        CutTextCheck::CheckColumnsInView(&tree, { 0, 1 }, cut);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        // The comparison works both ways: in the wide row the names must keep their full width,
        // and in the narrow row an unchanged width fails.
        QCOMPARE(tree.header()->sectionSize(0) == names, namesWhole);
        ResizeColumnToContents(&tree);
        CutTextCheck::CheckColumnsInView(&tree, { 0, 1 }, cut);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        // The missing width is what the first two columns want beyond the viewport: if they wanted
        // 420 in a viewport of 258, it would be 162.
        QCOMPARE(MissingColumnsWidth(&tree, 2), namesWhole ? 0 : ColumnsWidth(&tree, 2) - tree.viewport()->width());

        tree.resize(700, 200);
        QTRY_COMPARE(tree.header()->sectionSize(0), names);
    }

    void shareDockRoomKeepsTheRightLeast()
    {
        // The left dock wider than the room leaves beside the right one's
        // least: it gives way, and the right dock gets its least.
        DockedWindow w(300);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.window.resizeDocks({ w.left, w.right }, { 500, 100 }, Qt::Horizontal);
        QTRY_COMPARE(w.left->width(), 500);
        // What the docks can share once the central widget is down to its least of 300. The
        // separators are not part of the sum, so it is at most 1000 - 300 = 700.
        const int room = w.left->width() + w.right->width() + w.window.centralWidget()->width() - 300;
        // The left dock asks for 600 and the right one needs 250, together 850 and more than the
        // room. The right dock gets its 250 and the left one the rest, at most 450.
        ShareDockRoom(&w.window, w.left, 600, w.right, 250, 300);
        QTRY_COMPARE(w.right->width(), 250);
        QCOMPARE(w.left->width(), room - 250);
    }

    void dockRoomSharedAgainUntilFitted()
    {
        // The sharing follows the window's new widths while it is being
        // fitted to the screen after its first show, and not afterwards.
        DockedWindow w(300);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QList<int> widths;
        // The callback runs on a change of width and not on being set: the list must hold the 992
        // from the resize below and nothing before it.
        ShareDockRoomUntilFitted(&w.window, [&] { widths << w.window.width(); });
        w.window.resize(992, 600);
        QTRY_COMPARE(widths, QList<int>({ 992 }));
        QTest::qWait(1600);
        w.window.resize(900, 600);
        QTRY_COMPARE(w.window.width(), 900);
        // Gives a late call the chance to arrive before the list is compared again.
        QCoreApplication::processEvents();
        QCOMPARE(widths, QList<int>({ 992 }));
    }

    void basicFont()
    {
        const QFont font = GetBasicFont();
        QCOMPARE(font.family(), GetBasicFontFamily(QLocale::system().language()));
        QCOMPARE(font.pointSize(), 12);
        QCOMPARE(font.styleHint(), QFont::TypeWriter);
        QCOMPARE(font.styleStrategy(), QFont::PreferDefault);
        // Both names of the macOS font fall back to the CJK font of Linux,
        // listed once however often the font is asked for.
        GetBasicFont();
        for (const char* family : { "Hiragino Kaku Gothic ProN", "\u30d2\u30e9\u30ae\u30ce\u89d2\u30b4 ProN" }) {
            const QStringList substitutes = QFont::substitutes(QString::fromUtf8(family));
            QCOMPARE(substitutes.size(), 1);
            // Case is ignored so that a substitute stored in lower case passes too.
            QCOMPARE(substitutes.first().compare(QStringLiteral("Noto Sans CJK JP"), Qt::CaseInsensitive), 0);
        }
    }

    // A message naming a file of 255 bytes: the box wraps it within the screen.
    void boxWithALongFileNameFitsTheScreen()
    {
        // The 240 letters have no space between them, so word wrap by itself finds no place to
        // break them.
        const QString file = QStringLiteral("/home/user/Documents/") + QString(240, QLatin1Char('P'))
            + QStringLiteral("0001_M1.txt");
        const QString text = QStringLiteral("The file name is too long:\n") + file + QStringLiteral("\nPlease choose a shorter one.");
        const QString broken = BreakLongRuns(text);
        // U+200B is a zero-width space, which allows a line break and shows nothing. Taking it out
        // must give back the text, so nothing else was added or lost.
        QCOMPARE(QString(broken).remove(QChar(0x200B)), text);
        QCOMPARE(BreakLongRuns(QStringLiteral("short words stay as they are")), QStringLiteral("short words stay as they are"));
        QMessageBox box(QMessageBox::Warning, QString(), broken, QMessageBox::Ok);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
        QVERIFY2(box.width() <= screen, qPrintable(QStringLiteral("%1 > %2").arg(box.width()).arg(screen)));
        QMessageBox unbroken(QMessageBox::Warning, QString(), text, QMessageBox::Ok);
        // On a very wide screen both boxes could fit; comparing the size hints shows that the
        // break points themselves make the box narrower.
        QVERIFY(box.sizeHint().width() < unbroken.sizeHint().width());
    }
};

// Supplies a main() that creates the QApplication the widgets need. The .moc include has to follow
// because the class with Q_OBJECT is declared in a .cpp.
QTEST_MAIN(TestWindowHelpers)
#include "tst_windowhelpers.moc"
