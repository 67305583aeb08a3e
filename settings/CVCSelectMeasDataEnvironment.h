#pragma once

// The data-group dialog of the settings: adds data groups, renames them in
// place and chooses the current one.  It edits the list handed to it and
// stores nothing itself.

#include "CVCDialog.h"

#include "ResultCodes.h"

#include <QStringList>

class CModel;
class QTableWidgetItem;
class Ui_SelectMeasDataEnvironmentDialog;

class CVCSelectMeasDataEnvironment : public CVCDialog
{
    Q_OBJECT

public:
    // Result codes handed to CModel::CheckError with their message.
    enum : FuncRetCode {
        ErrorEmptyName = 602,        // message 55
        ErrorNameCharacter = 603,    // message 47
        ErrorSameName = 604,         // message 48
        ErrorNameLength = 606,       // message 6
        ErrorReservedName = 607      // MessageDataGroupNameReserved
    };
    // The longest name in bytes of UTF-8: a folder name cannot be longer.
    static constexpr int NameBytesMax = 255;

    CVCSelectMeasDataEnvironment(CModel* model, QWidget* parent);
    ~CVCSelectMeasDataEnvironment() override;

    void SetUserEnvironmentList(const QStringList& names);
    QStringList& GetUserEnvironmentList();
    void SetCurrentUserEnvironment(const QString& name);
    QString& GetCurrentUserEnvironment();

    Ui_SelectMeasDataEnvironmentDialog* GetForm() const { return m_ui; }

    // The check of a name for a row other than `row` (-1: a new row): 0, or
    // the result code of the first rule it breaks (no message).
    FuncRetCode CheckName(const QString& name, int row) const;

public slots:
    int exec() override;
    void pushAddClicked();
    void pushOKClicked();
    void tableDataGroupItemChanged(QTableWidgetItem* item);

private:
    void SetComponents();
    void SetComponentsDialogButton();
    void SetComponentsButtonEnabled();
    void DisplayData();
    bool CheckData(const QString& name, int row);
    void AppendRow(const QString& name);

    Ui_SelectMeasDataEnvironmentDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
    QStringList m_names;
    QString m_current;
};
