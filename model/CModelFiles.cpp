// CModel: measurement export - by hand to a chosen file, and automatically
// after a VR-8 run - and the names of the files it writes.
#include "CModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>

#include "CApplicationData.h"
#include "CDataBuffer.h"
#include "CIODataFile.h"
#include "CIlluminantData.h"
#include "MessageTables.h"
#include "Paths.h"

namespace {

// The largest running number the automatic export looks at for a free name.
constexpr int FILE_NUMBER_SEARCH_LIMIT = 100000;

// The path with the text put before the last "." of its file name, or
// appended when the file name has none.
QString InsertBeforeExtension(const QString& path, const QString& text)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash) {
        return path + text;
    }
    return path.left(dot) + text + path.mid(dot);
}

} // namespace

QString CModel::SafeFileNamePart(const QString& text)
{
    QString safe = text;
    for (QChar& c : safe) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    return safe;
}

QString CModel::SafeFileName(const QString& text)
{
    QString safe = SafeFileNamePart(text);
    for (QChar& c : safe) {
        if (c != QLatin1Char('.')) {
            break;
        }
        c = QLatin1Char('_');
    }
    return safe;
}

QString CModel::CreateMeasureConditionFilePath(const QString& path, MeasureConditionIndex condition)
{
    return InsertBeforeExtension(
        path, QLatin1Char('_') + SafeFileNamePart(GetMeasureConditionDisplay(condition, GetIlluminantDataList())));
}

QStringList CModel::CreateMeasureConditionFilePaths(const QString& path,
                                                    const QVector<MeasureConditionIndex>& conditions)
{
    // Names stored before names were kept apart may still give one file
    // name twice; no condition's file may replace another's.
    const tIlluminantDataList& illuminants = GetIlluminantDataList();
    QStringList names;
    QSet<QString> wanted;
    for (MeasureConditionIndex condition : conditions) {
        names << SafeFileNamePart(GetMeasureConditionDisplay(condition, illuminants));
        wanted.insert(names.last().toCaseFolded());
    }
    QSet<QString> taken;
    QStringList paths;
    for (int i = 0; i < conditions.size(); ++i) {
        QString name = names.at(i);
        if (taken.contains(name.toCaseFolded())) {
            // Told apart by the user illuminant's number, then by a count;
            // never a name another condition of the export would take.
            const MeasureConditionIndex condition = conditions.at(i);
            const QString first = IsMeasureConditionUser(condition)
                ? name + QStringLiteral("_UserIlluminant%1").arg(int(condition) - int(MeasureConditionUserIlluminant1) + 1)
                : name;
            name = first;
            for (int k = 2; taken.contains(name.toCaseFolded()) || wanted.contains(name.toCaseFolded()); ++k) {
                name = first + QLatin1Char('_') + QString::number(k);
            }
        }
        taken.insert(name.toCaseFolded());
        paths << InsertBeforeExtension(path, QLatin1Char('_') + name);
    }
    return paths;
}

QString CModel::AutoExportNumberedBase(const QString& name, int number)
{
    return SafeFileName(name) + GetBaseName(number, 4);
}

tMeasureConditionSetting CModel::AutoExportConditions(const tSetting& setting)
{
    return setting.MeasureConditionKind == 1 ? setting.MeasureCondition : GetMeasureConditionSetting(MainWindow);
}

QStringList CModel::AutoExportFilePaths(const tSetting& setting, const QString& base,
                                        const QVector<MeasureConditionIndex>& conditions)
{
    const QString path = base + GetMeasfileExtension(unsigned(qMax(0, setting.SaveFormat)));
    if (setting.OutputMethod == 1) {
        return { path };
    }
    return CreateMeasureConditionFilePaths(path, conditions);
}

QString CModel::FindTooLongFileName(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (QFile::encodeName(QFileInfo(path).fileName()).size() > FILE_NAME_BYTES_MAX) {
            return path;
        }
    }
    return QString();
}

QString CModel::FindTooLongAutoExportFile(const tSetting& setting, const QString& base,
                                          const QVector<MeasureConditionIndex>& conditions, QString* illuminant)
{
    if (illuminant) {
        illuminant->clear();
    }
    const QStringList paths = AutoExportFilePaths(setting, base, conditions);
    const QString tooLong = FindTooLongFileName(paths);
    if (tooLong.isEmpty() || !illuminant || setting.OutputMethod == 1 || paths.size() != conditions.size()) {
        return tooLong;
    }
    // A user illuminant's name is the cause when only files of user
    // illuminants come out too long: the files of the other conditions fit.
    QString user;
    for (int i = 0; i < paths.size(); ++i) {
        if (FindTooLongFileName({ paths.at(i) }).isEmpty()) {
            continue;
        }
        if (!IsMeasureConditionUser(conditions.at(i))) {
            return tooLong;
        }
        if (user.isEmpty()) {
            user = GetMeasureConditionDisplay(conditions.at(i), GetIlluminantDataList());
        }
    }
    *illuminant = user;
    return tooLong;
}

QString CModel::UnusableIlluminantCause(const QString& name)
{
    return QCoreApplication::translate(
               "QObject", QT_TRANSLATE_NOOP("QObject", "colours cannot be calculated under the user illuminant \"%1\""))
        .arg(name);
}

QString CModel::ExportFailureCause(FuncRetCode result, const tMeasureConditionSetting& setting,
                                   const QVector<MeasureConditionIndex>& conditions)
{
    for (MeasureConditionIndex condition : conditions) {
        const QString unusable = UnusableUserIlluminantName(setting, condition);
        if (!unusable.isEmpty()) {
            return UnusableIlluminantCause(unusable);
        }
    }
    const QString system = CIODataFile::LastFileError();
    if ((result == CIODataFile::ErrorFileOpen || result == CIODataFile::ErrorFileContent) && !system.isEmpty()) {
        return system;
    }
    return QCoreApplication::translate("QObject",
                                       QT_TRANSLATE_NOOP("QObject", "the measurement values could not be calculated"));
}

bool CModel::ReportFileNotWritten(FuncRetCode result, const QString& path)
{
    const QString cause = CIODataFile::LastFileError();
    if ((result != CIODataFile::ErrorFileOpen && result != CIODataFile::ErrorFileContent) || cause.isEmpty()) {
        return false;
    }
    CheckError(result, MessageFilesNotWritten, QStringList { QDir::toNativeSeparators(path) + QStringLiteral(": ") + cause });
    return true;
}

FuncRetCode CModel::WriteMeasurementFiles(const QString& path, MeasureFileFormatIndex format, const QString& dateText,
                                          const tMeasureConditionSetting& conditions, bool singleFile,
                                          tExportOutcome* outcome)
{
    tMeasurementDataSheets* measurement = nullptr;
    m_buffer->GetMeasure(&measurement);
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (!measurement || !chart) {
        return ErrorNoMeasurement;
    }
    if (int(format) < 0 || int(format) >= MEASFILE_FORMAT_COUNT) {
        return ErrorExportFormat;
    }
    const QVector<MeasureConditionIndex> list = GetMeasureConditionIndexList(conditions.MeasureConditionFlag);
    if (list.isEmpty()) {
        return ErrorExportNoCondition;
    }
    // One file for all conditions, or one per condition; a condition that
    // fails keeps no other condition's file from being written.
    QStringList paths;
    QVector<QVector<MeasureConditionIndex>> parts;
    bool leftOut = false;
    if (singleFile) {
        // The conditions colours cannot be calculated under are left out of
        // the file, so that they keep the others from none of it; when every
        // condition is such a one, the file fails with its cause.
        QVector<MeasureConditionIndex> usable;
        QStringList left;
        const tIlluminantDataList& illuminants = GetIlluminantDataList();
        for (MeasureConditionIndex condition : list) {
            const QString unusable = UnusableUserIlluminantName(conditions, condition);
            if (unusable.isEmpty()) {
                usable << condition;
            } else {
                left << GetMeasureConditionDisplay(condition, illuminants) + QStringLiteral(": ")
                        + UnusableIlluminantCause(unusable);
            }
        }
        leftOut = !left.isEmpty() && !usable.isEmpty();
        if (leftOut && outcome) {
            outcome->leftOut = left;
        }
        paths << path;
        parts << (leftOut ? usable : list);
    } else {
        paths = CreateMeasureConditionFilePaths(path, list);
        for (MeasureConditionIndex condition : list) {
            parts << QVector<MeasureConditionIndex> { condition };
        }
    }
    FuncRetCode first = 0;
    for (int i = 0; i < paths.size(); ++i) {
        const FuncRetCode result =
            m_files->OutputMeasurement(paths.at(i), format, dateText, conditions, parts.at(i), *measurement, *chart);
        if (FuncSucceeded(result)) {
            if (outcome) {
                outcome->written << QDir::toNativeSeparators(paths.at(i));
            }
            continue;
        }
        if (outcome) {
            outcome->failed << QDir::toNativeSeparators(paths.at(i)) + QStringLiteral(": ")
                    + ExportFailureCause(result, conditions, parts.at(i));
        }
        if (FuncSucceeded(first)) {
            first = result;
        }
    }
    return FuncSucceeded(first) && leftOut ? FuncRetCode(ErrorIlluminantUnusable) : first;
}

FuncRetCode CModel::OutputFileMeasureData(const QString& path, MeasureFileFormatIndex format, const QString& dateText)
{
    FuncRetCode result = ErrorNoMeasurement;
    tExportOutcome outcome;
    if (m_selectDataType == DataTypeDesignationMeasure || m_selectDataType == DataTypeRecognitionMeasure) {
        result = WriteMeasurementFiles(path, format, dateText, GetMeasureConditionSetting(MainWindow),
                                       GetSetting().OutputMethod == 1, &outcome);
    }
    if (FuncFailed(result) && !outcome.leftOut.isEmpty() && !outcome.written.isEmpty()) {
        // The file was written without some conditions: say which, and why.
        CheckError(result, MessageExportConditionsLeftOut,
                   QStringList { outcome.leftOut.join(QLatin1Char('\n')), outcome.written.join(QLatin1Char('\n')) });
        return result;
    }
    if (FuncFailed(result) && !outcome.written.isEmpty()) {
        // Some files were written: say which, and which not and why.
        CheckError(result, MessageExportPartlyWritten,
                   QStringList { outcome.failed.join(QLatin1Char('\n')), outcome.written.join(QLatin1Char('\n')) });
        return result;
    }
    if (FuncFailed(result) && !outcome.failed.isEmpty()) {
        // No file was written: say which, and why.
        CheckError(result, MessageFilesNotWritten, QStringList { outcome.failed.join(QLatin1Char('\n')) });
        return result;
    }
    CheckError(result, result == ErrorExportNoCondition ? 59 : 2);
    return result;
}

FuncRetCode CModel::AutoSaveMeasureData()
{
    const tSetting setting = GetSetting();
    if (!setting.AutoSave) {
        return ErrorAutoSave;
    }
    auto fail = [this](FuncRetCode result) {
        CheckError(result, result == ErrorExportNoCondition ? 59 : 57);
        return result;
    };
    // The export folder: an absolute path; a missing last level is made.
    const QString folder = QDir::cleanPath(setting.SavePath);
    if (setting.SavePath.isEmpty() || QDir::isRelativePath(folder)) {
        // Settings of a version that took such a path.
        CheckError(ErrorAutoSave, MessageAutoExportPath, QStringList { setting.SavePath });
        return ErrorAutoSave;
    }
    if (!QDir(folder).exists() && ::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) {
        CheckError(ErrorAutoSave, MessageAutoExportFolder,
                   QStringList { QDir::toNativeSeparators(folder), qt_error_string(errno) });
        return ErrorAutoSave;
    }
    if (setting.SaveFormat < 0 || setting.SaveFormat >= MEASFILE_FORMAT_COUNT) {
        return fail(ErrorExportFormat);
    }
    const MeasureFileFormatIndex format = MeasureFileFormatIndex(setting.SaveFormat);
    const tMeasureConditionSetting conditions = AutoExportConditions(setting);
    const QVector<MeasureConditionIndex> list = GetMeasureConditionIndexList(conditions.MeasureConditionFlag);
    if (list.isEmpty()) {
        return fail(ErrorExportNoCondition);
    }
    const bool designation = m_selectDataType == DataTypeDesignationMeasure;
    const QString dateText = designation ? GetSelectDesignationMeasure().Date : GetSelectRecognitionMeasure().Date;
    const bool singleFile = setting.OutputMethod == 1;
    const QString extension = GetMeasfileExtension(unsigned(format));

    // The files of one base name; an export never replaces a file, so a
    // base name is taken only when none of its files exists.
    auto pathOf = [&](const QString& base) { return folder + QLatin1Char('/') + base + extension; };
    auto isFree = [&](const QString& base) {
        for (const QString& file : AutoExportFilePaths(setting, folder + QLatin1Char('/') + base, list)) {
            if (QFileInfo::exists(file)) {
                return false;
            }
        }
        return true;
    };

    QString base;
    int number = -1;
    if (setting.FileNameKind == 1) {
        number = qMax(setting.FileNumber, m_exportFileNumber.load()) + 1;
        const int last = number + FILE_NUMBER_SEARCH_LIMIT;
        while (number < last && !isFree(AutoExportNumberedBase(setting.FileName, number))) {
            ++number;
        }
        if (number == last) {
            return fail(ErrorExportFileName);
        }
        base = AutoExportNumberedBase(setting.FileName, number);
    } else {
        // The name the data list shows: a recognition measurement's own
        // name; a designation measurement's chart name and its number, since
        // the list shows it below its chart.
        const QString id = GetBaseName(m_selectFileID, 5);
        QString first;
        if (designation) {
            first = SafeFileName(m_buffer->GetChart()->ChartName) + QLatin1Char('_') + id;
        } else {
            const QString listed = GetSelectRecognitionMeasure().Name;
            first = SafeFileName(listed.isEmpty() ? id : listed);
        }
        base = first;
        for (int k = 2; !isFree(base); ++k) {
            if (k > FILE_NUMBER_SEARCH_LIMIT) {
                return fail(ErrorExportFileName);
            }
            base = first + QLatin1Char('_') + QString::number(k);
        }
    }
    const QString path = pathOf(base);
    const QFileInfo info(path);
    if (info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String("..")
        || QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath())) {
        return fail(ErrorExportFileName);
    }
    // A set of files one of which cannot be named is not begun: no file of
    // it is left behind and its running number stays free.
    QString illuminant;
    const QString tooLong =
        FindTooLongAutoExportFile(setting, folder + QLatin1Char('/') + base, list, &illuminant);
    if (!tooLong.isEmpty()) {
        if (illuminant.isEmpty()) {
            CheckError(ErrorExportNameTooLong, MessageAutoExportNameTooLong,
                       QStringList { QDir::toNativeSeparators(tooLong) });
        } else {
            CheckError(ErrorExportNameTooLong, MessageAutoExportIlluminantNameTooLong,
                       QStringList { QDir::toNativeSeparators(tooLong), illuminant });
        }
        return ErrorExportNameTooLong;
    }

    tExportOutcome outcome;
    const FuncRetCode result = WriteMeasurementFiles(path, format, dateText, conditions, singleFile, &outcome);
    // A running number under which files were written is used, whatever
    // else failed.
    if (number >= 0 && !outcome.written.isEmpty()) {
        m_exportFileNumber = number;
        // Settings are written on the GUI thread only.
        if (IsGuiThread()) {
            ApplyFileNumber(number);
        } else {
            QMetaObject::invokeMethod(this, [this, number]() { ApplyFileNumber(number); }, Qt::QueuedConnection);
        }
    }
    if (FuncFailed(result)) {
        if (!outcome.leftOut.isEmpty() && !outcome.written.isEmpty()) {
            CheckError(result, MessageAutoExportConditionsLeftOut,
                       QStringList { outcome.leftOut.join(QLatin1Char('\n')), outcome.written.join(QLatin1Char('\n')) });
            return result;
        }
        if (outcome.failed.isEmpty()) {
            return fail(result);
        }
        const QString failed = outcome.failed.join(QLatin1Char('\n'));
        const QString written = outcome.written.join(QLatin1Char('\n'));
        // With a running number the person learns whether it was used: it
        // is when any file was written under it, and stays free otherwise.
        const QString numberText = number >= 0 ? GetBaseName(number, 4) : QString();
        if (outcome.written.isEmpty()) {
            if (number >= 0) {
                CheckError(result, MessageAutoExportNotWrittenNumberFree, QStringList { failed, numberText });
            } else {
                CheckError(result, MessageAutoExportNotWritten, QStringList { failed });
            }
        } else if (number >= 0) {
            CheckError(result, MessageAutoExportPartlyWrittenNumberUsed, QStringList { failed, written, numberText });
        } else {
            CheckError(result, MessageAutoExportPartlyWritten, QStringList { failed, written });
        }
        return result;
    }
    return 0;
}

void CModel::ApplyFileNumber(int number)
{
    tSetting setting = GetSetting();
    if (setting.FileNumber >= number) {
        return;
    }
    setting.FileNumber = number;
    SetSetting(setting);
}
