#pragma once

// Commits of the store's files that survive a power loss, as databases make
// them: the new content is flushed to the disk before the file takes its
// name, and the folder is flushed after, so that the name holds the old or
// the new content and never an empty or partial file.  A folder the store
// makes has its entry flushed in the folder above it, so that the files
// committed into it do not vanish with it.  Every file written for the
// person (exports, density-balance files, illuminant and diagnosis files, the
// TIFF pages of a chart) goes through CDurableFile: it takes its name only
// when whole, and a failure names its cause.

#include <QByteArray>
#include <QString>

class QSaveFile;

// A file written under a hidden temporary name beside its target, which it
// takes (replacing an older file) only when every write, the flush to the
// disk and the close succeeded.  After any failure, and when the object goes
// without Commit, the temporary is removed: nothing stays under the target's
// name but the older file.  A file that replaces another keeps its
// permissions.  One object writes one file; it is not shared between threads.
class CDurableFile
{
public:
    CDurableFile() = default;
    CDurableFile(const CDurableFile&) = delete;
    CDurableFile& operator=(const CDurableFile&) = delete;
    ~CDurableFile();

    // Creates the temporary beside `target`.  False when it cannot be made
    // (the folder is missing or not writable, the target is a folder).
    bool Open(const QString& target);
    // Appends the bytes; false once any write failed (later writes do
    // nothing).  Retries short writes until the system refuses.
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
    // Flushes, closes and renames the temporary over the target.  False when
    // anything failed since Open, or now; the target is then as it was.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Cancel();

    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor of the temporary, for a library that writes through
    // one; -1 when not open.  Commit closes it: the library must not.
    int Descriptor() const { return m_fd; }
    // Marks the file as failed for a cause the writer found itself (a
    // library that reported a failed write): Commit then drops it.
    void SetFailed(const QString& cause);
    // The cause of the first failure, as the system says it ("No space
    // left on device"); empty while nothing failed.
    QString ErrorString() const { return m_error; }
    QString Target() const { return m_target; }

private:
    void Fail(int error);
    void Discard();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    QString m_error;
};

// Writes `bytes` as the whole file `target` through CDurableFile.  False on
// any failure, with its cause in `error` when given; the target is then as
// it was.
bool WriteFileDurably(const QString& target, const QByteArray& bytes, QString* error = nullptr);

// Flushes the written content of `file` (open for writing) to the disk,
// renames it over its final name and flushes the folder.  False when any of
// these fails; after a failure before the rename the old file is as it was
// (the new content is discarded when `file` is destroyed).
bool CommitDurably(QSaveFile& file);

// A free name beside `target`, in its folder, for a file that a writer of
// its own fills before CommitFileDurably gives it the target's name: hidden
// (it starts with "."), and ending like the target (".tiff" stays last).
// Its name stays within the 255 bytes a file name may have: the target's
// stem is shortened when it would not.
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
