// The template and instrument choice that opens the density-balance window.

#include "CVCSelectAdjustDensity.h"

#include "CModel.h"
#include "WindowHelpers.h"
#include "ui_SelectAdjustDensity.h"

#include <QDialogButtonBox>
#include <QListWidgetItem>

CVCSelectAdjustDensity::CVCSelectAdjustDensity(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::WindowFlags())
    , ui(new Ui_SelectAdjustDensity)
    , m_model(model)
{
    ui->setupUi(this);
    ui->groupTemplate->setFont(GetBasicFont());
    ui->groupInstrument->setFont(GetBasicFont());
    // OK and Cancel in the platform's order; the box's own signals stay unused.
    auto* box = new QDialogButtonBox(this);
    box->addButton(ui->okButton, QDialogButtonBox::AcceptRole);
    box->addButton(ui->cancelButton, QDialogButtonBox::RejectRole);
    disconnect(box, nullptr, this, nullptr);
    ui->hLayoutFooter->addWidget(box);
    connect(ui->listTemplate, &QListWidget::itemPressed, this, &CVCSelectAdjustDensity::listTemplateItemPressed);
    // Connected before exec() fills the list, because a change of the template row is what fills
    // the instrument list.
    connect(ui->listTemplate, &QListWidget::currentRowChanged, this,
            &CVCSelectAdjustDensity::listTemplateCurrentRowChanged);
    connect(ui->listInstrument, &QListWidget::itemPressed, this, &CVCSelectAdjustDensity::listInstrumentItemPressed);
}

CVCSelectAdjustDensity::~CVCSelectAdjustDensity()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

int CVCSelectAdjustDensity::exec()
{
    // Each run starts from an empty list, so a second exec() does not add the names twice.
    ui->listTemplate->clear();
    ui->listTemplate->addItems(m_model->GetTemplateNames());
    if (ui->listTemplate->count() > 0) {
        // Emits currentRowChanged, whose slot lists the first template's instruments before the
        // dialog runs.
        ui->listTemplate->setCurrentRow(0);
    }
    return CVCDialog::exec();
}

int CVCSelectAdjustDensity::GetTemplateNo() const
{
    return ui->listTemplate->currentRow();
}

int CVCSelectAdjustDensity::GetInstrumentNo() const
{
    const QListWidgetItem* item = ui->listInstrument->currentItem();
    if (!item) {
        return -1;
    }
    // The number comes from the item's data, not its row: with three names and the numbers 2, 7, 0
    // the list shows only 2 and 0, so row 1 stands for instrument 0.
    bool ok = false;
    const int number = item->data(Qt::UserRole).toInt(&ok);
    return ok ? number : -1;
}

QString CVCSelectAdjustDensity::GetTitle() const
{
    const QListWidgetItem* templateItem = ui->listTemplate->currentItem();
    const QListWidgetItem* instrumentItem = ui->listInstrument->currentItem();
    // Either list may be without a current item, for example when the template allows no named
    // instrument.
    if (!templateItem || !instrumentItem) {
        return QString();
    }
    return templateItem->text() + QStringLiteral(" : ") + instrumentItem->text();
}

void CVCSelectAdjustDensity::listTemplateItemPressed()
{
    // The row stays the same, so currentRowChanged is not emitted again and the instrument list is
    // not refilled.
    ui->listTemplate->setCurrentRow(ui->listTemplate->currentRow());
}

void CVCSelectAdjustDensity::listInstrumentItemPressed()
{
    ui->listInstrument->setCurrentRow(ui->listInstrument->currentRow());
}

void CVCSelectAdjustDensity::listTemplateCurrentRowChanged(int currentRow)
{
    ui->listInstrument->clear();
    const QStringList names = m_model->GetInstrumentNames();
    if (names.isEmpty()) {
        return;
    }
    // No current template gives -1, which must not reach GetInstrumentNos().
    if (currentRow < 0) {
        ui->okButton->setEnabled(false);
        return;
    }
    // Only instruments the list names can be chosen.
    int listed = 0;
    for (unsigned number : m_model->GetInstrumentNos(currentRow)) {
        if (number >= unsigned(names.size())) {
            continue;
        }
        // The list given as parent appends the item and owns it; the clear() above deletes it at
        // the next change.
        auto* item = new QListWidgetItem(names.at(int(number)), ui->listInstrument);
        item->setData(Qt::UserRole, int(number));
        ++listed;
    }
    ui->okButton->setEnabled(listed > 0);
    if (listed > 0) {
        ui->listInstrument->setCurrentRow(0);
    }
}
