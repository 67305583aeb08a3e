// Start folder, atomic writing and folder helpers of the diagnosis files.
#include "DiagnosisFiles.h"

#include "CModel.h"
#include "DurableSave.h"
#include "MessageTables.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

// Picks the folder where file dialogs start, splits paths, and writes files while reporting
// failures to the user. Success of a write is silent; a failure goes through the model's
// CheckError with the path and the cause, and the caller gets false.
QString DiagnosisStartFolder(CModel* model)
{
    const QString saved = model->GetSavePath();
    if (!saved.isEmpty() && QFileInfo::exists(saved))
        return saved;
    return GetDefaultSaveDirectory();
}

QString FolderOfPath(const QString& path)
{
    // Expects "/" separators, as Qt uses them: "C:/data/a.txt" gives "C:/data".
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

bool WriteFileAtomically(CModel* model, int result, const QString& path, const QByteArray& bytes)
{
    QString cause;
    if (WriteFileDurably(path, bytes, &cause))
        return true;
    model->CheckError(result, MessageFilesNotWritten,
                      QStringList { QDir::toNativeSeparators(path) + QStringLiteral(": ") + cause }, false);
    return false;
}

void ReportDamagedToleranceFile(QWidget* parent, const QString& path)
{
    // The icon and text come from the message table; only the path is added here.
    const tErrorData row = GetErrorData(3);
    QMessageBox box(QMessageBox::Icon(row.icon), QString(),
                    row.message + QLatin1Char('\n') + QDir::toNativeSeparators(path), QMessageBox::Ok, parent);
    box.exec();
}
