// CDocumentData: the data groups - listing their folders, renaming them all or none, adding them.
#include "CDocumentData.h"

#include "CModel.h"
#include "DurableSave.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

const char* const DEFAULT_USER_ENVIRONMENT = "Data";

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
    // every renamed and new group, no name twice, and no target that
    // something stands on, other than a group that moves away in the same
    // change.
    const auto changed = [&](int i) { return i >= present || wanted[i] != m_userEnvironments[i]; };
    const auto fail = [&](int i) {
        failed = {i < present ? m_userEnvironments[i] : QString(), wanted[i]};
    };
    QHash<QString, int> seen;
    for (int i = 0; i < wanted.size(); ++i) {
        const QString& name = wanted[i];
        const bool usable = !changed(i)
            || (IsValidUserEnvironmentName(name) && !IsReservedUserEnvironmentName(name)
                && (i >= present || IsValidUserEnvironmentName(m_userEnvironments[i])));
        const int other = seen.value(name, -1);
        if (!usable || other >= 0) {
            // The group named is the one that was to change.
            fail(usable && !changed(i) ? other : i);
            return CDocumentFile::ErrorGroupName;
        }
        seen.insert(name, i);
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

    if (!MoveGroups(renames, failed))
        return CDocumentFile::ErrorGroupRename;
    for (int i = 0; i < present; ++i)
        m_userEnvironments[i] = wanted[i];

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

bool CDocumentData::MoveGroups(QList<tGroupRename> renames, tUserEnvironmentFailure& failed)
{
    // Every folder renamed so far, so that a failure puts them all back.
    QList<QPair<QString, QString>> moved;
    const auto undo = [&moved] {
        QDir dir;
        for (int i = moved.size() - 1; i >= 0; --i)
            dir.rename(moved[i].second, moved[i].first);
    };
    const auto move = [this, &moved](const QString& from, const QString& to) {
        QDir dir;
        for (const QString& base : {ChartFolder(), DensityFolder()}) {
            const QString source = base + QLatin1Char('/') + from;
            const QString target = base + QLatin1Char('/') + to;
            // Only the group's own folders move; an existing target is never
            // merged into.
            if (!QFileInfo(source).isDir())
                continue;
            if (IsTaken(target) || !dir.rename(source, target))
                return false;
            moved.append({source, target});
        }
        return true;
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
            if (!move(first.From, temporary)) {
                undo();
                failed = {first.Group, first.To};
                return false;
            }
            first.From = temporary;
            continue;
        }
        const tGroupRename rename = renames.takeAt(next);
        if (!move(rename.From, rename.To)) {
            undo();
            failed = {rename.Group, rename.To};
            return false;
        }
    }
    return true;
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
