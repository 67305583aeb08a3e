// liblxcalib's dynamic symbol table against its export list, and the data
// it exports.
#include <QtTest>

#include <elf.h>

#include <cstring>

#include "lxcalib.h"

namespace {

// Names of the defined, default-visible functions and objects in the
// dynamic symbol table of an ELF64 shared library.
QSet<QString> DynamicSymbols(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + path;
        return {};
    }
    const QByteArray bytes = file.readAll();
    const char* base = bytes.constData();
    const auto size = static_cast<quint64>(bytes.size());
    Elf64_Ehdr eh;
    if (size < sizeof(eh)) return {};
    std::memcpy(&eh, base, sizeof(eh));
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shoff + quint64(eh.e_shnum) * sizeof(Elf64_Shdr) > size) {
        *error = "not an ELF64 file with section headers";
        return {};
    }
    // Headers are copied out with memcpy because nothing guarantees that e_shoff leaves them
    // aligned for Elf64_Shdr within the byte buffer. The index must stay below e_shnum, the range
    // the size check above was made for.
    auto section = [&](int i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, base + eh.e_shoff + quint64(i) * sizeof(Elf64_Shdr), sizeof(sh));
        return sh;
    };
    QSet<QString> names;
    for (int i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sym = section(i);
        if (sym.sh_type != SHT_DYNSYM || sym.sh_link >= eh.e_shnum) continue;
        // For a dynamic symbol section sh_link is the index of its string table, and each st_name
        // is a byte offset into that table.
        const Elf64_Shdr str = section(static_cast<int>(sym.sh_link));
        if (sym.sh_offset + sym.sh_size > size || str.sh_offset + str.sh_size > size) break;
        // Entry 0 is the reserved null symbol; its section index is SHN_UNDEF, so the first filter
        // drops it. A partial entry at the end is not read.
        for (quint64 k = 0; k + sizeof(Elf64_Sym) <= sym.sh_size; k += sizeof(Elf64_Sym)) {
            Elf64_Sym s;
            std::memcpy(&s, base + sym.sh_offset + k, sizeof(s));
            const int type = ELF64_ST_TYPE(s.st_info), bind = ELF64_ST_BIND(s.st_info);
            if (s.st_shndx == SHN_UNDEF || s.st_shndx == SHN_ABS) continue;  // imports, version names
            if (type != STT_FUNC && type != STT_OBJECT) continue;
            if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
            if (ELF64_ST_VISIBILITY(s.st_other) != STV_DEFAULT || s.st_name >= str.sh_size) continue;
            // A name defined under several symbol versions appears once, as this is a set.
            names.insert(QString::fromLatin1(base + str.sh_offset + s.st_name));
        }
    }
    return names;
}

// The names of the version script's global section.
QSet<QString> ExportList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QSet<QString> names;
    bool global = false;
    // The parse goes line by line: a label counts only when alone on its line, and a name needs
    // its own line ending in a semicolon. The closing brace is skipped only because a local
    // section precedes it and has cleared the flag.
    for (QString line : QString::fromUtf8(file.readAll()).split('\n')) {
        line = line.trimmed();
        if (line == "global:") global = true;
        else if (line == "local:") global = false;
        else if (global && line.endsWith(';')) names.insert(line.chopped(1).trimmed());
    }
    return names;
}

} // namespace

class TestLxCalibExports : public QObject {
    Q_OBJECT

private slots:
    void symbolTableIsTheExportList();
    void exportedData();
};

void TestLxCalibExports::symbolTableIsTheExportList()
{
    const QSet<QString> listed = ExportList(QStringLiteral(MERVIK_SOURCE_DIR "/liblxcalib/lxcalib.map"));
    // An unreadable map gives an empty set, so two known names are required before the comparison
    // means anything.
    QVERIFY(listed.contains("CalcIrradiance") && listed.contains("__CalcPreRadianceFactor"));
    QString error;
    const QSet<QString> exported = DynamicSymbols(QStringLiteral(LXCALIB_LIBRARY_FILE), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both directions are needed, since either set could contain the other. Sorting keeps the
    // messages stable, as QSet has no fixed order.
    QStringList missing = (listed - exported).values(), extra = (exported - listed).values();
    missing.sort();
    extra.sort();
    QVERIFY2(missing.isEmpty(), qPrintable("listed, not exported: " + missing.join(", ")));
    QVERIFY2(extra.isEmpty(), qPrintable("exported, not listed: " + extra.join(", ")));
}

void TestLxCalibExports::exportedData()
{
    // The shift search's stages: half range and step, nm.
    QCOMPARE(COARSE_SCAN[0], 5.2f);
    QCOMPARE(COARSE_SCAN[1], 0.1f);
    // The fine half range equals the coarse step.
    QCOMPARE(FINE_SCAN[0], 0.1f);
    QCOMPARE(FINE_SCAN[1], 0.005f);
    for (int i = 0; i < 38; ++i) QCOMPARE(dLamdaTableEx[i], 360.0f + 10.0f * i);
    QCOMPARE(dLamdaTableEx[38], 0.0f);
    QCOMPARE(dLamdaTableEx[39], 0.0f);
    // This compares addresses: the short table is a view into the long one, starting two entries
    // in, so its index 35 is entry 37, 360 + 370 = 730.
    QCOMPARE(dLamdaTable, &dLamdaTableEx[2]);
    QCOMPARE(dLamdaTable[0], 380.0f);
    QCOMPARE(dLamdaTable[35], 730.0f);
}

QTEST_APPLESS_MAIN(TestLxCalibExports)
#include "tst_lxcalib_exports.moc"
