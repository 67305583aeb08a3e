/*
 * Tests a layout that puts a row and a trailing part side by side while both fit, and the trailing
 * part below when they do not. One test shows a Page at chosen widths and reads back where its
 * slider and button lie; the other hands an ordinary row to WrapRowFrom and checks how its items
 * are regrouped. The widths are computed from the widgets' own sizes, so they follow the style and
 * font in use.
 */
#include "common/gui/WrappingRowLayout.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace {

// A page with a row of a slider and a button that may wrap, above a filler.
struct Page
{
    QWidget widget;
    QVBoxLayout* column = new QVBoxLayout(&widget);
    QHBoxLayout* row = new QHBoxLayout();
    QSlider* slider = new QSlider(Qt::Horizontal);
    QPushButton* button = new QPushButton(QStringLiteral("Edit measurement points"));

    Page()
    {
        slider->setMinimumWidth(150);
        row->addWidget(slider);
        auto* wrapping = new WrappingRowLayout();
        wrapping->AddLayout(row);
        wrapping->addWidget(button);
        // The slider and button were made without a parent; joining the column of `widget` makes
        // them its children, deleted with it.
        column->addLayout(wrapping);
        column->addStretch();
    }
};

} // namespace

class TestWrappingRowLayout : public QObject
{
    Q_OBJECT

private slots:
    void trailingPartWrapsWhenTheRowIsNarrow_data()
    {
        QTest::addColumn<int>("extra"); // pixels beyond the least width of both parts side by side
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("below");
        QTest::newRow("room for both: one line") << 100 << false << false;
        QTest::newRow("just room for both: one line") << 0 << false << false;
        QTest::newRow("a pixel short: the button below") << -1 << false << true;
        QTest::newRow("far too narrow: the button below") << -200 << false << true;
        QTest::newRow("the button hidden: one line") << -200 << true << false;
    }

    void trailingPartWrapsWhenTheRowIsNarrow()
    {
        QFETCH(int, extra);
        QFETCH(bool, hidden);
        QFETCH(bool, below);
        Page page;
        page.button->setVisible(!hidden);
        const QMargins margins = page.column->contentsMargins();
        const int spacing = page.column->spacing();
        const int oneLine = page.slider->minimumWidth() + spacing + page.button->sizeHint().width();
        // The least width is that of the wider part: the page can be made
        // narrower than the row on one line.
        QCOMPARE(page.widget.minimumSizeHint().width(),
                 qMax(page.slider->minimumWidth(), hidden ? 0 : page.button->sizeHint().width()) + margins.left()
                     + margins.right());
        const int width = oneLine + extra + margins.left() + margins.right();
        // The page cannot go below its least width, so a large shortfall is cut there. With a
        // slider of 150, spacing of 6 and a button of 180, one line takes 336: an `extra` of -1
        // gives 335 and wraps, while -200 gives 136 and is raised to 180, margins aside.
        page.widget.resize(qMax(page.widget.minimumSizeHint().width(), width), 300);
        page.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.widget));
        const QRect slider = page.slider->geometry();
        QVERIFY(slider.width() >= page.slider->minimumWidth());
        // The layout gives a hidden button no place, so its geometry would say nothing.
        if (hidden)
            return;
        const QRect button = page.button->geometry();
        QCOMPARE(button.width(), page.button->sizeHint().width());
        QVERIFY(page.widget.rect().contains(button));
        if (below) {
            QVERIFY(button.top() > slider.bottom());
            QCOMPARE(button.left(), slider.left());
        } else {
            QVERIFY(button.left() > slider.right());
            // The vertical ranges overlap, which means one line even when the heights differ and
            // the tops do not match.
            QVERIFY(button.top() < slider.bottom() && slider.top() < button.bottom());
        }
    }

    void wrapRowFromMovesTheRestOfTheRow()
    {
        QWidget widget;
        auto* column = new QVBoxLayout(&widget);
        auto* top = new QPushButton(QStringLiteral("Top"));
        column->addWidget(top);
        auto* row = new QHBoxLayout();
        QPushButton* buttons[3] = { new QPushButton(QStringLiteral("0 / 0")), new QPushButton(QStringLiteral("Cancel")),
                                    new QPushButton(QStringLiteral("Measurement")) };
        for (QPushButton* button : buttons)
            row->addWidget(button);
        column->addLayout(row);

        // `top` is in the column but not in the row, so there is nothing to wrap from, and the
        // column and row stay as they were.
        QCOMPARE(WrapRowFrom(column, row, top), static_cast<WrappingRowLayout*>(nullptr));
        WrappingRowLayout* wrapping = WrapRowFrom(column, row, buttons[1]);
        QVERIFY(wrapping);
        // The wrapping layout takes the row's old place after `top` and holds the same row object
        // as its first item, so pointers to the row stay usable.
        QCOMPARE(column->indexOf(wrapping), 1);
        QCOMPARE(wrapping->count(), 2);
        QCOMPARE(wrapping->itemAt(0)->layout(), row);
        QCOMPARE(row->count(), 1);
        QCOMPARE(row->itemAt(0)->widget(), buttons[0]);
        QLayout* rest = wrapping->itemAt(1)->layout();
        QVERIFY(rest);
        QCOMPARE(rest->count(), 2);
        QCOMPARE(rest->itemAt(0)->widget(), buttons[1]);
        QCOMPARE(rest->itemAt(1)->widget(), buttons[2]);
        for (QPushButton* button : buttons)
            QCOMPARE(button->parentWidget(), &widget);
    }
};

QTEST_MAIN(TestWrappingRowLayout)
#include "tst_wrappingrowlayout.moc"
