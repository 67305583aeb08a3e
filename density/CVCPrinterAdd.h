#pragma once
// "Add Printer": asks for a printer's name, password, address and port,
// checks them and hands them to the caller, which registers the printer.
// The password is entered masked and never shown again.  A printer is one
// keyring entry by its name, address and port: a second printer of the same
// three is refused.

#include <QList>

#include "CVCDialog.h"
#include "SettingRecords.h"

class CModel;
class QLabel;
class Ui_PrinterAddDialog;

class CVCPrinterAdd : public CVCDialog
{
    Q_OBJECT

public:
    CVCPrinterAdd(CModel* model, QWidget* parent);
    ~CVCPrinterAdd() override;

    Ui_PrinterAddDialog* GetForm() const { return m_ui; }
    // Fills in an address the field can hold whole, and from a printer's
    // code "a.b.c.d:port" the port too; any other address leaves the fields
    // empty and is shown under them, named for what it is when it names no
    // one printer (0.0.0.0, 255.255.255.255, multicast, IPv6).
    void SetIPAddress(const QString& address);
    // The four texts, then the fields are emptied.
    void GetPrinterInfo(QString& name, QString& password, QString& ipAddress, QString& port);
    void ClearPrinterInfo();
    // The printers registered so far, which OK refuses to register again
    // (only their names, addresses and ports are kept).
    void SetRegisteredPrinters(const QList<tPrinterSetting>& printers);
    // The index in printers of the one with that name, address and port; -1
    // when there is none.  Names are compared without the blanks around
    // them, addresses and ports by the numbers they give.
    static int FindPrinter(const QList<tPrinterSetting>& printers, const QString& name, const QString& ipAddress,
                           const QString& port);

    // True for a stored printer whose address and port pass the dialog's
    // checks; otherwise reports 7003 with the address's message
    // (PrinterAddressMessage) or 7004/45 through the model.
    static bool CheckStoredPrinter(CModel* model, const QString& ipAddress, const QString& port);

    // Result codes of the checks.
    enum : int {
        ErrorName = 7001,
        ErrorPassword = 7002,
        ErrorAddress = 7003,
        ErrorPort = 7004,
        ErrorRegistered = 7005
    };

public slots:
    void PushOK();
    void PushCancel();

private:
    // The address as the input mask hands it out, without its blanks.
    QString AddressText() const;

    Ui_PrinterAddDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
    QLabel* m_codeAddress = nullptr;
    QList<tPrinterSetting> m_registered;
};
