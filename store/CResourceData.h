#pragma once

// Read-only reference data of the program: the lists installed beside the
// executable (QR keys of printers' density charts, QR sizes, printer
// adjustment templates, instrument names, ISO 12642-2 patch locations,
// additional file names of density data) and the fixed tables (page sizes,
// chart colour spaces, default ink channels, QR presence names) with the
// chart-design limits derived from them.  Also the QR payload operations.

#include "ResultCodes.h"
#include "SettingRecords.h"
#include "VR8BarcodeData.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>

// Which layout of the ISO 12642-2 patch-location table: 0 the first pair of a
// line, any other value the second.
enum PatchLocationType
{
    PatchLocationFirst = 0,
    PatchLocationSecond = 1
};

class CResourceData : public QObject
{
    Q_OBJECT

public:
    // One row of the QR sizes: a text fits when it is shorter than the
    // capacity of the error-correction level.
    struct BarcodeSize
    {
        int Version = 0;
        int Modules = 0; // modules per side of the symbol
        int Capacity[4] = {};
    };

    struct TemplateData
    {
        QString Name;
        int TemplateType = 0;
        int AdjustmentType = 0;
        QList<unsigned> InstrumentNos;
    };

    explicit CResourceData(QObject* parent = nullptr);

    void SetTranslate();
    FuncRetCode Initialize();
    FuncRetCode Finalize();

    // Page sizes (0.01 mm); index 8 is the custom size.
    QStringList GetPageSizeNames() const;
    QString GetPageSizeName(int index) const;
    int GetPageSizeWidthMin(int index) const;
    int GetPageSizeHeightMin(int index) const;
    int GetPageSizeWidthMax(int index) const;
    int GetPageSizeHeightMax(int index) const;
    bool IsPageSizeCustom(int index) const;
    int SearchPageSize(int width, int height) const;
    int SearchPageSize(unsigned unit, int width, int height) const;
    int SearchPageSizeWithin(int width, int height) const;

    // Chart-design limits (0.01 mm), from the custom page size.
    int GetLeftTopXMin() const;
    int GetLeftTopXMax() const;
    int GetLeftTopYMin() const;
    int GetLeftTopYMax() const;
    int GetPatchCountRowMin() const;
    int GetPatchCountRowMax() const;
    int GetPatchCountColumnMin() const;
    int GetPatchCountColumnMax() const;

    // Colour spaces of chart patches (ColorSpaceIndex) and ink channels.
    QStringList GetColorSpaceTitles(unsigned cs) const;
    float GetColorSpaceMin(unsigned cs) const;
    float GetColorSpaceMax(unsigned cs) const;
    float GetColorSpaceInit(unsigned cs) const;
    // The eight default ink channels; a fixed table, so it needs no instance.
    static QList<tSetting::Channel> GetChannels();

    QStringList GetBarcodeNames() const;

    QStringList GetTemplateNames() const;
    int GetTemplateType(int index) const;
    int GetAdjustmentType(int index) const;
    QList<unsigned> GetInstrumentNos(int index) const;
    QStringList GetInstrumentNames() const;

    QPoint GetPatchLocation(int id, PatchLocationType type) const;
    int GetPatchLocationRowNumber() const;
    int GetPatchLocationColumnNumber() const;

    QString GetAddFileName(const QString& key) const;

    // QR payload.
    QString CreateBarcodeString(const tVR8_BarcodeData& data) const;
    int GetBarcodeSize(const tVR8_BarcodeData& data, int level, int pixelsPerModule) const;
    int GetBarcodeImageMargin(int pixelsPerModule) const;
    QString CreateBarcodeKey(const tVR8_BarcodeData& data) const;
    tVR8_BarcodeData ConvertBarcodeData(const tVR8_BarcodeData& data) const;
    QString GetBarcodeColorDensityControlKey(const tVR8_BarcodeData& data) const;
    QString GetBarcodeDensityBalanceKey(const tVR8_BarcodeData& data) const;
    QList<QPair<QString, tVR8_BarcodeData>> GetBarcodeData(QChar second, QChar third) const;

    // The folder the lists are read from; the executable's folder unless a
    // caller (a test) points elsewhere before Initialize.
    void SetListDirectory(const QString& directory);

private:
    void ReadBarcodeList();
    void ReadBarcodeSizeList();
    void ReadTemplateList();
    void ReadInstrumentList();
    void ReadPatchLocationList();
    void ReadAddFileNameList();
    QStringList ReadLines(const QString& name) const;

    QString m_listDirectory;
    QMap<QString, tVR8_BarcodeData> m_barcodes;
    QList<BarcodeSize> m_barcodeSizes;
    QList<TemplateData> m_templates;
    QStringList m_instruments;
    QMap<unsigned, QPair<QPoint, QPoint>> m_patchLocations;
    QMap<QString, QString> m_addFileNames;
};
