#ifndef CLANGUAGE_H
#define CLANGUAGE_H

#include <QObject>
#include <QString>
#include <QStringList>

#include "DurableSave.h"

// The user-interface language: the chosen code, the one-line language file in
// the store's home folder, the translation file to load and the languages that
// can be chosen.  A new code takes effect at the next start.
class CLanguage : public QObject
{
    Q_OBJECT

public:
    explicit CLanguage(QObject* parent = nullptr);

    void Read();
    bool Write();
    // The language file when the last read found no language in it, and the
    // copy kept of it; an empty path when the file was sound or missing.
    const tDamagedStoreFile& GetDamagedFile() const { return m_damaged; }

    void SetCode(const QString& code);
    QString GetCode() const;

    QString GetFilePath() const;
    QString GetTranslatorFilePath() const;
    QString GetTranslatorFilePath(const QString& code) const;

    // "name(English name):code" for each language with a translation file
    // beside the program; English alone when there is none.
    QStringList GetDisplayNames();
    QString FindCode(const QString& displayName) const;
    QString FindName(const QString& code) const;
    QString GetDefaultCode() const;

    // True when code is the ISO 639-2 code of a row of the language table.
    static bool IsKnownCode(const QString& code);

private:
    QString m_code;
    tDamagedStoreFile m_damaged;
};

#endif // CLANGUAGE_H
