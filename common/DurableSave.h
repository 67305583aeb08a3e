#pragma once

// Commits of the store's files that survive a power loss, as databases make
// them: the new content is flushed to the disk before the file takes its
// name, and the folder is flushed after, so that the name holds the old or
// the new content and never an empty or partial file.  A folder the store
// makes has its entry flushed in the folder above it, so that the files
// committed into it do not vanish with it.  Exported files do not go through
// here, except the TIFF pages of a chart: their writers open files by name,
// so a page is written under a temporary name beside its own and committed
// by CommitFileDurably.

#include <QString>

class QSaveFile;

// Flushes the written content of `file` (open for writing) to the disk,
// renames it over its final name and flushes the folder.  False when any of
// these fails; after a failure before the rename the old file is as it was
// (the new content is discarded when `file` is destroyed).
bool CommitDurably(QSaveFile& file);

// A free name beside `target`, in its folder, for a file that a writer of
// its own fills before CommitFileDurably gives it the target's name: hidden
// (it starts with "."), and ending like the target (".tiff" stays last).
QString TemporaryPathBeside(const QString& target);

// Flushes the file written at `written` to the disk, renames it over
// `target` (replacing it) and flushes the folder.  False when any of these
// fails; a file that did not take the target's name is removed, and `target`
// is then as it was.
bool CommitFileDurably(const QString& written, const QString& target);

// Flushes the entries of the folder `folder` (its file names) to the disk.
// A file system that cannot flush a folder (EINVAL) counts as done.
bool SyncFolder(const QString& folder);

// Makes the folder `folder` with its missing parents; after each folder it
// makes, the folder above it is flushed.  True when `folder` exists and every
// entry made was flushed; a folder that exists already is taken as it is.
bool CreateFolderDurably(const QString& folder);

// Copies the file `source` over `target` (replacing it), committed as
// CommitDurably commits.  False when `source` cannot be read or the copy
// cannot be committed; `target` is as it was unless only the folder's flush
// after the rename failed.
bool CopyFileDurably(const QString& source, const QString& target);

// A store file that could not be read and was passed over, and the copy kept
// of it.
struct tDamagedStoreFile
{
    QString Path;       // the file passed over
    QString CopyPath;   // its copy; empty when no copy could be made
};

// Keeps a copy of a damaged store file as path + ".damaged" before the store
// writes it again, so nothing the user had is lost.  Replaces an older copy.
tDamagedStoreFile KeepDamagedStoreFile(const QString& path);
