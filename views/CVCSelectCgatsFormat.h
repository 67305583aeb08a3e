#pragma once

#include "CVCDialog.h"
#include "CResourceData.h"

class Ui_SelectCgatsFormatDialog;

// "Select Patch Order": which of the two ISO 12642-2 patch layouts an
// imported CGATS file without sample locations uses.
class CVCSelectCgatsFormat : public CVCDialog
{
public:
    explicit CVCSelectCgatsFormat(QWidget* parent);
    ~CVCSelectCgatsFormat() override;

    // The visual layout (0) or the random one (1).
    PatchLocationType GetPatchLocationType() const;

private:
    Ui_SelectCgatsFormatDialog* ui;
};
