// Start folder, atomic writing and folder helpers of the diagnosis files.
#include "DiagnosisFiles.h"

#include "CModel.h"
#include "MessageTables.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

QString DiagnosisStartFolder(CModel* model)
{
    const QString saved = model->GetSavePath();
    if (!saved.isEmpty() && QFileInfo::exists(saved))
        return saved;
    return GetDefaultSaveDirectory();
}

QString FolderOfPath(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void ReportDamagedToleranceFile(QWidget* parent, const QString& path)
{
    const tErrorData row = GetErrorData(3);
    QMessageBox box(QMessageBox::Icon(row.icon), QString(),
                    row.message + QLatin1Char('\n') + QDir::toNativeSeparators(path), QMessageBox::Ok, parent);
    box.exec();
}
