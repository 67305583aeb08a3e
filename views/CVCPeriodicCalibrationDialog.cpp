/*
 * Runs the calibration reminder and works out when it may appear next. exec refreshes the stored
 * text from the model, returns early if IsHeldBack says so, and otherwise opens the dialog. Only
 * pushOKClicked computes a new date-time, which it keeps in m_next and passes to the model.
 */
#include "CVCPeriodicCalibrationDialog.h"

#include "CModel.h"
#include "ui_PeriodicCalibrationDialog.h"

#include <QDialogButtonBox>

const QString CVCPeriodicCalibrationDialog::kDateTimeFormat = QStringLiteral("yyyy/MM/dd hh:mm:ss");

CVCPeriodicCalibrationDialog::CVCPeriodicCalibrationDialog(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::WindowStaysOnTopHint)
    , ui(new Ui_PeriodicCalibrationDialog)
    , m_model(model)
{
    ui->setupUi(this);
    SetComponents();
}

CVCPeriodicCalibrationDialog::~CVCPeriodicCalibrationDialog()
{
    delete ui;
}

void CVCPeriodicCalibrationDialog::SetComponents()
{
    SetComponentsDialogButton();
    connect(ui->pushOK, &QPushButton::clicked, this, &CVCPeriodicCalibrationDialog::pushOKClicked);
}

// Adding the form's buttons to the box moves them there from their place in the form.
void CVCPeriodicCalibrationDialog::SetComponentsDialogButton()
{
    // The box gives the two buttons the platform's order.
    auto* box = new QDialogButtonBox;
    box->addButton(ui->pushOK, QDialogButtonBox::AcceptRole);
    box->addButton(ui->cancelButton, QDialogButtonBox::RejectRole);
    ui->hLayoutFooter->addWidget(box);
}

void CVCPeriodicCalibrationDialog::SetNextCalibrationDateTime(const QString& stored)
{
    m_next = stored;
}

QString CVCPeriodicCalibrationDialog::GetNextCalibrationDateTime() const
{
    return m_next;
}

// The comparison is strict: at exactly the stored second the reminder is due. Text in another
// format parses as invalid and counts as due too.
bool CVCPeriodicCalibrationDialog::IsHeldBack(const QDateTime& now, const QString& stored)
{
    const QDateTime next = QDateTime::fromString(stored, kDateTimeFormat);
    return next.isValid() && now < next;
}

QString CVCPeriodicCalibrationDialog::NextCalibrationText(const QDateTime& now, int days)
{
    return now.addDays(days).toString(kDateTimeFormat);
}

// The 0 for a held-back reminder equals QDialog::Rejected, so the caller cannot tell it from a
// cancelled one.
int CVCPeriodicCalibrationDialog::exec()
{
    if (m_model != nullptr)
        m_next = m_model->GetNextRegularCalibrationDateTime();
    if (IsHeldBack(QDateTime::currentDateTime(), m_next))
        return 0;
    return QDialog::exec();
}

// If the chosen text is not a whole number, the stored date-time stays as it was, yet the dialog
// still closes with 1.
void CVCPeriodicCalibrationDialog::pushOKClicked()
{
    bool isNumber = false;
    const int days = ui->comboPeriodOfTime->currentText().toInt(&isNumber);
    if (isNumber) {
        m_next = NextCalibrationText(QDateTime::currentDateTime(), days);
        // A failed write is reported by the model ("Failed to save the
        // file."); the reminder closes all the same.
        if (m_model != nullptr)
            m_model->SetNextRegularCalibrationDateTime(m_next);
    }
    done(1);
}
