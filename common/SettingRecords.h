#pragma once

// Records of the user's settings (Setting.bin) and of the user illuminants
// (UserLight.bin).  Plain value records; the stores in store/ own them.

#include "MeasureConditionSetting.h"

#include <QList>
#include <QMetaType>
#include <QString>

// Indexes the per-window settings (geometry, state, measuring conditions).
enum MainWindowType
{
    MainWindow = 0,
    DensityBalanceWindow = 1
};

// General options of measuring, automatic saving and display.
struct tSetting
{
    // One ink channel; L, A, B are L*, a*, b* times 100 (6800 = L* 68.00).
    struct Channel
    {
        QString Name;
        int L = 0;
        int A = 0;
        int B = 0;
    };

    // Optional columns of the main window's data list.
    struct DisplayDatalistColumn
    {
        bool Date = false;
        bool NumberPatches = false;
        bool MeasureArea = false;
    };

    int ErrorChart = 0;           // automatic sheet feeder error: 0 pause, 1 continue
    bool DeleteJob = false;       // delete the measured job from the instrument
    int Diameter = 0;             // MEASUREMENT_DIAMETER row of recognition measurements
    bool ConfirmChart = false;    // confirm the recognition result before measuring
    bool AutoSave = false;        // export measurement data automatically
    int MeasureConditionKind = 0; // 0 main window's conditions, 1 MeasureCondition below
    int FileNameKind = 0;         // 0 data-list name, 1 FileName + four-digit number
    QString FileName;
    int FileNumber = 0;           // last running number used
    int SaveFormat = 0;           // MeasureFileFormatIndex 0..9
    QString SavePath;             // export folder of the automatic export
    tMeasureConditionSetting MeasureCondition;
    int Unit = 0;                 // 0 mm, 1 inch
    int ColorSystem = 0;          // ColorSpaceIndex of new charts, 1..6
    QList<Channel> Channels;      // the eight ink channels
    QString Environment;          // current user environment (data group)
    DisplayDatalistColumn DisplayColumn;
    int OutputMethod = 0;         // 0 one file per condition, 1 one file
    int TiffBitDepth = 0;         // 0 8 bit, 1 16 bit
    bool StartupConnect = false;  // connect the VR-8 at start-up
    bool NoChartDefColorWarning = false;
    bool CorrectionPosGapOff = false;
};
using Setting = tSetting;

// VR-8 connection.
struct tConnectSetting
{
    int ConnectKind = 0;          // 0 USB, 1 Ethernet
    QString UsbDevice;
    int AddressKind = 0;          // 0 by NetworkName, 1 by IPAddress
    QString IPAddress;
    QString NetworkName;
    QString SerialNumber;         // instrument chosen from the device list
    int SelectKind = 0;           // 0 from the device list, 1 by hand
};
using ConnectSetting = tConnectSetting;

// One registered printer for the upload of density-balance data.
struct tPrinterSetting
{
    QString PrinterName;
    QString Password;
    QString IPAddress;
    QString Port;
};
using PrinterSetting = tPrinterSetting;

constexpr int ADJUST_DENSITY_FOLDER_MAX = 5;
constexpr int ADJUST_DENSITY_PRINTER_MAX = 5;

// Output of density-balance data.
struct tAdjustDensitySaveSetting
{
    int FolderCount = 0;          // valid entries of Folders, 0..5
    QString Folders[ADJUST_DENSITY_FOLDER_MAX];
    int PrinterCount = 0;         // registered printers, 0..5
    tPrinterSetting Printers[ADJUST_DENSITY_PRINTER_MAX];
    QString PrintID;
    QString AddFileName;
    bool AutoSave = false;        // send automatically after a density measurement
    int SaveLocation = 0;         // 0 folder, 1 printer
    int SaveListIndex = 0;
};
using AdjustDensitySaveSetting = tAdjustDensitySaveSetting;

constexpr int ILLUMINANT_SPECTRUM_COUNT = 97; // 300, 305, ... 780 nm
constexpr int ILLUMINANT_LIST_COUNT = 5;      // display slots = user illuminants 1..5

// One user illuminant.
struct tIlluminantData
{
    QString Name;
    QString Date;                 // "yyyyMMddhhmmss", local time
    int Device = 0;               // source instrument, as its supplier fills it
    int StartWavelength = 0;      // nm, 300
    int Pitch = 0;                // nm, 5
    int EndWavelength = 0;        // nm, 780
    float Spectrum[ILLUMINANT_SPECTRUM_COUNT] = {};
};
using IlluminantData = tIlluminantData;

// Display list of the user illuminants: slot k is user illuminant k + 1.
struct tIlluminantDataList
{
    struct Data
    {
        int Index = -1;           // position in the stored array; -1 empty slot
        QString Name;             // empty for an empty slot
        int Device = 0;           // 0 for an empty slot
        QString Date;             // "yyyy/MM/dd hh:mm:ss"; empty for an empty slot
    };

    Data List[ILLUMINANT_LIST_COUNT];
};
using IlluminantDataList = tIlluminantDataList;

Q_DECLARE_METATYPE(tSetting::DisplayDatalistColumn)
