#pragma once

#include "CVCDialog.h"

#include <QDateTime>
#include <QString>

class CModel;
class Ui_PeriodicCalibrationDialog;

// "Periodic Calibration": tells the user that the VR-8 is due for its
// periodic calibration and lets him choose after how many days to be told
// again.  While the stored next date-time lies in the future the reminder
// is held back and exec() returns 0 at once.
//
// The stored date-time ("yyyy/MM/dd hh:mm:ss", empty in a new settings file)
// is read from the model when the reminder runs and written back through it
// after OK.  Without a model the dialog works on the text handed in with
// SetNextCalibrationDateTime.
class CVCPeriodicCalibrationDialog : public CVCDialog
{
    Q_OBJECT

public:
    static const QString kDateTimeFormat;

    CVCPeriodicCalibrationDialog(CModel* model, QWidget* parent);
    ~CVCPeriodicCalibrationDialog() override;

    void SetNextCalibrationDateTime(const QString& stored);
    // The date-time to store after OK; the stored one otherwise.
    QString GetNextCalibrationDateTime() const;

    // True while the stored date-time lies after now (an empty or unreadable
    // text never holds the reminder back).
    static bool IsHeldBack(const QDateTime& now, const QString& stored);
    // now plus the given days, same time of day, as stored.
    static QString NextCalibrationText(const QDateTime& now, int days);

public slots:
    int exec() override;
    void pushOKClicked();

private:
    void SetComponents();
    void SetComponentsDialogButton();

    Ui_PeriodicCalibrationDialog* ui;
    CModel* m_model;
    QString m_next;
};
