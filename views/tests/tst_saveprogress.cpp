// A long save: the box naming the file shows while the work goes on, the
// work's result comes back, and the box goes when it is done.
#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <atomic>

#include "MessageTables.h"
#include "SaveProgress.h"

class TestSaveProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetTranslateError(); }

    void longSaveShowsTheFile()
    {
        QWidget window;
        window.show();
        std::atomic<bool> seen { false };
        QString text;
        // Looks for the box until it is there; the work waits for that.
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QProgressDialog*>(widget);
                if (box && box->isVisible() && !seen) {
                    text = box->labelText();
                    seen = true;
                }
            }
        });
        look.start(20);
        const int result = RunWithSaveProgress(&window, QStringLiteral("/out/run.txt"), [&] {
            while (!seen)
                QThread::msleep(5);
            return 70002;
        });
        look.stop();
        QCOMPARE(result, 70002);
        QCOMPARE(text, GetErrorData(MessageSaving).message.arg(QStringLiteral("/out/run.txt")));
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog*>(widget));
    }

    void shortSaveShowsNothing()
    {
        QWidget window;
        window.show();
        QCOMPARE(RunWithSaveProgress(&window, QStringLiteral("/out/run.txt"), [] { return 0; }), 0);
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog*>(widget));
    }
};

QTEST_MAIN(TestSaveProgress)
#include "tst_saveprogress.moc"
