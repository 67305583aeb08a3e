/*
 * Checks over a table of texts that a port number is accepted when it has one to five ASCII digits
 * and a value from 1 to 65535.
 */
#include "TextChecks.h"

#include <QtTest>

class TestPortNumber : public QObject
{
    Q_OBJECT

private slots:
    void portNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("80") << "80" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("65535") << "65535" << true;
        QTest::newRow("leading zero") << "08080" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("65536") << "65536" << false;
        QTest::newRow("99999") << "99999" << false;
        // Leading zeros count towards the length: 08080 has five digits and passes, while this
        // text has the value 80 but six digits.
        QTest::newRow("six digits") << "000080" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sign") << "+80" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("space") << " 80" << false;
        QTest::newRow("letters") << "http" << false;
        // QChar::isDigit is true for these digits, so a check built on it would let them through.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0668\u0660") << false;
    }

    void portNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CheckPortNumber(text), valid);
    }
};

QTEST_GUILESS_MAIN(TestPortNumber)
#include "tst_portnumber.moc"
