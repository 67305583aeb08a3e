// CDocumentData: the data groups - listing their folders, renaming them all or none, adding them.
#include "CDocumentData.h"

#include "CModel.h"
#include "DurableSave.h"
#include "TextChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>

namespace {

const char* const DEFAULT_USER_ENVIRONMENT = "Data";

// The journal of a renaming: its first line, then one line per record with
// tab-separated fields (a group's name holds neither tabs nor line breaks).
const char* const JOURNAL_HEAD = "Mervik data group renaming 1";
// A journal is a few lines per group; a longer file is no journal of ours.
constexpr qint64 JOURNAL_BYTES_MAX = 4 * 1024 * 1024;

// "device:inode", two decimal numbers.
bool IsFolderIdentityText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool device = false;
    bool inode = false;
    if (parts.size() == 2) {
        parts[0].toULongLong(&device);
        parts[1].toULongLong(&inode);
    }
    return device && inode;
}

// Whether something stands at `path`: a file, a folder or a link, dangling or not.
bool IsTaken(const QString& path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

} // namespace

bool CDocumentData::IsValidUserEnvironmentName(const QString& name)
{
    // A data group's name becomes a folder name under Chart and Density: it
    // must name exactly one visible folder there.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void CDocumentData::ReadUserEnvironment()
{
    m_userEnvironments.clear();
    const QStringList folders =
        QDir(ChartFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        if (IsValidUserEnvironmentName(folder))
            m_userEnvironments.append(folder);
    }
    tSetting& setting = m_model->GetSetting();
    if (m_userEnvironments.isEmpty()) {
        m_userEnvironments.append(QString::fromLatin1(DEFAULT_USER_ENVIRONMENT));
        setting.Environment.clear();
    }
    // A group name that is no usable folder name (a damaged settings file)
    // counts as none.
    if (!IsValidUserEnvironmentName(setting.Environment))
        setting.Environment = m_userEnvironments.last();
}

QStringList& CDocumentData::GetUserEnvironments()
{
    return m_userEnvironments;
}

bool CDocumentData::IsReservedUserEnvironmentName(const QString& name)
{
    // Chart and Density hold, beside the groups' folders, the charts
    // (NNNNN.mvchart), the copies kept of files that could not be read
    // (NAME.damaged) and, while a file is written, its temporary
    // (NAME.XXXXXX); the folders inside a group are numbers.  Compared without
    // regard to letter case and to the dots and blanks at the end that some
    // file systems drop.
    QString plain = name;
    while (plain.endsWith(QLatin1Char('.')) || plain.endsWith(QLatin1Char(' ')))
        plain.chop(1);
    if (plain.isEmpty())
        return false;
    bool number = true;
    for (const QChar c : plain) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            number = false;
            break;
        }
    }
    if (number)
        return true;
    const QStringList parts = plain.toLower().split(QLatin1Char('.'));
    const QStringList suffixes = {CDocumentFile::GetChartSuffix().toLower(),
                                  CDocumentFile::GetMeasureSuffix().toLower(), QStringLiteral("damaged")};
    for (int i = 1; i < parts.size(); ++i) {
        if (suffixes.contains(parts.at(i)))
            return true;
    }
    return false;
}

FuncRetCode CDocumentData::SetUserEnvironments(const QStringList& names, tUserEnvironmentFailure* failure)
{
    tUserEnvironmentFailure unused;
    tUserEnvironmentFailure& failed = failure ? *failure : unused;
    failed = tUserEnvironmentFailure();
    const int present = m_userEnvironments.size();

    // The list as it is to be: every present group under its new name, then
    // the new groups.
    QStringList wanted = m_userEnvironments;
    QList<tGroupRename> renames;
    for (int i = 0; i < present && i < names.size(); ++i) {
        if (names[i] != m_userEnvironments[i]) {
            renames.append({m_userEnvironments[i], m_userEnvironments[i], names[i]});
            wanted[i] = names[i];
        }
    }
    const QStringList added = names.mid(present);
    wanted += added;

    // The whole change is checked before any folder moves: a usable name for
    // every renamed and new group, no two names alike (in letter case and
    // blanks, NameComparisonForm), and no target that something stands on,
    // other than a group that moves away in the same change.  Two groups
    // alike from an older store, neither of them changed, are left as they are.
    const auto changed = [&](int i) { return i >= present || wanted[i] != m_userEnvironments[i]; };
    const auto fail = [&](int i) {
        failed = {i < present ? m_userEnvironments[i] : QString(), wanted[i]};
    };
    QHash<QString, QList<int>> seen;
    for (int i = 0; i < wanted.size(); ++i) {
        const QString& name = wanted[i];
        const bool usable = !changed(i)
            || (IsValidUserEnvironmentName(name) && !IsReservedUserEnvironmentName(name)
                && (i >= present || IsValidUserEnvironmentName(m_userEnvironments[i])));
        if (!usable) {
            fail(i);
            return CDocumentFile::ErrorGroupName;
        }
        QList<int>& alike = seen[NameComparisonForm(name)];
        for (const int other : alike) {
            if (changed(i) || changed(other)) {
                // The group named is the one that was to change.
                fail(changed(i) ? i : other);
                return CDocumentFile::ErrorGroupName;
            }
        }
        alike.append(i);
    }
    QSet<QString> leaving;
    for (const tGroupRename& rename : renames)
        leaving.insert(rename.From);
    for (int i = 0; i < present; ++i) {
        const QString& name = wanted[i];
        if (changed(i) && !leaving.contains(name)
            && (IsTaken(ChartFolder() + QLatin1Char('/') + name) || IsTaken(DensityFolder() + QLatin1Char('/') + name))) {
            fail(i);
            return CDocumentFile::ErrorGroupRename;
        }
    }

    if (!renames.isEmpty()) {
        // The current group keeps being the person's: the settings name it
        // by its new name once its folders have moved.
        tGroupRenameJournal journal;
        journal.CurrentBefore = CurrentUserEnvironment();
        const int position = m_userEnvironments.indexOf(journal.CurrentBefore);
        journal.CurrentAfter = position >= 0 ? wanted[position] : journal.CurrentBefore;
        for (const tGroupRename& rename : renames)
            journal.Renames.append({rename.Group, rename.To});
        journal.Moves = PlanGroupMoves(renames);
        // Written before the first folder moves, so that the next start
        // finishes or undoes a renaming cut short.
        if (!WriteGroupRenameJournal(journal)) {
            fail(m_userEnvironments.indexOf(renames.first().Group));
            return CDocumentFile::ErrorGroupRename;
        }
        int done = 0;
        if (!MakeFolderMoves(journal.Moves, 0, done)) {
            // The group whose folder did not move.
            const QString group = journal.Moves[done].Group;
            for (const tGroupRename& rename : renames) {
                if (rename.Group == group)
                    failed = {rename.Group, rename.To};
            }
            if (UndoFolderMoves(journal.Moves, done)) {
                RemoveGroupRenameJournal();
                return CDocumentFile::ErrorGroupRename;
            }
            // The journal stays: the next start settles the groups.
            return CDocumentFile::ErrorGroupRenameUndo;
        }
        for (int i = 0; i < present; ++i)
            m_userEnvironments[i] = wanted[i];
        // The journal goes only once the settings name the current group
        // by its new name; otherwise the next start makes them do so.
        if (journal.CurrentAfter == journal.CurrentBefore
            || m_model->RenameCurrentUserEnvironment(journal.CurrentAfter, false))
            RemoveGroupRenameJournal();
    }

    // A new group has its folder from the start, so that it is listed at the
    // next start whether or not it was ever made current.
    FuncRetCode result = 0;
    for (const QString& name : added) {
        if (CreateFolderDurably(ChartFolder() + QLatin1Char('/') + name)) {
            m_userEnvironments.append(name);
        } else if (result == 0) {
            failed = {QString(), name};
            result = CDocumentFile::ErrorGroupAdd;
        }
    }
    return result;
}

QList<CDocumentData::tFolderMove> CDocumentData::PlanGroupMoves(QList<tGroupRename> renames) const
{
    // Which folder stands at each name under Chart and Density as the moves
    // go on: only the groups' own folders move, and a base that lacks a
    // group's folder has nothing to move.
    QHash<QString, QString> standing;
    const auto folderAt = [&](const QString& base, const QString& name) {
        const QString key = base + QLatin1Char('/') + name;
        const auto known = standing.constFind(key);
        if (known != standing.constEnd())
            return known.value();
        return FolderIdentity(FolderMovePath(base, name));
    };
    const QStringList bases = {QStringLiteral("Chart"), QStringLiteral("Density")};
    QList<tFolderMove> moves;
    const auto move = [&](const tGroupRename& group, const QString& to) {
        const QString from = group.From;
        for (const QString& base : bases) {
            const QString folder = folderAt(base, from);
            if (folder.isEmpty())
                continue;
            moves.append({base, from, to, group.Group, folder});
            standing.insert(base + QLatin1Char('/') + from, QString());
            standing.insert(base + QLatin1Char('/') + to, folder);
        }
    };
    int aside = 0;
    while (!renames.isEmpty()) {
        // A group whose new name no waiting group still holds moves straight
        // to it; when every waiting group waits for another (names swapped
        // round), the first steps aside under a name of its own first.
        int next = -1;
        for (int i = 0; i < renames.size() && next < 0; ++i) {
            next = i;
            for (const tGroupRename& other : renames) {
                if (other.From == renames[i].To) {
                    next = -1;
                    break;
                }
            }
        }
        if (next < 0) {
            tGroupRename& first = renames.first();
            QString temporary;
            do {
                temporary = QStringLiteral("~renaming %1").arg(++aside);
            } while (IsTaken(ChartFolder() + QLatin1Char('/') + temporary)
                     || IsTaken(DensityFolder() + QLatin1Char('/') + temporary));
            move(first, temporary);
            first.From = temporary;
            continue;
        }
        const tGroupRename rename = renames.takeAt(next);
        move(rename, rename.To);
    }
    return moves;
}

QString CDocumentData::FolderMovePath(const QString& base, const QString& name) const
{
    return m_home + QLatin1Char('/') + base + QLatin1Char('/') + name;
}

QString CDocumentData::FolderIdentity(const QString& path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return QString();
    return QStringLiteral("%1:%2").arg(qulonglong(status.st_dev)).arg(qulonglong(status.st_ino));
}

int CDocumentData::CountFolderMovesMade(const QList<tFolderMove>& moves) const
{
    // The folder each name should hold after k moves, against the folder it
    // holds: k moves were made when no name differs.  Names swapped round
    // come back to the same names, so the folders, not the names, tell.
    QHash<QString, QString> wanted;
    for (const tFolderMove& move : moves) {
        const QString from = move.Base + QLatin1Char('/') + move.From;
        const QString to = move.Base + QLatin1Char('/') + move.To;
        if (!wanted.contains(from))
            wanted.insert(from, move.Identity);
        if (!wanted.contains(to))
            wanted.insert(to, QString());
    }
    QHash<QString, QString> present;
    int differing = 0;
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        // Something else than a folder standing there counts as no folder:
        // a move onto it cannot be made, whichever way the renaming goes.
        const QString folder = FolderIdentity(FolderMovePath(it.key().left(slash), it.key().mid(slash + 1)));
        present.insert(it.key(), folder);
        if (present.value(it.key()) != it.value())
            ++differing;
    }
    if (differing == 0)
        return 0;
    const auto set = [&](const QString& name, const QString& folder) {
        const bool was = wanted.value(name) != present.value(name);
        wanted[name] = folder;
        const bool is = folder != present.value(name);
        differing += int(is) - int(was);
    };
    for (int k = 0; k < moves.size(); ++k) {
        const tFolderMove& move = moves[k];
        set(move.Base + QLatin1Char('/') + move.From, QString());
        set(move.Base + QLatin1Char('/') + move.To, move.Identity);
        if (differing == 0)
            return k + 1;
    }
    return -1;
}

bool CDocumentData::MakeFolderMoves(const QList<tFolderMove>& moves, int first, int& done) const
{
    done = first;
    QDir dir;
    for (int i = first; i < moves.size(); ++i) {
        const tFolderMove& move = moves[i];
        const QString source = FolderMovePath(move.Base, move.From);
        const QString target = FolderMovePath(move.Base, move.To);
        // Only the folder planned moves, and an existing target is never
        // merged into.
        if (FolderIdentity(source) != move.Identity || IsTaken(target) || !dir.rename(source, target))
            return false;
        done = i + 1;
        // The new name is on the disk before the next folder moves.
        if (!SyncFolder(m_home + QLatin1Char('/') + move.Base))
            return false;
    }
    return true;
}

bool CDocumentData::UndoFolderMoves(const QList<tFolderMove>& moves, int done) const
{
    QDir dir;
    for (int i = done - 1; i >= 0; --i) {
        const tFolderMove& move = moves[i];
        const QString source = FolderMovePath(move.Base, move.To);
        const QString target = FolderMovePath(move.Base, move.From);
        if (FolderIdentity(source) != move.Identity || IsTaken(target) || !dir.rename(source, target)
            || !SyncFolder(m_home + QLatin1Char('/') + move.Base))
            return false;
    }
    return true;
}

bool CDocumentData::MoveGroups(QList<tGroupRename> renames, tUserEnvironmentFailure& failed)
{
    const QList<tFolderMove> moves = PlanGroupMoves(renames);
    int done = 0;
    if (MakeFolderMoves(moves, 0, done))
        return true;
    UndoFolderMoves(moves, done);
    failed = {renames.first().Group, renames.first().To};
    return false;
}

bool CDocumentData::MoveData(const QString& from, const QString& to)
{
    if (!IsValidUserEnvironmentName(from) || !IsValidUserEnvironmentName(to) || IsReservedUserEnvironmentName(to))
        return false;
    // An existing target is never merged into, in either store.
    if (IsTaken(ChartFolder() + QLatin1Char('/') + to) || IsTaken(DensityFolder() + QLatin1Char('/') + to))
        return false;
    tUserEnvironmentFailure failed;
    return MoveGroups({{from, from, to}}, failed);
}

// ---------------------------------------------------------------------------
// The journal of a renaming

QString CDocumentData::GroupRenameJournalName()
{
    return QStringLiteral("DataGroupRenaming.journal");
}

QString CDocumentData::GroupRenameJournalPath() const
{
    return m_home + QLatin1Char('/') + GroupRenameJournalName();
}

bool CDocumentData::WriteGroupRenameJournal(const tGroupRenameJournal& journal) const
{
    QByteArray text = QByteArray(JOURNAL_HEAD) + '\n';
    const auto line = [&text](const QStringList& fields) { text += fields.join(QLatin1Char('\t')).toUtf8() + '\n'; };
    line({QStringLiteral("current"), journal.CurrentBefore, journal.CurrentAfter});
    for (const auto& rename : journal.Renames)
        line({QStringLiteral("group"), rename.first, rename.second});
    for (const tFolderMove& move : journal.Moves)
        line({QStringLiteral("move"), move.Base, move.From, move.To, move.Identity});
    text += "end\n";
    QSaveFile file(GroupRenameJournalPath());
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && CommitDurably(file);
}

bool CDocumentData::ReadGroupRenameJournal(tGroupRenameJournal& journal) const
{
    QFile file(GroupRenameJournalPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > JOURNAL_BYTES_MAX)
        return false;
    const QList<QByteArray> lines = file.read(JOURNAL_BYTES_MAX).split('\n');
    if (lines.isEmpty() || lines.first() != JOURNAL_HEAD)
        return false;
    bool current = false;
    bool ended = false;
    for (int i = 1; i < lines.size() && !ended; ++i) {
        const QStringList fields = QString::fromUtf8(lines[i]).split(QLatin1Char('\t'));
        const QString& kind = fields.first();
        // Every name must be one a group can have; any other text is no
        // journal of ours, and nothing is moved by it.
        const bool move = kind == QLatin1String("move");
        for (int f = 1; f < fields.size(); ++f) {
            if (move && (f == 1 || f == 4))
                continue;
            if (!IsValidUserEnvironmentName(fields[f]))
                return false;
        }
        if (kind == QLatin1String("current") && fields.size() == 3 && !current) {
            journal.CurrentBefore = fields[1];
            journal.CurrentAfter = fields[2];
            current = true;
        } else if (kind == QLatin1String("group") && fields.size() == 3) {
            journal.Renames.append({fields[1], fields[2]});
        } else if (move && fields.size() == 5
                   && (fields[1] == QLatin1String("Chart") || fields[1] == QLatin1String("Density"))
                   && IsFolderIdentityText(fields[4])) {
            journal.Moves.append({fields[1], fields[2], fields[3], QString(), fields[4]});
        } else if (kind == QLatin1String("end") && fields.size() == 1) {
            ended = true;
        } else {
            return false;
        }
    }
    return current && ended;
}

bool CDocumentData::RemoveGroupRenameJournal() const
{
    return QFile::remove(GroupRenameJournalPath()) && SyncFolder(m_home);
}

tGroupRenameRecovery CDocumentData::RecoverGroupRenames()
{
    tGroupRenameRecovery recovery;
    if (!QFileInfo::exists(GroupRenameJournalPath()))
        return recovery;
    tGroupRenameJournal journal;
    if (!ReadGroupRenameJournal(journal)) {
        // Not a journal this program wrote whole: kept aside, named as a
        // damaged store file, and nothing moves.
        PassOver(GroupRenameJournalPath());
        QFile::remove(GroupRenameJournalPath());
        return recovery;
    }
    recovery.Renames = journal.Renames;

    // The moves made form a beginning of the list; the folders tell how
    // long.  Folders in no state of the renaming are left as they are.
    const int done = CountFolderMovesMade(journal.Moves);
    QString current;
    int made = done;
    if (done >= 0 && MakeFolderMoves(journal.Moves, done, made)) {
        recovery.Result = tGroupRenameRecovery::Finished;
        current = journal.CurrentAfter;
    } else if (done >= 0 && UndoFolderMoves(journal.Moves, made)) {
        recovery.Result = tGroupRenameRecovery::Undone;
        current = journal.CurrentBefore;
    } else {
        // The journal stays, and the next start tries again.
        recovery.Result = tGroupRenameRecovery::Unsettled;
        for (const QString& base : {QStringLiteral("Chart"), QStringLiteral("Density")}) {
            const QStringList folders =
                QDir(m_home + QLatin1Char('/') + base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& folder : folders)
                recovery.Folders << base + QLatin1Char('/') + folder;
        }
        return recovery;
    }
    // The settings name the person's group by the name it has now; the
    // journal goes only once they do.
    const QString environment = m_model->GetSetting().Environment;
    const bool named = environment == current
        || (environment != journal.CurrentBefore && environment != journal.CurrentAfter)
        || m_model->RenameCurrentUserEnvironment(current, true);
    if (named)
        RemoveGroupRenameJournal();
    return recovery;
}
