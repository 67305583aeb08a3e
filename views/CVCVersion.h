#pragma once

#include "CVCDialog.h"

class Ui_VersionDialog;

// "About": the start-up picture with the version and legal labels on it.
class CVCVersion : public CVCDialog
{
    Q_OBJECT

public:
    explicit CVCVersion(QWidget* parent);
    ~CVCVersion() override;

private:
    Ui_VersionDialog* ui;
};
