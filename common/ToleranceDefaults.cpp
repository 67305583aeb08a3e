#include "ToleranceDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>

namespace {

constexpr int EnabledState = 2; // Qt::Checked

// A field that is not a finite number reads as 0.
float ToleranceField(const QString& field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

} // namespace

QString GetDefaultToleranceFilePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/toleranceDefaultSetting.txt");
}

void GetDefaultToleranceValue(tToleranceSetting* items)
{
    GetDefaultToleranceValue(items, GetDefaultToleranceFilePath());
}

void GetDefaultToleranceValue(tToleranceSetting* items, const QString& path)
{
    if (!items)
        return;
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
        items[f].State = EnabledState;
        items[f].Formula = f;
        items[f].Count = DIAGNOSE_TILE_COUNT;
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
            items[f].Entries[t].Tile = t;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // Line 0 is a header; lines 1 to 5 hold the items in formula order, each a
    // label followed by the 14 tiles' tolerances, separated by tabs.  Fields a
    // short line lacks leave their tolerances as they were.
    for (int line = 0; line <= DIAGNOSE_FORMULA_COUNT && !in.atEnd(); ++line) {
        const QString text = in.readLine();
        if (line == 0)
            continue;
        const QStringList fields = text.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        tToleranceSetting& item = items[line - 1];
        for (int t = 0; t < DIAGNOSE_TILE_COUNT && t + 1 < fields.size(); ++t)
            item.Entries[t].Tolerance = ToleranceField(fields.at(t + 1));
    }
}
