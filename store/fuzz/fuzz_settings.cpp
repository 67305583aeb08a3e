// Fuzz target of the settings reader (Setting.bin).
#include "CApplicationData.h"
#include "FuzzStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzHome();
    WriteFuzzSeedsIfAsked([](const QString& folder) {
        CApplicationData store;
        store.Initialize();
        // Starting from the store's own record keeps the fields that are not assigned below as
        // Initialize() left them.
        tAdjustDensitySaveSetting a = store.GetAdjustDensitySaveSetting();
        a.FolderCount = 2;
        a.Folders[0] = QStringLiteral("/out/a");
        a.Folders[1] = QStringLiteral("/out/b");
        a.PrinterCount = 1;
        a.Printers[0] = {QStringLiteral("Press"), QString(), QStringLiteral("10.0.0.2"), QStringLiteral("80")};
        store.SetAdjustDensitySaveSetting(a);
        CopyFuzzSeed(store.GetSettingFilePath(), folder, QStringLiteral("setting.bin"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    // The probe only supplies the path. The input is on disk before the second store initialises,
    // and there is no result to compare: a run passes when it ends without a crash.
    CApplicationData probe;
    WriteFuzzFile(probe.GetSettingFilePath(), data, size);
    CApplicationData store;
    store.Initialize();
    return 0;
}
