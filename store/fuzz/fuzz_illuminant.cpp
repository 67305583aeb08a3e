// Fuzz target of the user-illuminant store reader (UserLight.bin).
#include "CIlluminantData.h"
#include "FuzzStore.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzHome();
    WriteFuzzSeedsIfAsked([](const QString& folder) {
        CIlluminantData store;
        store.Initialize();
        // The parentheses value-initialise both records before the loop fills in their fields.
        auto* records = new tIlluminantData[2]();
        for (int r = 0; r < 2; ++r) {
            records[r].Name = QStringLiteral("Light %1").arg(r);
            records[r].Date = QStringLiteral("20260102030405");
            records[r].StartWavelength = 300;
            // Record 0 gets pitch 5 and record 1 pitch 0, so the seed holds a zero step as well as
            // an ordinary one.
            records[r].Pitch = r == 0 ? 5 : 0;
            records[r].EndWavelength = 780;
            std::fill(records[r].Spectrum, records[r].Spectrum + ILLUMINANT_SPECTRUM_COUNT, 0.5f);
        }
        store.SetIlluminantData(2, records);
        CopyFuzzSeed(store.GetIlluminantDataFilePath(), folder, QStringLiteral("userlight.bin"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    CIlluminantData store;
    // The input has to lie at the store's path before Initialize() runs, so the path is asked of a
    // store that is not yet initialised.
    WriteFuzzFile(store.GetIlluminantDataFilePath(), data, size);
    store.Initialize();
    unsigned count = 0;
    tIlluminantData* records = nullptr;
    store.GetIlluminantData(&count, &records);
    if (count > 0) {
        // Written back and read again, the records stay in their slots.
        auto* copy = new tIlluminantData[count]();
        std::copy(records, records + count, copy);
        store.SetIlluminantData(count, copy);
        CIlluminantData again;
        again.Initialize();
        unsigned reread = 0;
        tIlluminantData* back = nullptr;
        again.GetIlluminantData(&reread, &back);
        // A changed count stops the process with a trap, which libFuzzer reports as a crash
        // together with the input that caused it.
        if (reread != count)
            __builtin_trap();
    }
    return 0;
}
