// Number fields that show and take a decimal point whatever the locale.
#include "DecimalPointInput.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace {

// Hands a typed comma (the comma key, or the keypad's decimal key of
// keyboards that write a comma) to its field as a point.
class CommaAsPoint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() != QLatin1String(","))
            return false;
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                        key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(watched, &point);
        return true;
    }
};

} // namespace

void UseDecimalPoint(QDoubleSpinBox* spin)
{
    QLocale point = QLocale::c();
    point.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    spin->setLocale(point);
    // The keys reach the field's editor, which has the focus, or the field
    // itself when it is sent them.
    auto* filter = new CommaAsPoint(spin);
    spin->installEventFilter(filter);
    if (QLineEdit* editor = spin->findChild<QLineEdit*>())
        editor->installEventFilter(filter);
}

double ReadDecimalNumber(const QString& text, bool* ok)
{
    QString number = text.trimmed();
    if (number.count(QLatin1Char(',')) == 1 && !number.contains(QLatin1Char('.')))
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    return number.toDouble(ok);
}
