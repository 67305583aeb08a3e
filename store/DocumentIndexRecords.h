#ifndef DOCUMENTINDEXRECORDS_H
#define DOCUMENTINDEXRECORDS_H

// Index records of the chart and measurement store: one record per stored
// document, as the data lists show it.  They are plain values and travel in
// signals under the alias names without the leading "t".

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QStringList>
#include <QString>

// The data group that a change of the groups could not make: its name before
// the change (empty for a new group) and the name it was to take.
struct tUserEnvironmentFailure
{
    QString From;
    QString To;
};

// How a renaming of data groups that was cut short (the program ended in it,
// or its undoing failed) was settled at the next start.
struct tGroupRenameRecovery
{
    enum Outcome {
        NoneCutShort = 0, // no renaming was left
        Finished,         // every group took its new name
        Undone,           // every group has its earlier name again
        Unsettled         // neither could be made; tried again at the next start
    };
    Outcome Result = NoneCutShort;
    // The renames the person had made: each group's earlier and new name.
    QList<QPair<QString, QString>> Renames;
    // Unsettled: the folders of the groups as they are named now, relative
    // to the store's home folder.
    QStringList Folders;
};

// The kind of a selected document.
enum DataType {
    DataTypeRecognitionMeasure = 0,
    DataTypeDesignationChart = 1,
    DataTypeDesignationMeasure = 2,
    DataTypeDensityChart = 3,
    DataTypeDensityMeasure = 4
};

// A designation chart (Chart/NNNNN.mvchart).
struct tChartDesigData {
    int FileID = 0;
    unsigned int JobID = 0;
    int Kind = 0;
    int SheetCount = 0;
    int PatchCount = 0;
    int MeasurementDiameter = 0;
    int Reserved = 0;
    QString UUID;
    QString Name;
    QString Date;
    int Recog = 0;
};

// A designation or density measurement (…/NNNNN/MMMMM.mvmeas).
struct tChartDesigMeasureData {
    int FileID = 0;
    int ChartFileID = 0;
    int MeasuredCount = 0;
    int MeasurementDiameter = 0;
    QString Name;
    QString Date;
    int SheetCount = 0;   // sheets the file holds (a run left between sheets holds fewer than its chart)
};

// A recognition measurement (Chart/<group>/00000/MMMMM.mvmeas); ChartFileID is always 0.
struct tChartRecogData {
    int FileID = 0;
    int ChartFileID = 0;
    int MeasuredCount = 0;
    int MeasurementDiameter = 0;
    QString Name;
    QString Date;
};

// A density-balance chart (Density/NNNNN.mvchart).
struct tDensityBalanceData {
    int FileID = 0;
    unsigned int JobID = 0;
    int Kind = 0;
    unsigned int TemplateNo = 0;
    unsigned int InstrumentNo = 0;
    int SheetCount = 0;
    int PatchCount = 0;
    int MeasurementDiameter = 0;
    int Reserved = 0;
    QString UUID;
    QString Name;
    QString Date;
    int Recog = 0;
};

typedef tChartDesigData ChartDesigData;
typedef tChartDesigMeasureData ChartDesigMeasureData;
typedef tChartRecogData ChartRecogData;
typedef tDensityBalanceData DensityBalanceData;

Q_DECLARE_METATYPE(ChartDesigData)
Q_DECLARE_METATYPE(ChartDesigMeasureData)
Q_DECLARE_METATYPE(ChartRecogData)
Q_DECLARE_METATYPE(DensityBalanceData)
Q_DECLARE_METATYPE(ChartDesigData*)
Q_DECLARE_METATYPE(ChartDesigMeasureData*)
Q_DECLARE_METATYPE(ChartRecogData*)
Q_DECLARE_METATYPE(DensityBalanceData*)

#endif // DOCUMENTINDEXRECORDS_H
