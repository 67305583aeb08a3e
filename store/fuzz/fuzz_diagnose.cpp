// Fuzz target of the diagnosis store reader (Diagnose.bin).
#include "CDiagnoseData.h"
#include "FuzzStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The private home has to be set before a store is built, because the store's file path
    // depends on it.
    FuzzHome();
    WriteFuzzSeedsIfAsked([](const QString& folder) {
        CDiagnoseData store;
        store.Initialize();
        tToleranceSetting items[5];
        for (int r = 0; r < 5; ++r) {
            items[r].State = 2;
            items[r].Formula = r;
            items[r].Count = DIAGNOSE_TILE_COUNT;
            for (int e = 0; e < DIAGNOSE_TILE_COUNT; ++e)
                items[r].Entries[e] = {e, 0.5f};
        }
        store.SetToleranceData(5, items);
        tInstrumentStandardData standard[DIAGNOSE_TILE_COUNT];
        store.SetStandardData(DIAGNOSE_TILE_COUNT, standard);
        store.SetInstrumentStandardInfo({0, QStringLiteral("V8000001"), QStringLiteral("2026/01/02 03:04:05")});
        // One record with 2 tiles and one with the full number give the seed both a partly filled
        // and a filled history entry.
        auto* history = new tVerificationHistoryData[2]();
        history[0].TileCount = 2;
        history[1].TileCount = DIAGNOSE_TILE_COUNT;
        history[1].Serial = QStringLiteral("V8000001");
        store.SetVerificationHistoryData(2, history);
        // Copied last, after all the setters, so that the seed contains what each of them stored.
        CopyFuzzSeed(store.GetDiagnoseDataFilePath(), folder, QStringLiteral("diagnose.bin"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    CDiagnoseData store;
    // The bytes must be in place before Initialize, which reads them; the store can already name
    // its path by then.
    WriteFuzzFile(store.GetDiagnoseDataFilePath(), data, size);
    store.Initialize();
    // What was read must be whole enough to be written again.
    unsigned count = 0;
    tVerificationHistoryData* history = nullptr;
    store.GetVerificationHistoryData(&count, &history);
    for (unsigned i = 0; i < count; ++i) {
        // A tile count outside 0 to DIAGNOSE_TILE_COUNT would let later loops leave the record's
        // tiles, so the trap turns it into a crash the fuzzer reports.
        if (history[i].TileCount < 0 || history[i].TileCount > DIAGNOSE_TILE_COUNT)
            __builtin_trap();
    }
    // Whatever this leaves in the file does not reach the next input, since WriteFuzzFile
    // truncates before writing.
    store.SetInstrumentStandardInfo(store.GetInstrumentStandardInfo());
    return 0;
}
