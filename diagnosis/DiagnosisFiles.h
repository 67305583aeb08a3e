#pragma once

// Files the diagnosis windows write and read: the folder the file dialogs
// start in, atomic writing, and bounded reading.

#include <QByteArray>
#include <QString>

class CModel;
class QWidget;

// The model's save folder when it exists, else the default save folder.
QString DiagnosisStartFolder(CModel* model);
// The folder part of a chosen path (everything before its last "/").
QString FolderOfPath(const QString& path);
// Writes the whole file through a temporary file and a rename; false when
// that fails (the previous file, if any, is then left as it was), and the
// user is told which file was not written and why (message
// MessageFilesNotWritten, through the model).
bool WriteFileAtomically(CModel* model, int result, const QString& path, const QByteArray& bytes);
// Tells the user that the default-tolerance file at path could not be read
// (its tolerances were replaced by the shipped ones): message 3 followed by
// the file's path.
void ReportDamagedToleranceFile(QWidget* parent, const QString& path);
