#ifndef CDOCUMENTDATA_H
#define CDOCUMENTDATA_H

// The chart and measurement store: one file per chart or measurement under
// the store's home folder, an index list per kind of document in memory, the
// data groups (user environments) that divide the measurements, the first-run
// copy of the installed initial data and the repair of pre-installed density
// charts, and the lookups by QR payload.
//
//   Chart/NNNNN.mvchart                      designation charts (all groups)
//   Chart/<group>/00000/MMMMM.mvmeas         recognition measurements
//   Chart/<group>/NNNNN/MMMMM.mvmeas         designation measurements
//   Density/NNNNN.mvchart                    density charts (all groups)
//   Density/<group>/NNNNN/MMMMM.mvmeas       density measurements
//
// Every change is written at once, atomically; a failed write leaves the
// previous file and the index list as they were.  Signals carry pointers to
// records in the lists, which stay valid until the record is deleted.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include "CDocumentFile.h"
#include "ChartRecords.h"
#include "DocumentIndexRecords.h"
#include "DurableSave.h"
#include "ResultCodes.h"
#include "platform/vr8sdk/VR8BarcodeData.h"

class CModel;

class CDocumentData : public QObject
{
    Q_OBJECT

public:
    explicit CDocumentData(CModel* model);
    ~CDocumentData() override;

    // Start-up and shut-down.
    FuncRetCode Initialize(bool firstRun);
    FuncRetCode ReadDensity();
    FuncRetCode Finalize();

    // The home folder (set at construction).
    QString GetHomePath() const;

    // Paths below a base folder (the home folder or the initial data).  The
    // paths with a data group are empty while the current group is not a
    // usable folder name.
    QString GetChartPath(const QString& base) const;
    QString GetDensityPath(const QString& base) const;
    QString GetDataPath(const QString& base) const;
    QString GetMeasurePath(const QString& base, int chartFileID) const;
    QString GetChartFilePath(const QString& base, int fileID) const;
    QString GetMeasureFilePath(const QString& base, int fileID, int chartFileID) const;
    // The file of a document of the current data group, as the windows name
    // it (chartFileID is that of a measurement's chart).
    QString GetDocumentFilePath(DataType type, int fileID, int chartFileID) const;

    // Data groups.
    static bool IsValidUserEnvironmentName(const QString& name);
    // Whether a name is, or could become, one of the store's own names beside
    // the groups' folders: a name with a chart, measurement or kept-copy
    // suffix (00001.mvchart, x.mvmeas.damaged), or a number.  No group is
    // added or renamed to such a name; a group read from an older store that
    // bears one is listed, so that it can be renamed.
    static bool IsReservedUserEnvironmentName(const QString& name);
    void ReadUserEnvironment();
    QStringList& GetUserEnvironments();
    // Takes the list as edited: the present groups in their order, any of
    // them renamed, then the new ones.  The renames are made all or none:
    // names swapped round go through a temporary name, and when any group
    // cannot take its new name (not usable, twice in the list, taken on disk,
    // or its folders cannot be moved) no group is renamed and nothing is
    // added: ErrorGroupName or ErrorGroupRename.  A new group gets its folder
    // under Chart at once; one whose folder cannot be made is not added
    // (ErrorGroupAdd), the others are.  `failure` names the first group that
    // failed.
    FuncRetCode SetUserEnvironments(const QStringList& names, tUserEnvironmentFailure* failure = nullptr);
    // Moves the group's own folders under Chart and Density, whichever of
    // the two it has; false, with nothing moved, when the new name is not
    // usable or either target exists.
    bool MoveData(const QString& from, const QString& to);
    // The renames of groups are written into this file of the home folder
    // before the first folder moves and it is removed once all have moved
    // and the settings name the current group by its new name, so that a
    // renaming cut short is settled at the next start.
    static QString GroupRenameJournalName();
    // Settles a renaming cut short: every group takes its new name or, when
    // that cannot be made, its earlier one; the current group stays the
    // person's under the name it then has.  Called at start-up before the
    // groups are listed.
    tGroupRenameRecovery RecoverGroupRenames();

    // Index lists.
    QList<tChartRecogData>& GetRecognitionMeasure();
    QList<tChartDesigData>& GetDesignationChart();
    QList<tChartDesigMeasureData>& GetDesignationMeasure();
    QList<tDensityBalanceData>& GetDensityChart();
    QList<tChartDesigMeasureData>& GetDensityMeasure();

    // Lookups by file ID or job ID: null when no record has it.
    tChartRecogData* FindRecognitionMeasure(int fileID);
    tChartDesigData* FindDesignationChart(int fileID);
    tChartDesigMeasureData* FindDesignationMeasure(int fileID);
    tDensityBalanceData* FindDensityChart(int fileID);
    tChartDesigMeasureData* FindDensityMeasure(int fileID);
    tChartDesigData* FindDesignationChartByJob(unsigned int jobID);
    tDensityBalanceData* FindDensityChartByJob(unsigned int jobID);

    // Lookups by reference.  When no record has the ID, the answer is a blank
    // record with FileID 0 (never a stored record), so a caller that writes
    // through it changes nothing.
    tChartDesigData& GetDesignationChart(int fileID);
    tChartDesigMeasureData& GetDesignationMeasure(int fileID);
    tChartRecogData& GetRecognitionMeasure(int fileID);
    tDensityBalanceData& GetDensityChart(int fileID);
    tChartDesigMeasureData& GetDensityMeasure(int fileID);
    tChartDesigData& GetDesignationChart(unsigned int jobID);
    tDensityBalanceData& GetDensityChart(unsigned int jobID);

    // Default names.
    QString GetDesignationChartName(int id) const;
    QString GetDesignationMeasureName(int id) const;
    QString GetRecognitionMeasureName(int id) const;
    QString GetDensityChartName(int id) const;
    QString GetDensityMeasureName(int id) const;
    QString GetNextDesignationChartNmae() const;
    // The name a designation chart with fileID is stored under when it is to
    // be named `name`: name itself, or, when another chart has it (in any
    // letter case), name with "-1", "-2" ... (its stem cut so that a name of
    // at most 100 characters stays so).
    QString ConvertDesignationChartName(const QString& name, int fileID) const;
    // The same among the density charts of the template of the chart with fileID.
    QString ConvertDensityChartName(const QString& name, int fileID) const;
    bool IsSameDesignationChartName(const QString& name, int fileID) const;

    // Limits.
    bool IsMaxCountDesignationChart() const;
    bool IsMaxCountDensityChart() const;
    bool IsMaxCountMeasureAll() const;

    // Designation charts.
    FuncRetCode CreateDesignationChart(const tChartDefinitionDataSheets& definition, bool emitSignal);
    FuncRetCode AppendDesignationChart(int fileID, const tChartDefinitionData& sheet);
    FuncRetCode UpdateDesignationChart(int fileID, const tChartDefinitionData& sheet, int page, bool emitSignal);
    FuncRetCode UpdateDesignationChart(int fileID, const tChartDefinitionDataSheets& definition);
    FuncRetCode UpdateDesignationChart(int fileID, const QString& name);
    FuncRetCode UpdateDesignationChart(int fileID, unsigned int diameter);
    FuncRetCode ReadDesignationChart(tChartDefinitionDataSheets& chart, int fileID);
    FuncRetCode WriteDesignationChart(tChartDesigData& record, const tChartDefinitionDataSheets& chart,
                                      const tChartDefinitionData* sheet, int page);
    FuncRetCode WriteDesignationChart(int fileID, const tChartDefinitionDataSheets& chart);
    FuncRetCode ReadWriteDesignationChart(tChartDesigData& record);
    bool DeleteDesignationChart(int fileID);
    bool IsDesignationMeasure(int chartFileID) const;

    // Designation measurements.
    FuncRetCode CreateDesignationMeasure(int& newID, int chartFileID, const tMeasurementDataSheets& measure);
    FuncRetCode AppendDesignationMeasure(int fileID, const tMeasurementData& sheet);
    FuncRetCode UpdateDesignationMeasure(int fileID, const QString& name);
    FuncRetCode ReadDesignationMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID);
    FuncRetCode WriteDesignationMeasure(tChartDesigMeasureData& record, const tMeasurementDataSheets& measure,
                                        const tMeasurementData* sheet, int page);
    FuncRetCode ReadWriteDesignationMeasure(tChartDesigMeasureData& record);
    bool DeleteDesignationMeasure(int fileID);

    // Recognition measurements.
    FuncRetCode CreateRecognitionMeasure(int& newID, const tChartDefinitionDataSheets& chart,
                                         const tMeasurementDataSheets& measure);
    FuncRetCode UpdateRecognitionMeasure(int fileID, const QString& name);
    FuncRetCode ReadRecognitionMeasure(tChartDefinitionDataSheets& chart, tMeasurementDataSheets& measure,
                                       int fileID);
    FuncRetCode WriteRecognitionMeasure(const tChartRecogData& record, const tChartDefinitionDataSheets& chart,
                                        const tMeasurementDataSheets& measure);
    FuncRetCode ReadWriteRecognitionMeasure(const tChartRecogData& record);
    bool DeleteRecognitionMeasure(int fileID);

    // Density charts.
    FuncRetCode CreateDensityChart(unsigned int templateNo, unsigned int instrumentNo,
                                   const tChartDefinitionDataSheets& definition);
    FuncRetCode UpdateDensityChart(int fileID, const QString& name);
    FuncRetCode ReadDensityChart(tChartDefinitionDataSheets& chart, int fileID);
    FuncRetCode WriteDensityChart(tDensityBalanceData& record, const tChartDefinitionDataSheets& chart,
                                  const tChartDefinitionData* sheet, int page);
    FuncRetCode ReadWriteDensityChart(tDensityBalanceData& record);
    bool DeleteDensityChart(int fileID);
    bool IsDensityMeasure(int chartFileID) const;

    // Density measurements.
    FuncRetCode CreateDensityMeasure(int& newID, int chartFileID, const tMeasurementDataSheets& measure);
    FuncRetCode AppendDensityMeasure(int fileID, const tMeasurementData& sheet);
    FuncRetCode UpdateDensityMeasure(int fileID, const tMeasurementData& sheet);
    FuncRetCode UpdateDensityMeasure(int fileID, const QString& name);
    FuncRetCode ReadDensityMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID);
    FuncRetCode WriteDensityMeasure(tChartDesigMeasureData& record, const tMeasurementDataSheets& measure,
                                    const tMeasurementData* sheet, int page);
    FuncRetCode ReadWriteDensityMeasure(tChartDesigMeasureData& record);
    bool DeleteDensityMeasure(int fileID);

    // Reading the store.
    void ClearChart();
    void ClearDensity();
    FuncRetCode ReadChart();
    FuncRetCode ReadDesignationChart();
    FuncRetCode ReadDesignationMeasure(int chartFileID);
    FuncRetCode ReadRecognitionMeasure();
    FuncRetCode ReadDensityChart();
    FuncRetCode ReadDensityMeasure(int chartFileID);
    // The measurements in a chart's folder: every file that `scan` reads
    // goes into `list`, and `nextID` stays above their numbers.
    void ReadMeasureFolder(const QString& folder, int chartFileID,
                           FuncRetCode (*scan)(tChartDesigMeasureData&, const QString&), int& nextID,
                           QList<tChartDesigMeasureData>& list);
    // The files that reading the store passed over because they could not
    // be read (damaged, or not to be opened), each with the copy kept of it,
    // in the order met.  A file passed over again is not listed twice.
    const QList<tDamagedStoreFile>& GetDamagedFiles() const;
    void ConvertChart(tChartDefinitionDataSheets& chart);
    FuncRetCode ConvertDesignationChart(const QString& path, tChartDesigData& record,
                                        tChartDefinitionDataSheets& chart);

    // Pre-installed density charts.
    void ReplaceFaultData();
    void UpdateDensityChart();
    void CopyDensityChart(int firstFileID);
    bool ExistSameDensityChart(const QString& path);
    QList<int> GetDensityChartFileIDs(const QList<QPair<QString, tVR8_BarcodeData>>& candidates,
                                      unsigned int templateNo) const;

    // QR lookups and charts from recognition measurements.
    bool IsMatchDesignationChart(const tVR8_BarcodeData& payload, int fileID);
    bool FindDesignationChart(const tVR8_BarcodeData& payload);
    bool FindDensityChart(const tVR8_BarcodeData& payload, int templateNo);
    // Puts the sheets of a designation measurement into page order by the
    // page each sheet was saved as; writes nothing when they are in order.
    FuncRetCode SortDeignationMeasure(int fileID);
    FuncRetCode CreateDesignationChartFromRecognitionMeasure(const QList<int>& recognitionIDs);
    void CreateDesignationChartColorFromRecognitionMeasure(tChartDefinitionData& sheet,
                                                           tMeasurementData& measured);
    int CopyMeasureCisImageToChartCisImage(tChartDefinitionDataSheets& chart,
                                           const tMeasurementDataSheets& measure);
    void CreateDesignationChartColorDataFromRecognitionMeasureColorData(unsigned int colorSpace, float* values,
                                                                        float* rgb);

    // The order in which SortDeignationMeasure puts n stored sheets, given
    // the page number of each: always a permutation of 0 .. n - 1, whatever
    // the numbers say.
    static QList<int> SortOrder(int sheetCount, const QList<int>& sheetNumbers);

signals:
    void CreateDesignationChartFinished(ChartDesigData* data);
    void UpdateDesignationChartFinished(ChartDesigData* data);
    void FindDesignationChartFound(int fileID, int page);
    void CreateDesignationMeasureFinished(ChartDesigMeasureData* data);
    void UpdateDesignationMeasureFinished(ChartDesigMeasureData* data);
    void CreateRecognitionMeasureFinished(ChartRecogData* data);
    void UpdateRecognitionMeasureFinished(ChartRecogData* data);
    void CreateDensityChartFinished(DensityBalanceData* data);
    void UpdateDensityChartFinished(DensityBalanceData* data);
    void FindDensityChartFound(int fileID);
    void CreateDensityMeasureFinished(ChartDesigMeasureData* data);
    void UpdateDensityMeasureFinished(ChartDesigMeasureData* data);
    void ReadDesignationChartFinished(QList<ChartDesigData> charts, QList<ChartDesigMeasureData> measures);
    void ReadRecognitionMeasureFinished(QList<ChartRecogData> measures);

private:
    // One group to be renamed: its name before the change, the name its
    // folders have now (a temporary one while it steps aside) and its new name.
    struct tGroupRename
    {
        QString Group;
        QString From;
        QString To;
    };
    // Moves the groups' folders to their new names, in an order in which no
    // target is still held; false, with every folder back where it was and
    // `failed` naming the group, when a folder cannot be moved.
    bool MoveGroups(QList<tGroupRename> renames, tUserEnvironmentFailure& failed);
    // One folder moved by a renaming: under Chart or Density, from a name to
    // another (a temporary one while names are swapped round).
    struct tFolderMove
    {
        QString Base; // "Chart" or "Density"
        QString From;
        QString To;
        QString Group; // the group's name before the renaming (not journalled)
        // The folder moved, as the disk knows it whatever its name
        // (FolderIdentity): a folder keeps it through renames.
        QString Identity;
    };
    // "device:inode" of the folder at `path`; empty when no folder stands there.
    static QString FolderIdentity(const QString& path);
    // How many of the moves the store's folders show made: the count after
    // which every folder the moves touch has the name it then has; -1 when
    // the folders are in no such state.
    int CountFolderMovesMade(const QList<tFolderMove>& moves) const;
    // What the journal holds.
    struct tGroupRenameJournal
    {
        QString CurrentBefore;
        QString CurrentAfter;
        QList<QPair<QString, QString>> Renames;
        QList<tFolderMove> Moves;
    };
    // The folder moves that rename the groups, in an order in which no
    // target is still held.
    QList<tFolderMove> PlanGroupMoves(QList<tGroupRename> renames) const;
    // Makes moves[first..] one by one, each folder's parent flushed after it;
    // `done` is the count of moves made when it returns (false at the first
    // that fails).
    bool MakeFolderMoves(const QList<tFolderMove>& moves, int first, int& done) const;
    // Takes back moves[0..done-1], the last first; false at the first that fails.
    bool UndoFolderMoves(const QList<tFolderMove>& moves, int done) const;
    bool WriteGroupRenameJournal(const tGroupRenameJournal& journal) const;
    bool ReadGroupRenameJournal(tGroupRenameJournal& journal) const;
    bool RemoveGroupRenameJournal() const;
    QString GroupRenameJournalPath() const;
    QString FolderMovePath(const QString& base, const QString& name) const;

    QString CurrentUserEnvironment() const;
    QString CurrentTime() const;
    QString ChartFolder() const;
    QString DensityFolder() const;
    QString DesignationChartFile(int fileID) const;
    QString DensityChartFile(int fileID) const;
    QString DesignationMeasureFile(int fileID, int chartFileID) const;
    QString DensityMeasureFile(int fileID, int chartFileID) const;
    QString RecognitionMeasureFile(int fileID) const;
    // A file of the store that its reader refused: kept aside and noted.
    void PassOver(const QString& path);

    CModel* m_model;
    QString m_home;
    QStringList m_userEnvironments;
    QList<tChartRecogData> m_recognitionMeasures;
    int m_nextRecognitionMeasureID = 1;
    QList<tChartDesigData> m_designationCharts;
    int m_nextDesignationChartID = 1;
    QList<tChartDesigMeasureData> m_designationMeasures;
    int m_nextDesignationMeasureID = 1;
    QList<tDensityBalanceData> m_densityCharts;
    int m_nextDensityChartID = 1;
    QList<tChartDesigMeasureData> m_densityMeasures;
    int m_nextDensityMeasureID = 1;
    QList<tDamagedStoreFile> m_damagedFiles;

    // Answers of the by-reference lookups for IDs that no record has.
    tChartDesigData m_missingChart;
    tChartDesigMeasureData m_missingMeasure;
    tChartRecogData m_missingRecognition;
    tDensityBalanceData m_missingDensityChart;
};

#endif // CDOCUMENTDATA_H
