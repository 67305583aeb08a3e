#pragma once

#include "CVCDialog.h"

class Ui_SelectCgatsFormatDialog;

// "Select Patch Order": which of the two ISO 12642-2 patch layouts an
// imported CGATS file without sample locations uses.
class CVCSelectCgatsFormat : public CVCDialog
{
public:
    explicit CVCSelectCgatsFormat(QWidget* parent);
    ~CVCSelectCgatsFormat() override;

    // 0 the visual layout, 1 the random one.
    int GetPatchLocationType() const;

private:
    Ui_SelectCgatsFormatDialog* ui;
};
