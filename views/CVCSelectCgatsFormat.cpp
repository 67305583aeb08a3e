/*
 * Turns the choice between two radio buttons into a patch location type; whenever radioRandam is
 * not checked, the first type is returned.
 */
#include "CVCSelectCgatsFormat.h"

#include "ui_SelectCgatsFormatDialog.h"

CVCSelectCgatsFormat::CVCSelectCgatsFormat(QWidget* parent)
    : CVCDialog(parent, Qt::WindowFlags())
    , ui(new Ui_SelectCgatsFormatDialog)
{
    ui->setupUi(this);
}

CVCSelectCgatsFormat::~CVCSelectCgatsFormat()
{
    delete ui;
}

PatchLocationType CVCSelectCgatsFormat::GetPatchLocationType() const
{
    return ui->radioRandam->isChecked() ? PatchLocationSecond : PatchLocationFirst;
}
