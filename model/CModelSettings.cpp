// What the settings dialogs ask of the model: user-illuminant files and the data groups.
#include "CModel.h"

#include <QDir>
#include <QSignalBlocker>

#include "CApplicationData.h"
#include "CDocumentData.h"
#include "CIlluminantData.h"
#include "CIODataFile.h"
#include "MessageTables.h"

// ---------------------------------------------------------------------------
// User-illuminant files

FuncRetCode CModel::OutputFileIlluminantData(const QString& path, unsigned format)
{
    tIlluminantData record;
    FuncRetCode result = GetSelectIlluminantData(&record);
    if (FuncSucceeded(result))
        result = m_files->OutputIlluminantFormat(path, format, record);
    if (!ReportFileNotWritten(result, path))
        CheckError(result, 2);
    return result;
}

FuncRetCode CModel::RefuseUnusableIlluminant(const tIlluminantData& record)
{
    int index = 0;
    const IlluminantSpectrumFault fault = CheckIlluminantSpectrum(record, &index);
    // The reader takes neither a value that is no number nor another step:
    // such a fault has no message of its own.
    return ReportIlluminantFault(ErrorIlluminantFileUnusable, record, fault, index,
                                 { MessageIlluminantFileNegative, MessageIlluminantFileDark,
                                   MessageIlluminantFileUnseen, 14 });
}

FuncRetCode CModel::ReportIlluminantFault(FuncRetCode result, const tIlluminantData& record,
                                          IlluminantSpectrumFault fault, int index,
                                          const tIlluminantFaultMessages& messages)
{
    switch (fault) {
    case IlluminantSpectrumSound:
        return 0;
    case IlluminantSpectrumNegative:
        CheckError(result, messages.negative,
                   QStringList { QString::number(double(record.Spectrum[index]), 'g', 6),
                                 QString::number(record.StartWavelength + index * record.Pitch) });
        break;
    case IlluminantSpectrumDark:
        CheckError(result, messages.dark);
        break;
    case IlluminantSpectrumUnseen:
        CheckError(result, messages.unseen, UnseenLightArguments(index));
        break;
    default:
        CheckError(result, messages.other);
        break;
    }
    return result;
}

QStringList CModel::UnseenLightArguments(int detail)
{
    static const char* const VALUES[] = { "X", "Y", "Z" };
    const int value = detail >= 0 ? detail % 3 : 0;
    return { QLatin1String(VALUES[value]), detail >= 3 ? QStringLiteral("10\u00b0") : QStringLiteral("2\u00b0") };
}

FuncRetCode CModel::ReportIlluminantFileRefused(FuncRetCode result, const IlluminantFile::Fault& fault)
{
    switch (fault.kind) {
    case IlluminantFile::Fault::Count:
        CheckError(result, MessageIlluminantFileCount, QStringList { QString::number(fault.count) });
        break;
    case IlluminantFile::Fault::Value: {
        // The line as found, cut to what a message box shows well.
        constexpr int SHOWN_MAX = 40;
        const QString text =
            fault.text.size() > SHOWN_MAX ? fault.text.left(SHOWN_MAX) + QChar(0x2026) : fault.text;
        CheckError(result, MessageIlluminantFileValue, QStringList { QString::number(fault.line), text });
        break;
    }
    default:
        CheckError(result, 14);
        break;
    }
    return result;
}

FuncRetCode CModel::InputFileIlluminantData(tIlluminantData& record, int index, const QString& path, unsigned format)
{
    IlluminantFile::Fault fault;
    FuncRetCode result = m_files->InputIlluminantFormat(record, path, format, &fault);
    if (FuncFailed(result)) {
        return ReportIlluminantFileRefused(result, fault);
    }
    result = RefuseUnusableIlluminant(record);
    if (FuncFailed(result)) {
        return result;
    }
    GetIlluminantData();
    if (index >= 0 && index < m_illuminantCache.size()) {
        // The slot keeps its own name: the caller named the record after the
        // file, which is the name the slot already has.
        record.Name = m_illuminantCache.at(index).Name;
        m_illuminantCache[index] = record;
    }
    SaveIlluminantData();
    result = m_illuminants->SetIlluminantDataList();
    CheckError(result, 14);
    return result;
}

FuncRetCode CModel::InputFileIlluminantData(tIlluminantDataList::Data* entry, const QString& path, unsigned format)
{
    tIlluminantData record;
    IlluminantFile::Fault fault;
    FuncRetCode result = m_files->InputIlluminantFormat(record, path, format, &fault);
    if (FuncFailed(result)) {
        return ReportIlluminantFileRefused(result, fault);
    }
    const FuncRetCode unusable = RefuseUnusableIlluminant(record);
    if (FuncFailed(unusable))
        return unusable;
    QString name = path.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    GetIlluminantData();
    tIlluminantDataList::Data named;
    tIlluminantDataList::Data* target = entry ? entry : &named;
    // A name the exports would take for another illuminant is refused
    // with its own message; nothing is stored.
    const FuncRetCode refused = ReportIlluminantNameRefused(
        m_illuminants->AddIlluminantData(target, &record, name, m_illuminants->GetFileID()));
    if (FuncFailed(refused))
        return refused;
    m_illuminantIndex = m_illuminantCache.size();
    m_illuminantCache.append(record);
    SaveIlluminantData();
    result = m_illuminants->SetIlluminantDataList();
    if (FuncSucceeded(result) && m_illuminantIndex < ILLUMINANT_LIST_COUNT)
        *target = m_illuminants->GetIlluminantDataList().List[m_illuminantIndex];
    CheckError(result, 14);
    // A file name that had to be cleaned or cut is told with the name the
    // illuminant was stored under (a file without a name takes a default one).
    if (FuncSucceeded(result) && !name.isEmpty() && record.Name != name)
        CheckError(IlluminantNameCleaned, MessageIlluminantNameCleaned, QStringList { record.Name });
    return result;
}

// ---------------------------------------------------------------------------
// Data groups

FuncRetCode CModel::SetUserEnvironments(const QStringList& names)
{
    // The store renames the groups and has the settings name the renamed
    // current group at once (RenameCurrentUserEnvironment), so that they
    // never name a folder that is gone, whatever the caller does next.
    tUserEnvironmentFailure failure;
    const FuncRetCode result = m_documents->SetUserEnvironments(names, &failure);
    if (FuncSucceeded(result))
        return 0;

    // One message says what failed, naming the group.
    m_userEnvironmentFailure = failure;
    ErrorCode message = MessageDataGroupAddFailed;
    if (result == CDocumentFile::ErrorGroupRename) {
        message = MessageDataGroupRenameFailed;
    } else if (result == CDocumentFile::ErrorGroupRenameUndo) {
        message = MessageDataGroupRenameUndoFailed;
    } else if (result == CDocumentFile::ErrorGroupName) {
        if (failure.To.trimmed().isEmpty())
            message = 55;
        else if (!CDocumentData::IsValidUserEnvironmentName(failure.To))
            message = 47;
        else if (CDocumentData::IsReservedUserEnvironmentName(failure.To))
            message = MessageDataGroupNameReserved;
        else
            message = 48;
    }
    CheckError(ErrorUserEnvironment, message);
    return result;
}

QString CModel::GroupRenameRecoveryMessage(ErrorCode* code) const
{
    const tGroupRenameRecovery& recovery = m_groupRenameRecovery;
    ErrorCode message = 0;
    switch (recovery.Result) {
    case tGroupRenameRecovery::Finished:
        message = MessageDataGroupRenamingFinished;
        break;
    case tGroupRenameRecovery::Undone:
        message = MessageDataGroupRenamingUndone;
        break;
    case tGroupRenameRecovery::Unsettled:
        message = MessageDataGroupRenamingUnsettled;
        break;
    case tGroupRenameRecovery::NoneCutShort:
        break;
    }
    if (code)
        *code = message;
    if (message == 0)
        return QString();
    QStringList renames;
    for (const auto& rename : recovery.Renames)
        renames << QStringLiteral("\"%1\" -> \"%2\"").arg(rename.first, rename.second);
    QStringList folders;
    for (const QString& folder : recovery.Folders)
        folders << QDir::toNativeSeparators(m_documents->GetHomePath() + QLatin1Char('/') + folder);
    const QString text = GetErrorData(message).message;
    return message == MessageDataGroupRenamingUnsettled
        ? text.arg(renames.join(QLatin1Char('\n')), folders.join(QLatin1Char('\n')))
        : text.arg(renames.join(QLatin1Char('\n')));
}

bool CModel::RenameCurrentUserEnvironment(const QString& name, bool quietly)
{
    tSetting setting = m_settings->GetSetting();
    setting.Environment = name;
    FuncRetCode written = 0;
    if (quietly) {
        // At start-up nothing is listed yet: the groups are read after.
        const QSignalBlocker blocker(m_settings);
        written = m_settings->SetSetting(setting);
    } else {
        written = m_settings->SetSetting(setting);
    }
    if (FuncFailed(written) && !quietly)
        CheckError(written, 2);
    return FuncSucceeded(written);
}

bool CModel::IsReservedUserEnvironmentName(const QString& name)
{
    return CDocumentData::IsReservedUserEnvironmentName(name);
}
