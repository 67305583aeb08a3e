/*
 * Checks that the message tables take their texts through the installed translator when
 * SetTranslateError runs, and keep them from then on. The marking translator puts its prefix
 * before each QObject text, so a stored entry shows which translator was active when it was made.
 * Both slots work on the same process-wide tables and depend on their order: the first fills them
 * with "[de] " texts, and the second expects to find those.
 */
#include "common/MessageTables.h"

#include <QtTest>
#include <QTranslator>

// A translator that answers every text of the context "QObject" with a
// marked copy, so a test sees which texts went through it.
class MarkingTranslator : public QTranslator
{
public:
    explicit MarkingTranslator(const QString& mark) : m_mark(mark) {}

    // A QTranslator with no file loaded counts as empty, and installTranslator returns false for
    // an empty one, which would fail the first slot.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // A null string tells Qt that there is no translation here, so it falls back to the source
        // text.
        if (qstrcmp(context, "QObject") != 0 || sourceText == nullptr || *sourceText == '\0')
            return QString();
        return m_mark + QString::fromUtf8(sourceText);
    }

private:
    QString m_mark;
};

class TestMessageTablesTranslated : public QObject
{
    Q_OBJECT

private slots:
    void textsAreTranslatedInTheObjectContext()
    {
        MarkingTranslator translator(QStringLiteral("[de] "));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        SetTranslateError();
        // Removed before the checks, so a prefix found below was stored by SetTranslateError and
        // not added while reading.
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(GetErrorData(17).message, QStringLiteral("[de] Failed to save measurement data to printer. "));
        QCOMPARE(GetErrorData(17).code, 17);
        QCOMPARE(GetErrorData(0).message, QString()); // the empty row stays empty
        QCOMPARE(GetErrorData(-5).message, QStringLiteral("[de] Unknown error has occurred."));
        QCOMPARE(GetMatchingResultMessage(4).advice.left(5), QStringLiteral("[de] "));
        QCOMPARE(GetPreMeasurementError(3).message,
                 QStringLiteral("[de] Chart  content does not match selected defined chart."));
        QCOMPARE(GetPreMeasurementError(9).advice,
                 QStringLiteral("[de] Check remaining disk free space.\nCheck whether disk is write-protected."));
    }

    void textsKeepTheLanguageOfTheStart()
    {
        MarkingTranslator other(QStringLiteral("[fr] "));
        QCoreApplication::installTranslator(&other);
        SetTranslateError(); // a second call does not change the tables
        QCoreApplication::removeTranslator(&other);
        QCOMPARE(GetErrorData(2).message, QStringLiteral("[de] Failed to save the file."));
        QCOMPARE(GetPreMeasurementError(11).message, QStringLiteral("[de] Unexpected error"));
    }
};

QTEST_GUILESS_MAIN(TestMessageTablesTranslated)
#include "tst_messagetables_translated.moc"
