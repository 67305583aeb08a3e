// "Add Printer": the four checks in their order with their messages, the
// masked password, the fields handed over and emptied, the address a
// printer's code pre-fills, shown whole, and a printer registered already.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "CVCPrinterAdd.h"
#include "CutTextCheck.h"
#include "DensityOutRig.h"
#include "MessageTables.h"
#include "ui_PrinterAddDialog.h"

class TestPrinterAdd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checks_data();
    void checks();
    void cancelEmptiesFields();
    void passwordIsMasked();
    void prefilledAddress_data();
    void prefilledAddress();
    void typedAddressNamingNoPrinter_data();
    void typedAddressNamingNoPrinter();
    void registeredPrinterRefused_data();
    void registeredPrinterRefused();

private:
    DensityOutRig m_rig;
};

void TestPrinterAdd::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QVERIFY(m_rig.Start());
}

void TestPrinterAdd::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address"); // null: left untouched
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("message");     // 0: accepted
    QTest::addColumn<QString>("focus");

    QTest::newRow("all empty") << "" << "" << QString() << "" << 42 << "editPrinterName";
    QTest::newRow("no password") << "Press" << "" << "10.0.0.9" << "80" << 43 << "editPassword";
    QTest::newRow("untouched address") << "Press" << "pw" << QString() << "80" << 44 << "editIPAddress";
    QTest::newRow("empty groups") << "Press" << "pw" << "10..." << "80" << 44 << "editIPAddress";
    QTest::newRow("group over 255") << "Press" << "pw" << "10.0.0.300" << "80" << 44 << "editIPAddress";
    QTest::newRow("no port") << "Press" << "pw" << "10.0.0.9" << "" << 45 << "editPort";
    QTest::newRow("port of spaces") << "Press" << "pw" << "10.0.0.9" << "     " << 45 << "editPort";
    QTest::newRow("port 0") << "Press" << "pw" << "10.0.0.9" << "0" << 45 << "editPort";
    QTest::newRow("port over 65535") << "Press" << "pw" << "10.0.0.9" << "65536" << 45 << "editPort";
    QTest::newRow("accepted") << "Press" << "pw" << "10.0.0.9" << "30091" << 0 << "";
    QTest::newRow("accepted with another port") << "Press" << "secret12" << "192.168.100.254" << "8080" << 0 << "";
}

void TestPrinterAdd::checks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(int, message);
    QFETCH(QString, focus);

    CVCPrinterAdd dialog(m_rig.model.get(), nullptr);
    Ui_PrinterAddDialog* ui = dialog.GetForm();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ui->editPrinterName->setText(name);
    ui->editPassword->setText(password);
    if (!address.isNull())
        dialog.SetIPAddress(address);
    ui->editPort->setText(port);
    m_rig.codes.clear();
    ui->pushOK->click();
    if (message == 0) {
        QVERIFY(m_rig.codes.isEmpty());
        QCOMPARE(dialog.result(), 1);
        QVERIFY(!dialog.isVisible());
        QString n, p, a, o;
        dialog.GetPrinterInfo(n, p, a, o);
        QCOMPARE(QStringList({ n, p, a, o }), QStringList({ name, password, address, port }));
        // Empty for the next opening.
        QVERIFY(ui->editPrinterName->text().isEmpty());
        QVERIFY(ui->editPassword->text().isEmpty());
        QCOMPARE(ui->editIPAddress->text(), QStringLiteral("..."));
        QVERIFY(ui->editPort->text().isEmpty());
    } else {
        QCOMPARE(m_rig.codes, QList<int>({ message }));
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }
}

void TestPrinterAdd::cancelEmptiesFields()
{
    CVCPrinterAdd dialog(m_rig.model.get(), nullptr);
    Ui_PrinterAddDialog* ui = dialog.GetForm();
    dialog.show();
    ui->editPrinterName->setText(QStringLiteral("Press"));
    ui->editPassword->setText(QStringLiteral("pw"));
    dialog.SetIPAddress(QStringLiteral("10.0.0.9"));
    ui->editPort->setText(QStringLiteral("80"));
    ui->pushCancel->click();
    QCOMPARE(dialog.result(), 0);
    QVERIFY(ui->editPrinterName->text().isEmpty());
    QVERIFY(ui->editPassword->text().isEmpty());
    QCOMPARE(ui->editIPAddress->text(), QStringLiteral("..."));
}

void TestPrinterAdd::passwordIsMasked()
{
    CVCPrinterAdd dialog(m_rig.model.get(), nullptr);
    Ui_PrinterAddDialog* ui = dialog.GetForm();
    QCOMPARE(ui->editPassword->echoMode(), QLineEdit::Password);
    dialog.show();
    ui->editPassword->setFocus();
    QTest::keyClicks(ui->editPassword, QStringLiteral("123456789"));
    QCOMPARE(ui->editPassword->text(), QStringLiteral("12345678"));
    QVERIFY(!ui->editPassword->displayText().contains(QLatin1Char('1')));
}

void TestPrinterAdd::prefilledAddress_data()
{
    QTest::addColumn<QString>("given"); // the address of a printer's code
    QTest::addColumn<QString>("field"); // what the address field then holds, as handed over
    QTest::addColumn<bool>("shown");    // the given text is shown under the field
    QTest::addColumn<int>("named");     // the message naming what the address is; 0: "not an IP address"

    QTest::newRow("bare address") << "192.168.0.10" << "192.168.0.10" << false << 0;
    QTest::newRow("short groups") << "10.0.0.9" << "10.0.0.9" << false << 0;
    QTest::newRow("three-digit groups") << "192.168.100.254" << "192.168.100.254" << false << 0;
    // The mask would drop the colon and keep the digits (127.0.0.118): the
    // port goes to its own field.
    QTest::newRow("address with a port") << "127.0.0.1:18210" << "127.0.0.1" << false << 0;
    QTest::newRow("host name") << "printer.local" << "..." << true << 0;
    QTest::newRow("five groups") << "10.0.0.9.1" << "..." << true << 0;
    QTest::newRow("four-digit group") << "10.0.0.1000" << "..." << true << 0;
    QTest::newRow("empty") << "" << "..." << false << 0;
    // Addresses that name no one printer are not filled in as if they did.
    QTest::newRow("unspecified address") << "0.0.0.0" << "..." << true << int(MessagePrinterAddressUnspecified);
    QTest::newRow("unspecified address with a port") << "0.0.0.0:30091" << "..." << true
                                                     << int(MessagePrinterAddressUnspecified);
    QTest::newRow("broadcast address") << "255.255.255.255" << "..." << true << int(MessagePrinterAddressBroadcast);
    QTest::newRow("multicast address") << "224.0.0.1" << "..." << true << int(MessagePrinterAddressMulticast);
    QTest::newRow("multicast address with a port") << "239.255.255.250:1900" << "..." << true
                                                   << int(MessagePrinterAddressMulticast);
    QTest::newRow("below multicast") << "223.255.255.254" << "223.255.255.254" << false << 0;
    QTest::newRow("IPv6 address") << "fe80::1ff:fe23:4567:890a" << "..." << true << int(MessagePrinterAddressIPv6);
    QTest::newRow("IPv6 address with a port") << "[2001:db8::7]:631" << "..." << true
                                              << int(MessagePrinterAddressIPv6);
    // One word of 300 characters: shown broken anywhere, in a dialog that
    // keeps its fields and buttons on the screen.
    QTest::newRow("a 300-character address")
        << QStringLiteral("printer.") + QString(280, QLatin1Char('a')) + QStringLiteral(".example.com") << "..." << true
        << 0;
}

// Only an address the field holds whole is filled in; OK never registers a
// host the code did not name.
void TestPrinterAdd::prefilledAddress()
{
    QFETCH(QString, given);
    QFETCH(QString, field);
    QFETCH(bool, shown);
    QFETCH(int, named);

    CVCPrinterAdd dialog(m_rig.model.get(), nullptr);
    Ui_PrinterAddDialog* ui = dialog.GetForm();
    // A reused dialog: an earlier opening left another address in the field.
    // The address is given before the dialog opens, as the save dialog does.
    dialog.SetIPAddress(QStringLiteral("10.1.1.1:8080"));
    dialog.SetIPAddress(given);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList cut = CutTextCheck::FindCutTexts(&dialog);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    QCOMPARE(ui->editIPAddress->text().remove(QLatin1Char(' ')), field);
    // The port of the code, never one an earlier code gave.
    QCOMPARE(ui->editPort->text(), given.endsWith(QStringLiteral(":18210")) ? QStringLiteral("18210") : QString());
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("labelCodeAddress"));
    QCOMPARE(label && label->isVisible(), shown);
    if (shown) {
        const QString text = label->text().remove(QChar(0x200B));
        QVERIFY2(text.contains(QLatin1Char('"') + given + QLatin1Char('"')), qPrintable(text));
        // Named for what it is: an IP address of a kind that names no printer is not "not an IP address".
        QCOMPARE(text.contains(QStringLiteral("not an IP address")), named == 0);
        if (named != 0)
            QCOMPARE(text, GetErrorData(named).message.arg(given));
    }
    // The dialog, its OK and Cancel with it, lies on the screen.
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY2(dialog.frameGeometry().width() <= screen.width(), qPrintable(QString::number(dialog.width())));
    QVERIFY2(dialog.frameGeometry().height() <= screen.height(), qPrintable(QString::number(dialog.height())));
    QVERIFY(dialog.rect().contains(QRect(ui->pushCancel->mapTo(&dialog, QPoint()), ui->pushCancel->size())));

    ui->editPrinterName->setText(QStringLiteral("Press"));
    ui->editPassword->setText(QStringLiteral("pw"));
    ui->editPort->setText(QStringLiteral("80"));
    m_rig.codes.clear();
    ui->pushOK->click();
    QString n, p, a, o;
    if (field == QStringLiteral("...")) {
        // Nothing to register until an address is typed.
        QCOMPARE(m_rig.codes, QList<int>({ 44 }));
    } else {
        QVERIFY(m_rig.codes.isEmpty());
        dialog.GetPrinterInfo(n, p, a, o);
        QCOMPARE(a, field);
    }
    // Emptied for the next opening, the code's text too.
    dialog.ClearPrinterInfo();
    QVERIFY(!label || !label->isVisible());
    QCOMPARE(ui->editIPAddress->text(), QStringLiteral("..."));
}

void TestPrinterAdd::typedAddressNamingNoPrinter_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("message");
    QTest::newRow("unspecified") << "0.0.0.0" << int(MessagePrinterAddressUnspecified);
    QTest::newRow("unspecified with zeros") << "000.000.000.000" << int(MessagePrinterAddressUnspecified);
    QTest::newRow("broadcast") << "255.255.255.255" << int(MessagePrinterAddressBroadcast);
    QTest::newRow("multicast") << "232.1.2.3" << int(MessagePrinterAddressMulticast);
}

// Typed into the field, such an address is refused by OK with the message
// that names it, and the dialog stays open on the field to mend.
void TestPrinterAdd::typedAddressNamingNoPrinter()
{
    QFETCH(QString, address);
    QFETCH(int, message);
    CVCPrinterAdd dialog(m_rig.model.get(), nullptr);
    Ui_PrinterAddDialog* ui = dialog.GetForm();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ui->editPrinterName->setText(QStringLiteral("Press"));
    ui->editPassword->setText(QStringLiteral("pw"));
    ui->editIPAddress->setText(address);
    ui->editPort->setText(QStringLiteral("80"));
    m_rig.codes.clear();
    ui->pushOK->click();
    QCOMPARE(m_rig.codes, QList<int>({ message }));
    QVERIFY(m_rig.model->ErrorMessageText(message).contains(address));
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui->editIPAddress));
}

void TestPrinterAdd::registeredPrinterRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("refused");

    // Registered: Press at 10.0.0.9 port 80, Proof at 10.0.0.10 port 8080.
    QTest::newRow("same name, address and port") << "Press" << "10.0.0.9" << "80" << true;
    QTest::newRow("the other one again") << "Proof" << "10.0.0.10" << "8080" << true;
    QTest::newRow("another port") << "Press" << "10.0.0.9" << "8080" << false;
    QTest::newRow("another address") << "Press" << "10.0.0.10" << "80" << false;
    QTest::newRow("another name") << "Press 2" << "10.0.0.9" << "80" << false;
    QTest::newRow("name in other case") << "press" << "10.0.0.9" << "80" << false;
    // What a person reads as the same printer is the same printer.
    QTest::newRow("name with blanks around it") << " Press " << "10.0.0.9" << "80" << true;
    QTest::newRow("address with zeros in its groups") << "Press" << "010.000.000.009" << "80" << true;
    QTest::newRow("port with a zero before it") << "Press" << "10.0.0.9" << "080" << true;
}

// One registered printer per keyring entry (name, address and port): OK
// refuses a second one with a message and keeps the dialog open to mend the
// name; anything else that differs is another printer.
void TestPrinterAdd::registeredPrinterRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, refused);

    CVCPrinterAdd dialog(m_rig.model.get(), nullptr);
    Ui_PrinterAddDialog* ui = dialog.GetForm();
    dialog.SetRegisteredPrinters({ { QStringLiteral("Press"), QStringLiteral("old"), QStringLiteral("10.0.0.9"),
                                     QStringLiteral("80") },
                                   { QStringLiteral("Proof"), QStringLiteral("old"), QStringLiteral("10.0.0.10"),
                                     QStringLiteral("8080") } });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ui->editPrinterName->setText(name);
    ui->editPassword->setText(QStringLiteral("new"));
    dialog.SetIPAddress(address);
    ui->editPort->setText(port);
    m_rig.codes.clear();
    ui->pushOK->click();
    if (refused) {
        QCOMPARE(m_rig.codes, QList<int>({ int(MessagePrinterRegistered) }));
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui->editPrinterName));
        // Nothing typed is lost.
        QCOMPARE(ui->editPrinterName->text(), name);
        QCOMPARE(ui->editPassword->text(), QStringLiteral("new"));
    } else {
        QVERIFY(m_rig.codes.isEmpty());
        QCOMPARE(dialog.result(), 1);
        QVERIFY(!dialog.isVisible());
    }
}

QTEST_MAIN(TestPrinterAdd)
#include "tst_printeradd.moc"
