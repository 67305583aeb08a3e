// CIODataFile: the user-illuminant files the illuminant dialog exports and
// imports through the model; IlluminantFile does the reading and writing.
#include "CIODataFile.h"

#include "IlluminantFile.h"

FuncRetCode CIODataFile::OutputIlluminantFormat(const QString& path, unsigned int format,
                                                const tIlluminantData& data)
{
    return IlluminantFile::Output(path, format, data);
}

FuncRetCode CIODataFile::InputIlluminantFormat(tIlluminantData& data, const QString& path, unsigned int format,
                                               IlluminantFile::Fault* fault)
{
    return IlluminantFile::Input(data, path, format, fault);
}
