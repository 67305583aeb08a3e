/*
 * Shows the network setting of the connected instrument and writes it back on OK. exec() fills the
 * form through DisplayData and opens the dialog only if that read succeeds. pushOKClicked then
 * runs CheckData and SaveData in that order, and a failure in either leaves the dialog open with
 * the entries intact. SaveData also reports whether a field differed, which decides if the reboot
 * message appears.
 */
#include "CVCNetworkSetting.h"

#include "ui_NetworkSettingDialog.h"

#include "CModel.h"
#include "CVR8SDKController.h"
#include "WindowHelpers.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// The address as the input mask hands it out, without its blanks.
QString AddressText(const QLineEdit* edit)
{
    return edit->text().remove(QLatin1Char(' '));
}

} // namespace

CVCNetworkSetting::CVCNetworkSetting(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::Dialog)
    , m_ui(new Ui_NetworkSettingDialog)
    , m_model(model)
{
    m_ui->setupUi(this);
    SetComponents();
}

CVCNetworkSetting::~CVCNetworkSetting()
{
    delete m_ui;
}

void CVCNetworkSetting::SetComponents()
{
    const QFont font = GetBasicFont();
    m_ui->groupNetworkName->setFont(font);
    m_ui->groupUse->setFont(font);
    const int length = m_ui->editNetworkName->maxLength();
    // The validator only filters characters while typing; an empty name or one made of digits and
    // dots gets past it and is caught by CheckData.
    m_ui->editNetworkName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9-.]{%1}").arg(length)), m_ui->editNetworkName));
    for (QLineEdit* edit : { m_ui->editIPAddress, m_ui->editSubnetMask, m_ui->editDefaultGateway }) {
        // A group may hold blanks as well as digits, because a number shorter than three digits
        // leaves places of the mask unfilled.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9 ]{3}\\.[0-9 ]{3}\\.[0-9 ]{3}\\.[0-9 ]{3}")), edit));
    }
    SetComponentsDialogButton();
    connect(m_ui->pushOK, &QPushButton::clicked, this, &CVCNetworkSetting::pushOKClicked);
}

void CVCNetworkSetting::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox;
    // The box takes over both buttons and arranges them in the platform's order; pushOK keeps its
    // own connection to pushOKClicked.
    box->addButton(m_ui->pushOK, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->cancelButton, QDialogButtonBox::RejectRole);
    m_ui->hLayoutFooter->addWidget(box);
}

int CVCNetworkSetting::exec()
{
    // A failed read returns 0, the same result as a cancelled dialog, without showing a form that
    // has no values.
    if (!DisplayData())
        return 0;
    return CVCDialog::exec();
}

bool CVCNetworkSetting::DisplayData()
{
    tNetworkSetting setting;
    if (FuncFailed(m_model->GetNetworkSetting(setting)))
        return false;
    m_ui->editNetworkName->setText(setting.NetworkName);
    if (setting.AddressMode != 0)
        m_ui->radioUse->setChecked(true);
    else
        m_ui->radioAuto->setChecked(true);
    m_ui->editIPAddress->setText(setting.IPAddress);
    m_ui->editSubnetMask->setText(setting.SubnetMask);
    m_ui->editDefaultGateway->setText(setting.DefaultGateway);
    return true;
}

bool CVCNetworkSetting::CheckData()
{
    const QString name = m_ui->editNetworkName->text();
    QString message;
    if (name.isEmpty()) {
        message = tr("Network name is not entered.");
    } else {
        // A name that could be read as a numeric address is refused: "192.168" and "2024" match,
        // "vr8.1" does not.
        const QRegularExpression digitsAndDots(QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9.]{1,%1}").arg(m_ui->editNetworkName->maxLength())));
        if (digitsAndDots.match(name).hasMatch())
            message = tr("Invalid character is contained in network name. ");
    }
    if (message.isEmpty())
        return true;
    QMessageBox::warning(this, QString(), message, QMessageBox::Ok);
    return false;
}

bool CVCNetworkSetting::SaveData(bool& changed)
{
    // The setting is read afresh, so the comparison is made with what the instrument holds now and
    // members without a field here keep their values.
    tNetworkSetting setting;
    if (FuncFailed(m_model->GetNetworkSetting(setting)))
        return false;
    // Sets the flag on a difference and never clears it, so the caller has to start with false.
    const auto take = [&changed](QString& field, const QString& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    take(setting.NetworkName, m_ui->editNetworkName->text());
    const int mode = m_ui->radioAuto->isChecked() ? 0 : 1;
    if (setting.AddressMode != mode) {
        setting.AddressMode = mode;
        changed = true;
    }
    take(setting.IPAddress, AddressText(m_ui->editIPAddress));
    take(setting.SubnetMask, AddressText(m_ui->editSubnetMask));
    take(setting.DefaultGateway, AddressText(m_ui->editDefaultGateway));
    if (!changed)
        return true;
    // The flag stays true even when this write fails, so the caller must look at the return value
    // first.
    return FuncSucceeded(m_model->SetNetworkSetting(setting));
}

void CVCNetworkSetting::pushOKClicked()
{
    if (!CheckData())
        return;
    bool changed = false;
    if (!SaveData(changed))
        return;
    if (changed)
        QMessageBox::information(this, QString(), tr("Please reboot VR-8."), QMessageBox::Ok);
    done(1);
}
