#pragma once
// The published CxF3 core schema the CxF3 tests validate against. The build
// finds it beside the checkout (../shared/data/schemas/CxF3_Core.xsd) or takes
// it from -DMERVIK_CXF3_SCHEMA=<file>; MERVIK_CXF3_SCHEMA is empty when it was
// not found, and the schema checks then skip, saying how to run them.

#include <QFile>
#include <QString>
#include <QtTest>

#define MERVIK_CXF3_SKIP_MESSAGE                                                                       \
    "CxF3 schema check skipped: CxF3_Core.xsd was not found beside the checkout; configure with "    \
    "-DMERVIK_CXF3_SCHEMA=/path/to/CxF3_Core.xsd to run it"

// Declares `var` as the schema's path, or skips the rest of the test function
// when the build has none; a schema named but missing fails.
#define MERVIK_CXF3_SCHEMA_OR_SKIP(var)                                                                \
    const QString var = QStringLiteral(MERVIK_CXF3_SCHEMA);                                           \
    if (var.isEmpty())                                                                                 \
        QSKIP(MERVIK_CXF3_SKIP_MESSAGE);                                                               \
    QVERIFY2(QFile::exists(var), qPrintable(QStringLiteral("MERVIK_CXF3_SCHEMA names no file: ") + var))
