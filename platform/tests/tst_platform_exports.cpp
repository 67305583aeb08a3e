// Each platform library exports exactly the calls and simulator hooks of its headers, as listed in its
// version script, and nothing of its C++ inside.
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <dlfcn.h>

namespace {

// Returns the identifiers between "global:" and "local:" in a version script. An unreadable file,
// a missing label or labels in the other order give an empty set, which the test rejects before
// comparing anything.
QSet<QString> ListedExports(const QString& mapFile)
{
    QFile map(mapFile);
    if (!map.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(map.readAll());
    const int global = text.indexOf(QLatin1String("global:"));
    const int local = text.indexOf(QLatin1String("local:"));
    if (global < 0 || local < global) return {};
    QSet<QString> names;
    const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*;"));
    // The 7 is the length of "global:". Only a plain name directly before a semicolon is taken, so
    // a wildcard such as "abc_*;" adds nothing and exports have to be spelled out one by one.
    auto it = name.globalMatch(text.mid(global + 7, local - global - 7));
    while (it.hasNext()) names.insert(it.next().captured(1));
    return names;
}

// The names of the functions the headers declare with the library's export macro.
QSet<QString> DeclaredExports(const QStringList& headers, const QString& macro)
{
    QSet<QString> names;
    // The macro must start a line, which keeps its own #define lines out. The name taken is the
    // one before the first parenthesis: "VR8SDK_API int VR8_Connect(const ..." gives VR8_Connect.
    const QRegularExpression declaration(QStringLiteral("^") + macro +
                                             QStringLiteral("\\s[^;(]*?\\b([A-Za-z_][A-Za-z0-9_]*)\\s*\\("),
                                         QRegularExpression::MultilineOption);
    for (const QString& header : headers) {
        QFile f(header);
        // One unreadable header discards the names of the others too, so the comparison fails
        // instead of running on a partial set.
        if (!f.open(QIODevice::ReadOnly)) return {};
        auto it = declaration.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext()) names.insert(it.next().captured(1));
    }
    return names;
}

// Asks nm for the symbols the built library really defines. If nm cannot start, takes over 30
// seconds or returns an error, the set is empty.
QSet<QString> DynamicSymbols(const QString& library)
{
    QProcess p;
    p.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), library});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QSet<QString> exported;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line such as "0000000000001a20 T name@@VERSION" splits into address, type and symbol;
        // cutting at the first @ leaves the bare name that the script lists.
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A version node of a map is no symbol of the library, and a local entry (lower-case type) is no
        // export: the linker keeps one for a name the script made local when a library linked beside
        // (Qt, ZXing) exports the same template instance.
        if (fields.size() == 3 && fields[1] != QLatin1String("A") && fields[1] == fields[1].toUpper())
            exported.insert(fields[2].section('@', 0, 0));
    }
    return exported;
}

} // namespace

// Qt Test pairs the two slots by the _data suffix and runs the check once per row, so a new
// library needs only a new row.
class TestPlatformExports : public QObject {
    Q_OBJECT

private slots:
    void exportsAreTheList_data();
    void exportsAreTheList();
};

void TestPlatformExports::exportsAreTheList_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("macro");
    const QString src = QStringLiteral(MERVIK_SOURCE_DIR "/platform/");
    QTest::newRow("liblxhid") << QStringLiteral(LXHID_LIBRARY) << src + "lxhid/lxhid.map"
                              << QStringList{src + "lxhid/include/lxhid.h", src + "lxhid/include/lxhidSimulator.h"}
                              << QStringLiteral("LXHID_API");
    QTest::newRow("libVR8SDK") << QStringLiteral(VR8SDK_LIBRARY) << src + "vr8sdk/vr8sdk.map"
                               << QStringList{src + "vr8sdk/include/VR8SDK.h",
                                              src + "vr8sdk/include/VR8SDKSimulator.h"}
                               << QStringLiteral("VR8SDK_API");
    QTest::newRow("libvxAPI") << QStringLiteral(VXAPI_LIBRARY) << src + "vxapi/vxapi.map"
                              << QStringList{src + "vxapi/include/vxAPI.h", src + "vxapi/include/vxAPISimulator.h"}
                              << QStringLiteral("VXAPI_API");
}

void TestPlatformExports::exportsAreTheList()
{
    QFETCH(QString, library);
    QFETCH(QString, map);
    QFETCH(QStringList, headers);
    QFETCH(QString, macro);
    const QSet<QString> listed = ListedExports(map);
    // Must come before the comparisons: two failed reads would both give empty sets and compare
    // equal.
    QVERIFY2(!listed.isEmpty(), qPrintable(map));
    QCOMPARE(listed, DeclaredExports(headers, macro));
    const QSet<QString> exported = DynamicSymbols(library);
    QVERIFY2(!exported.isEmpty(), "nm -D answered");
    // Comparing each difference separately tells a leaked symbol (this line) from a listed one the
    // library lacks (the next).
    QCOMPARE(exported - listed, QSet<QString>());
    QCOMPARE(listed - exported, QSet<QString>());
    // RTLD_NOW makes unresolved functions fail here rather than at a first call; RTLD_LOCAL keeps
    // this library's symbols from resolving those of the next row.
    void* handle = dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(handle, dlerror());
    for (const QString& name : listed) QVERIFY2(dlsym(handle, name.toLatin1().constData()), qPrintable(name));
    dlclose(handle);
}

// No application object is created; QProcess is used only through its blocking wait, which needs
// no event loop.
QTEST_APPLESS_MAIN(TestPlatformExports)
#include "tst_platform_exports.moc"
