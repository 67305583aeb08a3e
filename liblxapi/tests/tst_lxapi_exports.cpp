// The shared library exports exactly its export list, and links the three libraries beneath it.
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <dlfcn.h>

namespace {

// Compares the names in the linker's version script with what the built library really offers,
// using nm for its symbols, dlsym for the lookup at run time and readelf for its dependencies. The
// list is cut out of the text between "global:" and "local:", taking each identifier that is
// followed by a semicolon. A script that cannot be opened gives an empty set, and a tool that
// fails gives an empty string, so the callers check for these before they rely on the content.
QSet<QString> ListedExports()
{
    QFile map(QStringLiteral(MERVIK_SOURCE_DIR "/liblxapi/lxapi.map"));
    if (!map.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(map.readAll());
    const int global = text.indexOf(QLatin1String("global:"));
    const int local = text.indexOf(QLatin1String("local:"));
    QSet<QString> names;
    const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*;"));
    auto it = name.globalMatch(text.mid(global + 7, local - global - 7));
    while (it.hasNext()) names.insert(it.next().captured(1));
    return names;
}

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A tool that is missing, takes longer than 30 seconds or exits with an error ends in the same
    // empty string.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestLxapiExports : public QObject {
    Q_OBJECT

private slots:
    void dynamicSymbolsAreTheList();
    void everyListedNameResolves();
    void linksTheLibrariesBeneath();
};

void TestLxapiExports::dynamicSymbolsAreTheList()
{
    const QSet<QString> listed = ListedExports();
    // Shows that the script was found and parsed before the sets are compared.
    QVERIFY(listed.contains(QStringLiteral("LXOpenDevice")));
    const QString out = Run(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                                   QStringLiteral(LXAPI_LIBRARY)});
    QVERIFY2(!out.isEmpty(), "nm -D answered");
    QSet<QString> exported;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A defined symbol has three fields: address, type and name. The name may carry a version,
        // as in name@@NODE, and is cut at the first @.
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The version node of the map itself is no symbol of the library.
        if (fields.size() == 3 && fields[1] != QLatin1String("A")) exported.insert(fields[2].section('@', 0, 0));
    }
    // Checked in both directions: first symbols that leak out unlisted, then listed names that the
    // library does not define.
    QCOMPARE(exported - listed, QSet<QString>());
    QCOMPARE(listed - exported, QSet<QString>());
}

void TestLxapiExports::everyListedNameResolves()
{
    // RTLD_NOW resolves all references on loading, so a function missing from a dependency fails
    // here and not at its first call.
    void* library = dlopen(LXAPI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    for (const QString& name : ListedExports()) QVERIFY2(dlsym(library, name.toLatin1().constData()), qPrintable(name));
    // Internals stay inside.
    QVERIFY(!dlsym(library, "_ZN11cITervanSDK4OpenEv"));
    dlclose(library);
}

// Searches for part of the file name only, so the version suffix of the libraries does not matter.
void TestLxapiExports::linksTheLibrariesBeneath()
{
    const QString out = Run(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(LXAPI_LIBRARY)});
    QVERIFY(!out.isEmpty());
    for (const char* needed : {"liblxcalib", "liblxcolor", "liblxhid"})
        QVERIFY2(out.contains(QLatin1String(needed)), needed);
}

QTEST_APPLESS_MAIN(TestLxapiExports)
#include "tst_lxapi_exports.moc"
