/*
 * Tests the zoom menu of a chart view and the two functions that keep menu, slider and button in
 * step. CommonZoomTriggered turns a chosen action into a slider value; the slider's valueChanged
 * then leads to CommonZoomValueChanged, which clears the ticks and writes the percentage on the
 * button. The chosen action must nevertheless end up ticked, and much of the checking is about
 * that order. ZoomView wires the parts together for the tests that need the whole loop.
 */
#include "common/gui/ZoomControls.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace {

// A chart view's zoom controls wired as the windows wire them: the slider's
// value change reports back to the button.
struct ZoomView
{
    QWidget window;
    QPushButton* button = new QPushButton(&window);
    QSlider* slider = new QSlider(&window);
    QMenu* menu = nullptr;

    explicit ZoomView(EZoomMenu kind)
    {
        menu = CreateZoomMenu(kind, &window, { slider });
        button->setMenu(menu);
        // Connected after CreateZoomMenu, so the starting value of 100 set there is not reported
        // and the button has no text until the first change. The lambda reads `button` through
        // `this`, so the view has to stay in place while the slider lives.
        QObject::connect(slider, &QSlider::valueChanged, [this](int value) { CommonZoomValueChanged(value, button); });
    }

    // Finds an entry by its exact text, and gives nullptr when the menu has none.
    QAction* Action(const QString& text) const
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    QStringList Checked() const
    {
        QStringList checked;
        for (QAction* action : menu->actions()) {
            if (action->isChecked())
                checked << action->text();
        }
        return checked;
    }
};

} // namespace

class TestZoomControls : public QObject
{
    Q_OBJECT

private slots:
    void menus_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("texts");
        // 0 marks the fit entry, which has no percentage of its own.
        QTest::addColumn<QList<int>>("percents");
        QTest::addColumn<int>("minimum");
        QTest::newRow("chart layout") << int(ZoomMenuChartLayout)
                                      << QStringList{ "30%", "50%", "100%", "150%", "200%", "Fit in the window" }
                                      << QList<int>{ 30, 50, 100, 150, 200, 0 } << 30;
        QTest::newRow("measured image") << int(ZoomMenuMeasuredImage)
                                        << QStringList{ "5%",   "10%",  "20%",
                                                        "30%",  "50%",  "100%",
                                                        "150%", "200%", "Fit in the window" }
                                        << QList<int>{ 5, 10, 20, 30, 50, 100, 150, 200, 0 } << 5;
    }

    void menus()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, percents);
        QFETCH(int, minimum);

        QWidget parent;
        QSlider first;
        QSlider second;
        // This slider starts with another range and value, to show that CreateZoomMenu sets up
        // every slider it is given and overwrites what was there.
        second.setRange(0, 1000);
        second.setValue(7);
        QMenu* menu = CreateZoomMenu(static_cast<EZoomMenu>(kind), &parent, { &first, &second });
        QCOMPARE(menu->parent(), &parent);
        QStringList actualTexts;
        QList<int> actualPercents;
        for (QAction* action : menu->actions()) {
            QVERIFY(action->isCheckable());
            QVERIFY(!action->isChecked());
            actualTexts << action->text();
            actualPercents << action->data().toInt();
        }
        QCOMPARE(actualTexts, texts);
        QCOMPARE(actualPercents, percents);
        for (const QSlider* slider : { &first, &second }) {
            QCOMPARE(slider->minimum(), minimum);
            QCOMPARE(slider->maximum(), 200);
            QCOMPARE(slider->singleStep(), 1);
            QCOMPARE(slider->pageStep(), 10);
            QCOMPARE(slider->value(), 100);
            QCOMPARE(slider->sliderPosition(), 100);
        }
    }

    void fitInTheWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fit");
        // The fit is held within the slider's range, whose lower end depends on the menu: a fit of
        // 12 becomes 30 in the layout menu but stays 12 in the image menu, which starts at 5.
        QTest::addColumn<int>("expected");
        QTest::newRow("layout, small fit clamped to 30") << int(ZoomMenuChartLayout) << 12 << 30;
        QTest::newRow("image, fit 12 taken") << int(ZoomMenuMeasuredImage) << 12 << 12;
        QTest::newRow("image, tiny fit clamped to 5") << int(ZoomMenuMeasuredImage) << 1 << 5;
        QTest::newRow("layout, large fit clamped to 200") << int(ZoomMenuChartLayout) << 640 << 200;
        QTest::newRow("layout, fit 87 taken") << int(ZoomMenuChartLayout) << 87 << 87;
    }

    void fitInTheWindow()
    {
        QFETCH(int, kind);
        QFETCH(int, fit);
        QFETCH(int, expected);
        ZoomView view(static_cast<EZoomMenu>(kind));
        QAction* fitAction = view.Action(QStringLiteral("Fit in the window"));
        QVERIFY(fitAction);
        // The fit entry's data is 0, so `fit` is used as the percentage. Moving the slider from
        // 100 clears all ticks through valueChanged, so the entry has to be ticked after the
        // slider is set, or the list below would be empty.
        CommonZoomTriggered(fit, fitAction, view.button, view.slider);
        QCOMPARE(view.slider->value(), expected);
        QCOMPARE(view.Checked(), QStringList{ "Fit in the window" });
        QCOMPARE(view.button->text(), QStringLiteral("%1%").arg(expected));
    }

    void chosenStepStaysChecked()
    {
        ZoomView view(ZoomMenuMeasuredImage);
        // The fit of 50 plays no part here: the entry has its own number, 150.
        CommonZoomTriggered(50, view.Action(QStringLiteral("150%")), view.button, view.slider);
        QCOMPARE(view.slider->value(), 150);
        QCOMPARE(view.Checked(), QStringList{ "150%" });
        QCOMPARE(view.button->text(), QStringLiteral("150%"));

        CommonZoomTriggered(50, view.Action(QStringLiteral("20%")), view.button, view.slider);
        QCOMPARE(view.slider->value(), 20);
        QCOMPARE(view.Checked(), QStringList{ "20%" });

        // Choosing the step the slider already shows keeps it checked too.
        CommonZoomTriggered(50, view.Action(QStringLiteral("20%")), view.button, view.slider);
        // A slider set to the value it already has emits no valueChanged, so neither the ticks nor
        // the button's text are renewed by the signal in this case.
        QCOMPARE(view.Checked(), QStringList{ "20%" });

        // Any other zoom change leaves no step checked.
        view.slider->setValue(view.slider->value() + view.slider->singleStep());
        QCOMPARE(view.Checked(), QStringList{});
        QCOMPARE(view.button->text(), QStringLiteral("21%"));
    }

    void actionWithoutNumberDoesNothing()
    {
        ZoomView view(ZoomMenuChartLayout);
        CommonZoomTriggered(50, view.Action(QStringLiteral("50%")), view.button, view.slider);
        QAction stray(QStringLiteral("stray"));
        // Text that is no number converts to 0, the same value that marks the fit entry. The
        // conversion's failure has to be told apart from a real 0, or the slider would go to the
        // fit of 70.
        stray.setData(QStringLiteral("abc"));
        CommonZoomTriggered(70, &stray, view.button, view.slider);
        QCOMPARE(view.slider->value(), 50);
        QCOMPARE(view.Checked(), QStringList{ "50%" });
        CommonZoomTriggered(70, nullptr, view.button, view.slider);
        QCOMPARE(view.slider->value(), 50);
    }

    void valueChangedUnchecksAndShowsPercent()
    {
        ZoomView view(ZoomMenuChartLayout);
        // Two entries are ticked at once, so clearing just one of them would not pass.
        view.Action(QStringLiteral("200%"))->setChecked(true);
        view.Action(QStringLiteral("Fit in the window"))->setChecked(true);
        CommonZoomValueChanged(137, view.button);
        QCOMPARE(view.Checked(), QStringList{});
        QCOMPARE(view.button->text(), QStringLiteral("137%"));

        // A button without a menu has no ticks to clear but still gets its text; a null button is
        // accepted too.
        QPushButton bare;
        CommonZoomValueChanged(5, &bare);
        QCOMPARE(bare.text(), QStringLiteral("5%"));
        CommonZoomValueChanged(5, nullptr);
    }
};

QTEST_MAIN(TestZoomControls)
#include "tst_zoomcontrols.moc"
