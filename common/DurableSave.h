#pragma once

// Commits of the store's files that survive a power loss, as databases make
// them: the new content is flushed to the disk before the file takes its
// name, and the folder is flushed after, so that the name holds the old or
// the new content and never an empty or partial file.  Exported files do not
// go through here.

#include <QString>

class QSaveFile;

// Flushes the written content of `file` (open for writing) to the disk,
// renames it over its final name and flushes the folder.  False when any of
// these fails; after a failure before the rename the old file is as it was
// (the new content is discarded when `file` is destroyed).
bool CommitDurably(QSaveFile& file);

// Flushes the entries of the folder `folder` (its file names) to the disk.
// A file system that cannot flush a folder (EINVAL) counts as done.
bool SyncFolder(const QString& folder);
