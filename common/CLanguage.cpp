/*
 * Keeps the chosen interface language as one three-character code, stored as the single word of a
 * small file, and builds the list that the user picks from. The constructor reads the file at
 * once, so a code of the table is in place from the start; SetCode changes it in memory only,
 * until Write saves it. All lookups go through the table LANGUAGES. Its missing native names are
 * filled in by GetDisplayNames, which therefore has to run before FindCode or FindName can serve
 * those rows.
 */
#include "CLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include "DurableSave.h"
#include "Paths.h"

namespace {

struct LanguageRow
{
    QString displayName;
    // Only tested for being empty, which marks a custom language; iso6392 is the key that is
    // stored, looked up and built into file names.
    QString iso6391;
    QString iso6392;
};

// The languages of the interface.  The native names of the rows left empty
// come from the translation files (GetDisplayNames).
LanguageRow LANGUAGES[] = {
    { QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("eng") },
    { QString(), QStringLiteral("ja"), QStringLiteral("jpn") },
    { QString(), QStringLiteral("zh"), QStringLiteral("zho") },
    { QStringLiteral("Deutsch"), QStringLiteral("de"), QStringLiteral("deu") },
    { QString(), QStringLiteral("fr"), QStringLiteral("fra") },
    { QString(), QStringLiteral("es"), QStringLiteral("spa") },
    { QStringLiteral("italiano"), QStringLiteral("it"), QStringLiteral("ita") },
    { QStringLiteral("Polskie"), QStringLiteral("pl"), QStringLiteral("pol") },
    { QString(), QStringLiteral("ru"), QStringLiteral("rus") },
    { QString(), QStringLiteral("pt"), QStringLiteral("por") },
    { QStringLiteral("Custom Language1"), QString(), QStringLiteral("cl1") },
    { QStringLiteral("Custom Language2"), QString(), QStringLiteral("cl2") },
    { QStringLiteral("Custom Language3"), QString(), QStringLiteral("cl3") },
};

constexpr int LANGUAGE_COUNT = int(sizeof(LANGUAGES) / sizeof(LANGUAGES[0]));

} // namespace

CLanguage::CLanguage(QObject* parent)
    : QObject(parent)
{
    Read();
}

void CLanguage::Read()
{
    // The file lies in the user's folder and names a file that is loaded as
    // code; only the codes of the table are taken from it.
    m_code = GetDefaultCode();
    // Reset on each call, so that damage reported by an earlier read does not outlive a file that
    // is now sound or gone.
    m_damaged = tDamagedStoreFile();
    QFile file(GetFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    QTextStream stream(&file);
    QString code;
    // Takes one word and skips white space before it. An empty file gives an empty code, which no
    // row has, so it is treated as damaged.
    stream >> code;
    file.close();
    if (IsKnownCode(code)) {
        m_code = code;
    } else {
        // The program never writes such a file: the choice it held is lost.
        m_damaged = KeepDamagedStoreFile(GetFilePath());
    }
}

bool CLanguage::Write()
{
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so each early
    // return below leaves the previous choice on disk.
    QSaveFile file(GetFilePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = m_code.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitDurably(file);
}

// The code should be one that IsKnownCode accepts: Read takes any other code in the file as damage
// and falls back to the default.
void CLanguage::SetCode(const QString& code)
{
    m_code = code;
}

QString CLanguage::GetCode() const
{
    return m_code;
}

QString CLanguage::GetFilePath() const
{
    return GetHomeDirectory() + QStringLiteral("/") + GetFileName(QStringLiteral("Language"));
}

QString CLanguage::GetTranslatorFilePath() const
{
    return GetTranslatorFilePath(m_code);
}

// Gives the path without the ".qm" suffix: an application named App and the code "deu" give
// "App_deu" in the program's folder.
QString CLanguage::GetTranslatorFilePath(const QString& code) const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/")
        + QCoreApplication::applicationName() + QStringLiteral("_") + code;
}

QStringList CLanguage::GetDisplayNames()
{
    // The indexes are positions in LANGUAGES, so inserting or moving a row means changing them
    // too. The names are fetched on each call and so follow the translation installed at that
    // moment.
    LANGUAGES[1].displayName = tr("ja");
    LANGUAGES[2].displayName = tr("zh");
    LANGUAGES[4].displayName = tr("fr");
    LANGUAGES[5].displayName = tr("es");
    LANGUAGES[8].displayName = tr("ru");
    LANGUAGES[9].displayName = tr("pt");

    // Runs parallel to LANGUAGES, row by row. A row added there without a name here would get an
    // empty English name, with no error from the compiler.
    const QString englishNames[LANGUAGE_COUNT] = {
        tr("English"), tr("Japanese"), tr("Simplified Chinese"), tr("German"),
        tr("French"), tr("Spanish"), tr("Italian"), tr("Polish"), tr("Russian"),
        tr("Portuguese"), tr("Custom Language1"), tr("Custom Language2"),
        tr("Custom Language3"),
    };

    QStringList names;
    for (int i = 0; i < LANGUAGE_COUNT; ++i) {
        const LanguageRow& row = LANGUAGES[i];
        if (!QFileInfo::exists(GetTranslatorFilePath(row.iso6392) + QStringLiteral(".qm"))) {
            continue;
        }
        if (row.iso6391.isEmpty()) {
            names << row.displayName + QStringLiteral(":") + row.iso6392;
        } else {
            // The German row becomes "Deutsch(German):deu".
            names << row.displayName + QStringLiteral("(") + englishNames[i]
                    + QStringLiteral("):") + row.iso6392;
        }
    }
    // Without any translation file the interface shows the program's own
    // English texts: that language is offered, so the choice is never empty.
    if (names.isEmpty())
        names << LANGUAGES[0].displayName + QStringLiteral("(") + englishNames[0] + QStringLiteral("):")
                     + LANGUAGES[0].iso6392;
    return names;
}

QString CLanguage::FindCode(const QString& displayName) const
{
    // Keeps what stands before the first parenthesis: "Deutsch(German):deu" is cut to "Deutsch",
    // which finds the row with "deu".
    const QString name = displayName.section(QLatin1Char('('), 0, 0);
    // Rows whose native name has not been filled in yet hold an empty text; without this test an
    // empty name would match the first of them and return "jpn" instead of the default.
    if (!name.isEmpty()) {
        for (const LanguageRow& row : LANGUAGES) {
            if (row.displayName == name) {
                return row.iso6392;
            }
        }
    }
    return GetDefaultCode();
}

QString CLanguage::FindName(const QString& code) const
{
    for (const LanguageRow& row : LANGUAGES) {
        if (row.iso6392 == code) {
            return row.displayName;
        }
    }
    // An unknown code yields the English name, in line with the default code.
    return LANGUAGES[0].displayName;
}

QString CLanguage::GetDefaultCode() const
{
    return LANGUAGES[0].iso6392;
}

bool CLanguage::IsKnownCode(const QString& code)
{
    for (const LanguageRow& row : LANGUAGES) {
        if (row.iso6392 == code) {
            return true;
        }
    }
    return false;
}
