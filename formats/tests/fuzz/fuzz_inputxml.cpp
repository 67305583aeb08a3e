// libFuzzer target: any bytes as an XML file given to CIODataFile::InputXml.
// It must answer 0, 70001 or 70002 without crashing, hanging or growing
// without bound (entity declarations are refused).
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "CIODataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CIODataFile files(nullptr);
    CXmlTree document;
    const FuncRetCode result = files.InputXml(path, document);
    if (result != 0 && result != CIODataFile::ErrorFileOpen && result != CIODataFile::ErrorFileContent) {
        std::abort();
    }
    return 0;
}
