// The printer registration dialog.
#include "CVCPrinterAdd.h"

#include "ui_PrinterAddDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "CMeasureDataPrinterSave.h"
#include "CModel.h"
#include "MessageTables.h"
#include "TextChecks.h"

namespace {

// The text with a zero-width space after each character, so that a word
// wrap may break it anywhere: a code's address can be one word of hundreds
// of characters, which would make the dialog as wide.
QString BreakableAnywhere(const QString& text)
{
    QString breakable;
    breakable.reserve(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        breakable += text.at(i);
        if (!text.at(i).isHighSurrogate())
            breakable += QChar(0x200B);
    }
    return breakable;
}

} // namespace

CVCPrinterAdd::CVCPrinterAdd(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::Dialog), m_ui(new Ui_PrinterAddDialog), m_model(model)
{
    m_ui->setupUi(this);
    auto* box = new QDialogButtonBox;
    box->addButton(m_ui->pushOK, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->pushCancel, QDialogButtonBox::RejectRole);
    m_ui->hLayoutFooter->addWidget(box);
    // Under the address: what a printer's code gave as its address when the
    // field cannot hold it.
    m_codeAddress = new QLabel(this);
    m_codeAddress->setObjectName(QStringLiteral("labelCodeAddress"));
    m_codeAddress->setWordWrap(true);
    m_codeAddress->setTextFormat(Qt::PlainText);
    m_codeAddress->hide();
    m_ui->verticalLayout->insertWidget(m_ui->verticalLayout->indexOf(m_ui->hLayoutIpAddress) + 1, m_codeAddress);
    m_ui->editPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,5}")), m_ui->editPort));
    connect(m_ui->pushOK, &QPushButton::clicked, this, &CVCPrinterAdd::PushOK);
    connect(m_ui->pushCancel, &QPushButton::clicked, this, &CVCPrinterAdd::PushCancel);
}

CVCPrinterAdd::~CVCPrinterAdd()
{
    delete m_ui;
}

void CVCPrinterAdd::SetIPAddress(const QString& address)
{
    // The input mask drops what it cannot hold and keeps the rest ("127.0.0.1:18210"
    // would become 127.0.0.118): only an address the field holds whole is
    // filled in, with the port of a code "a.b.c.d:port" in its own field;
    // otherwise the fields stay empty and the address is shown as it was
    // given.
    // An address that names no one printer (0.0.0.0, a broadcast or
    // multicast address, IPv6) is not filled in either, and is named for
    // what it is.
    QString host = address;
    QString port;
    const bool withPort = SplitPrinterAddress(address, host, port);
    const int kind = address.isEmpty() ? 0 : CMeasureDataPrinterSave::PrinterAddressMessage(host);
    const bool usable = kind == 0 || kind == 44;
    m_ui->editIPAddress->setText(usable ? host : QString());
    const bool whole = usable && AddressText() == host;
    if (!whole) {
        m_ui->editIPAddress->clear();
    }
    m_ui->editPort->setText(whole && withPort ? port : QString());
    QString named;
    if (!whole && !address.isEmpty()) {
        named = usable ? tr("The printer's QR code gives the address \"%1\", which is not an IP address.")
                             .arg(BreakableAnywhere(address))
                       : GetErrorData(kind).message.arg(BreakableAnywhere(address));
    }
    m_codeAddress->setText(named);
    m_codeAddress->setVisible(!m_codeAddress->text().isEmpty());
    // The wrapped text needs more height than the form gives: the dialog
    // grows to show it whole (at least as large as it was), no wider than
    // the form's fields need.
    if (m_codeAddress->isVisibleTo(this)) {
        layout()->activate();
        const int width = qMax(this->width(), minimumSizeHint().width());
        resize(width, qMax(height(), layout()->totalHeightForWidth(width)));
    }
}

QString CVCPrinterAdd::AddressText() const
{
    return m_ui->editIPAddress->text().remove(QLatin1Char(' '));
}

void CVCPrinterAdd::GetPrinterInfo(QString& name, QString& password, QString& ipAddress, QString& port)
{
    name = m_ui->editPrinterName->text();
    password = m_ui->editPassword->text();
    ipAddress = AddressText();
    port = m_ui->editPort->text();
    ClearPrinterInfo();
}

void CVCPrinterAdd::ClearPrinterInfo()
{
    m_ui->editPrinterName->clear();
    m_ui->editPassword->clear();
    m_ui->editIPAddress->clear();
    m_ui->editPort->clear();
    m_codeAddress->clear();
    m_codeAddress->hide();
}

void CVCPrinterAdd::SetRegisteredPrinters(const QList<tPrinterSetting>& printers)
{
    m_registered = printers;
    for (tPrinterSetting& printer : m_registered) {
        printer.Password.clear();
    }
}

int CVCPrinterAdd::FindPrinter(const QList<tPrinterSetting>& printers, const QString& name, const QString& ipAddress,
                               const QString& port)
{
    for (int i = 0; i < printers.size(); ++i) {
        const tPrinterSetting& printer = printers[i];
        // Compared as a person reads them: blanks around a name, zeros
        // before a group of the address or before the port change nothing.
        if (printer.PrinterName.trimmed() == name.trimmed() && IsSameIPAddress(printer.IPAddress, ipAddress)
            && IsSamePortNumber(printer.Port, port)) {
            return i;
        }
    }
    return -1;
}

void CVCPrinterAdd::PushOK()
{
    if (m_ui->editPrinterName->text().isEmpty()) {
        m_model->CheckError(ErrorName, 42, false);
        m_ui->editPrinterName->setFocus();
        return;
    }
    if (m_ui->editPassword->text().isEmpty()) {
        m_model->CheckError(ErrorPassword, 43, false);
        m_ui->editPassword->setFocus();
        return;
    }
    // An address that names no one printer is named for what it is.
    const int address = CMeasureDataPrinterSave::PrinterAddressMessage(AddressText());
    if (address != 0) {
        m_model->CheckError(ErrorAddress, ErrorCode(address),
                            address == 44 ? QStringList() : QStringList{ AddressText() }, false);
        m_ui->editIPAddress->setCursorPosition(0);
        m_ui->editIPAddress->setFocus();
        return;
    }
    // The port must be a port number: a text of spaces is refused.
    if (!CheckPortNumber(m_ui->editPort->text())) {
        m_model->CheckError(ErrorPort, 45, false);
        m_ui->editPort->setFocus();
        return;
    }
    // The keyring keeps one password per name, address and port: a second
    // printer of the same three would silently take the first one's.
    if (FindPrinter(m_registered, m_ui->editPrinterName->text(), AddressText(), m_ui->editPort->text()) >= 0) {
        m_model->CheckError(ErrorRegistered, MessagePrinterRegistered, false);
        m_ui->editPrinterName->setFocus();
        m_ui->editPrinterName->selectAll();
        return;
    }
    done(1);
}

void CVCPrinterAdd::PushCancel()
{
    ClearPrinterInfo();
    done(0);
}

bool CVCPrinterAdd::CheckStoredPrinter(CModel* model, const QString& ipAddress, const QString& port)
{
    const int message = CMeasureDataPrinterSave::CheckPrinterAddress(ipAddress, port);
    if (message == 0) {
        return true;
    }
    const QStringList args = message == 44 || message == 45 ? QStringList() : QStringList{ ipAddress };
    model->CheckError(message == 45 ? ErrorPort : ErrorAddress, ErrorCode(message), args, false);
    return false;
}
