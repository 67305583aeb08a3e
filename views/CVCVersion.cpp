/*
 * Builds the About dialog, registering the canvas pictures before the form is set up so that they
 * can be found.
 */
#include "CVCVersion.h"

#include "CanvasResources.h"
#include "common/gui/WindowHelpers.h"
#include "ui_VersionDialog.h"

CVCVersion::CVCVersion(QWidget* parent)
    : CVCDialog(parent, Qt::WindowFlags())
    , ui(new Ui_VersionDialog)
{
    InitCanvasResources();
    ui->setupUi(this);
    CreateVersionInfo(ui->label);
}

CVCVersion::~CVCVersion()
{
    delete ui;
}
