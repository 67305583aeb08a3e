/*
 * Holds a complete sample of the settings as plain members and turns it into file bytes through
 * StoreBytes. A test changes the members it cares about, calls Build() with a major version and
 * hands the result to the reader, then compares the store with the same members. Several samples
 * differ from the store's defaults, so a value that was read can be told from one that was left
 * alone. Counts, lists and version are independent of each other, which lets a test describe
 * damaged files too.
 */
#pragma once

// Builds Setting.bin by hand, item by item as the file layout lists them, so
// that tests check the reader and the writer against the layout rather than
// against each other.

#include "StoreTestUtil.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

struct SettingFile
{
    struct Printer
    {
        QString Name, Password, Address, Port;
    };
    struct Channel
    {
        QString Name;
        int L, A, B;
    };

    QByteArray Geometry = QByteArray("geom-main");
    // Stays null so that its length is written as 0xFFFFFFFF, while the empty DensityItemState
    // further down is written as length 0.
    QByteArray State; // null
    QString DialogFolder = QStringLiteral("/data/dialogs");
    int ErrorChart = 1;
    bool DeleteJob = true;
    int Diameter = 3;
    bool ConfirmChart = true;
    bool AutoSave = true;
    int MeasureConditionKind = 1;
    int FileNameKind = 1;
    QString FileName = QStringLiteral("Export");
    int FileNumber = 42;
    int SaveFormat = 7;
    QString SavePath = QStringLiteral("/data/export");
    // Twelve values in file order, of which Build() writes the first eleven here and the twelfth
    // only from version 10 on. Index 8 is the illuminant and index 10 the flag mask, so this
    // sample carries 20 and 0x8001.
    QVector<int> ExportConditions = {0, 1, 4, 1, 0, 1, 1, 1, 20, 0, 0x8001, 0};
    int Unit = 1;
    int ColorSystem = 4;
    // The reader replaces the first four channels with the built-in ones, so these four must equal
    // them or the byte-for-byte round trip would fail.
    QList<Channel> Channels = {{"Cyan", 6800, -4600, -5100},   {"Magenta", 5700, 8700, -600},
                               {"Yellow", 10000, -600, 10200}, {"Black", 1500, 200, 100},
                               {"Violet", 3000, 4000, -5000},  {"Green", 3900, -6600, 2800},
                               {"Red", 4900, 7900, 2000},      {"Spot", 1, 2, 3}};
    QString Environment = QStringLiteral("Group A");
    QString Calibration = QStringLiteral("2026/06/01 10:00:00");
    int ConnectKind = 1;
    QString UsbDevice = QStringLiteral("/dev/vr8");
    int AddressKind = 1;
    QString IPAddress = QStringLiteral("10.1.2.3");
    QString NetworkName = QStringLiteral("VR8-LAB");
    QVector<int> MainConditions = {1, 1, 2, 1, 1, 0, 1, 0, 3, 1, 0x7, 1};
    QVector<int> DensityConditions = {1, 0, 4, 0, 1, 0, 0, 1, 2, 0, 0x2, 0};
    // Kept apart from the list so that a test can store a count that does not match the entries,
    // such as -4 with no folders.
    int FolderCount = 2;
    QStringList Folders = {QStringLiteral("/out/a"), QStringLiteral("/out/b")};
    int PrinterCount = 1;
    QList<Printer> Printers = {{QStringLiteral("Press"), QStringLiteral(""), QStringLiteral("192.168.1.20"),
                                QStringLiteral("8080")}};
    QString PrintID = QStringLiteral("P-01");
    QString AddFileName = QStringLiteral("Extra");
    QByteArray ItemState = QByteArray("items-main");
    QByteArray DensityGeometry = QByteArray("geom-density");
    QByteArray DensityState = QByteArray("state-density");
    QByteArray DensityItemState = QByteArray(""); // empty, not null
    bool ColumnDate = false, ColumnPatches = false, ColumnArea = true; // group 40
    int OutputMethod = 1;                                               // 41
    bool DensityAutoSave = false;                                       // 42
    int SaveLocation = 1, SaveListIndex = 3;                            // 43
    int TiffBitDepth = 0;                                               // 44
    int PreInstallVersion = 4;                                          // 45
    bool StartupConnect = false;                                        // 46
    bool NoChartDefColorWarning = true, CorrectionPosGapOff = false;    // 47
    int SelectKind = 1;                                                 // 48
    QString SerialNumber = QStringLiteral("12345678");                  // 49
    QByteArray Trailer;                                                 // after item 50

    // Takes the version as a signed byte, as the file stores it: 255 arrives here as -1 and is
    // written as 0xFF.
    QByteArray Build(qint8 major = 10) const
    {
        StoreBytes b;
        b.i8(major).i8(0);
        b.bytes(Geometry).bytes(State).str(DialogFolder);
        b.i32(ErrorChart).boolean(DeleteJob).i32(Diameter).boolean(ConfirmChart).boolean(AutoSave);
        b.i32(MeasureConditionKind).i32(FileNameKind).str(FileName).i32(FileNumber).i32(SaveFormat).str(SavePath);
        for (int i = 0; i < 11; ++i)
            b.i32(ExportConditions[i]);
        b.i32(Unit).i32(ColorSystem);
        for (const Channel& c : Channels)
            b.str(c.Name).i32(c.L).i32(c.A).i32(c.B);
        b.str(Environment).str(Calibration);
        b.i32(ConnectKind).str(UsbDevice).i32(AddressKind).str(IPAddress).str(NetworkName);
        for (int i = 0; i < 11; ++i)
            b.i32(MainConditions[i]);
        for (int i = 0; i < 11; ++i)
            b.i32(DensityConditions[i]);
        // The count is written as it stands and then the whole list, without any check that they
        // agree.
        b.i32(FolderCount);
        for (const QString& f : Folders)
            b.str(f);
        b.i32(PrinterCount);
        for (const Printer& p : Printers)
            b.str(p.Name).str(p.Password).str(p.Address).str(p.Port);
        b.str(PrintID).str(AddFileName).bytes(ItemState).bytes(DensityGeometry).bytes(DensityState).bytes(DensityItemState);
        // Going through quint8 turns -1 back into 255, so such a file gets the groups of all
        // versions up to 10.
        const unsigned m = static_cast<quint8>(major);
        // The groups add up: a version 4 file has those of 2, 3 and 4. Build(4).size() is
        // therefore also the offset at which the version 5 group starts in a version 10 file.
        if (m >= 2)
            b.boolean(ColumnDate).boolean(ColumnPatches).boolean(ColumnArea).i32(OutputMethod);
        if (m >= 3)
            b.boolean(DensityAutoSave);
        if (m >= 4)
            b.i32(SaveLocation).i32(SaveListIndex);
        if (m >= 5)
            b.i32(TiffBitDepth);
        if (m >= 6)
            b.i32(PreInstallVersion);
        if (m >= 7)
            b.boolean(StartupConnect);
        if (m >= 8)
            b.boolean(NoChartDefColorWarning).boolean(CorrectionPosGapOff);
        if (m >= 9)
            b.i32(SelectKind).str(SerialNumber);
        // The twelfth value of the three condition sets sits here, far from the other eleven,
        // because readers of older versions rely on the earlier positions.
        if (m >= 10)
            b.i32(ExportConditions[11]).i32(MainConditions[11]).i32(DensityConditions[11]);
        b.raw(Trailer);
        return b.data();
    }
};
