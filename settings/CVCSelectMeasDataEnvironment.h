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

    // The check of a name for a new row (`row` -1), compared with every
    // row, or for the name typed into row `row`, which is compared with the
    // others only at OK (so that two rows may swap names): 0, or the result
    // code of the first rule it breaks (no message).
    FuncRetCode CheckName(const QString& name, int row) const;
    // The first row whose name another row above it has (NameComparisonForm),
    // or -1 when every name is its own.
    int FindRepeatedName() const;
    // The row the person chose as the current group: the current group's row
    // at opening, a row selected since (clicked or reached with the keys) or
    // added; a double click that opens a row's name for editing chooses
    // nothing.  -1 when no row is chosen.
    int GetChosenRow() const { return m_chosenRow; }

public slots:
    int exec() override;
    void pushAddClicked();
    void pushOKClicked();
    void tableDataGroupItemChanged(QTableWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    int m_chosenRow = -1;
    // The row chosen before the last mouse press on the table: a press that
    // turns out to open an editor (a double click) gives the choice back.
    int m_choiceBeforePress = -1;
};
